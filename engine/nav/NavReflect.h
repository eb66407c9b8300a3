// Makes the navigation agent known to scene data. Once per process; calling again does nothing.
#pragma once

namespace tf {

void RegisterNavTypes();

}  // namespace tf
