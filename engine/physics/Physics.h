// Static physics calls on the current world, for game code:
//   RaycastHit hit;
//   if (Physics::Raycast(origin, Vector3(0, -1, 0), hit, 250, groundMask)) ...
#pragma once

#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace tf {

class Collider;
class Transform;

class Physics {
public:
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = kInfinity,
                        int layerMask = layers::kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        int layerMask = layers::kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
        int layerMask = layers::kDefaultRaycastLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere of `radius` from `origin`; colliders it starts inside are not reported.
    // `ignore` (the caster's own collider) and every collider of `ignoreHierarchy` (an object
    // and its children: a camera's own target) are left out before any shape test.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           RaycastHit& hit, float maxDistance = kInfinity,
                           int layerMask = layers::kDefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                           const Collider* ignore = nullptr,
                           const Transform* ignoreHierarchy = nullptr);
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = layers::kAllLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool v);
    static void SyncTransforms();
};

}  // namespace tf
