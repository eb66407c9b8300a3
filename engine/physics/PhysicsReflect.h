// Makes the physics components and their enumerations known to scene data. Once per process;
// calling again does nothing.
#pragma once

namespace tf {

void RegisterPhysicsTypes();

}  // namespace tf
