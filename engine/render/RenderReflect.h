// Makes the render components and their enumerations known to scene data. Once per process; calling
// again does nothing.
#pragma once

namespace tf {

void RegisterRenderTypes();

}  // namespace tf
