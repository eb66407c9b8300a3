// Makes the on-screen controls known to scene data. Once per process; calling again does nothing.
#pragma once

namespace tf {

void RegisterInputTypes();

}  // namespace tf
