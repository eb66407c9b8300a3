// Static box colliders for generated geometry. Generators mostly build renderers; this small
// header lets them add and count colliders without every generator including the physics
// module's headers.
#pragma once

#include "engine/core/GameObject.h"

namespace tf::gen {

// A static box collider on `g`: `size` in its local space around `center`.
void AddBoxCollider(GameObject* g, const Vector3& size = Vector3(1),
                    const Vector3& center = Vector3(0));
// Number of box colliders under `root`, itself included.
int CountBoxColliders(const GameObject& root);

}  // namespace tf::gen
