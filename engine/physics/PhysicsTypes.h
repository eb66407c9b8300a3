// Plain result and option types of the physics layer: hits, contacts, collisions, flags, layers.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace tf {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Whether a query reports trigger volumes. UseGlobal follows Physics::queriesHitTriggers().
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

namespace layers {
constexpr int kCount = 32;
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kAllLayers = ~0;
// What a query hits when no mask is given: everything but the ignore-ray-cast layer.
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycast);
}  // namespace layers

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    Ref<Collider> collider;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
    GameObject* gameObject() const;
};

// Bits returned by CharacterController::Move.
enum CollisionFlags : uint32_t {
    kCollisionNone = 0,
    kCollisionSides = 1,
    kCollisionAbove = 2,
    kCollisionBelow = 4,
};

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // points away from the other collider, towards this one
    float separation = 0;     // negative while penetrating
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What a behaviour receives in OnCollisionEnter: seen from its own side of the pair.
struct Collision {
    Ref<Collider> collider;             // the other collider
    Ref<Collider> thisCollider;         // ours
    Vector3 relativeVelocity{0, 0, 0};  // our velocity minus the other's, at the contact
    std::vector<ContactPoint> contacts;

    Rigidbody* rigidbody() const;  // the other's attached rigid body, if any
    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return int(contacts.size()); }
};

}  // namespace tf
