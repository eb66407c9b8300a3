// Makes the UI components and their enumerations known to scene data. Once per process; calling
// again does nothing.
#pragma once

namespace tf {

void RegisterUiTypes();

}  // namespace tf
