// Makes the localized text known to scene data. Once per process; calling again does nothing.
#pragma once

namespace tf {

void RegisterLocTypes();

}  // namespace tf
