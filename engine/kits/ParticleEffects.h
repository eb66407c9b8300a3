// Particle effects as objects: a muzzle flash, a trail, an impact or an explosion is an object
// whose particle systems (its own and its children's) make the look. These helpers say how long
// such an object lasts and release a trail so that it finishes where it is.
#pragma once

#include "engine/core/Math.h"

namespace tf {

class GameObject;
class Transform;

// The duration of the effect's particle system: its own, or else that of its first child; 0 when
// it has none.
float EffectDuration(const GameObject& effect);

// How long until the effect's last particle has died once its systems stop emitting: the largest
// duration plus start lifetime over its systems and those of its children.
float EffectFadeTime(const GameObject& effect);

// Detaches `trail` from its parent (keeping its place in the world), stops the emission of its
// particle systems and removes it after `seconds` (negative: once its live particles have died).
void ReleaseTrail(GameObject& trail, float seconds = -1);

// The rotation that turns the up axis onto `normal` (an impact lying on the surface it hit).
Quaternion UpAlong(const Vector3& normal);

// A copy of `effect` at a pose (under `parent` when given, keeping that pose), switched on, and
// removed after `seconds` (negative: EffectFadeTime of the copy; 0: never). Null when `effect`
// is null.
GameObject* SpawnEffect(const GameObject* effect, const Vector3& position,
                        const Quaternion& rotation, float seconds = -1,
                        Transform* parent = nullptr);

}  // namespace tf
