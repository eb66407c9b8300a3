// A character controller: an upright capsule moved only by Move(delta), which sweeps the capsule
// through the world at once, slides along what it hits and reports where it touched. It steps
// onto ledges up to `stepOffset` high and treats surfaces steeper than `slopeLimit` as walls.
// Triggers see it like a kinematic body.
#pragma once

#include <cstdint>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace tf {

class TypeInfo;

class CharacterController final : public Collider {
    TF_COMPONENT(CharacterController)
public:
    static void Reflect(TypeInfo& t);
    CharacterController() = default;
    CharacterController(const CharacterController& o) : Collider(o) { CopySettings(o); }
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    CharacterController& operator=(const CharacterController& o) {
        Collider::operator=(o);
        CopySettings(o);
        return *this;
    }

    float radius() const { return m_radius; }
    void SetRadius(float r) {
        m_radius = r > 0.01f ? r : 0.01f;
        MarkShapeDirty();
    }
    // Total height including both caps; never less than twice the radius.
    float height() const { return m_height; }
    void SetHeight(float h) {
        m_height = h;
        MarkShapeDirty();
    }
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.02f;   // gap kept to surfaces after a move
    float minMoveDistance = 0.0f;

    // Moves by `delta` (world units), sliding along colliders; returns CollisionFlags bits.
    uint32_t Move(const Vector3& delta);
    // Horizontal speed-based move: delta = speed * deltaTime, plus gravity when airborne.
    bool SimpleMove(const Vector3& speed);

    bool isGrounded() const { return (m_flags & kCollisionBelow) != 0; }
    uint32_t collisionFlags() const { return m_flags; }
    // Displacement of the last Move divided by the frame time.
    Vector3 velocity() const { return m_velocity; }

    ColliderKind kind() const override { return ColliderKind::Capsule; }

private:
    friend class PhysicsWorld;
    void CopySettings(const CharacterController& o) {
        m_radius = o.m_radius;
        m_height = o.m_height;
        stepOffset = o.stepOffset;
        slopeLimit = o.slopeLimit;
        skinWidth = o.skinWidth;
        minMoveDistance = o.minMoveDistance;
    }
    float m_radius = 0.5f;
    float m_height = 2.0f;
    uint32_t m_flags = 0;
    Vector3 m_velocity{0, 0, 0};
    float m_fallSpeed = 0;
};

}  // namespace tf
