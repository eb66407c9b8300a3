// Makes every kit component (movement, camera rigs, traffic, minimap, generators, UI bridges) and
// the engine asset kinds known to scene data. Once per process; calling again does nothing.
#pragma once

namespace tf {

void RegisterKitTypes();

}  // namespace tf
