// Makes the animation components known to scene data. Once per process; calling again does nothing.
#pragma once

namespace tf {

void RegisterAnimTypes();

}  // namespace tf
