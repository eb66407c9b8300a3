// Static box colliders for generated geometry, behind a header that pulls in no render or
// physics types: the physics and render headers each define a `Bounds`, so no translation unit
// may include both, and generators mostly deal with renderers.
#pragma once

#include "engine/core/GameObject.h"

namespace tf::gen {

// A static box collider on `g`: `size` in its local space around `center`.
void AddBoxCollider(GameObject* g, const Vector3& size = Vector3(1),
                    const Vector3& center = Vector3(0));
// Number of box colliders under `root`, itself included.
int CountBoxColliders(const GameObject& root);

}  // namespace tf::gen
