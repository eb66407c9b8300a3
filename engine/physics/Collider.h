// Base of every collision shape attached to a scene object. A collider takes part in the physics
// world while it is enabled and its object is active; its shape follows its transform at every
// physics step. Settings are read through setters so the world can rebuild only what changed.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"

namespace tf {

class TypeInfo;

class PhysicsWorld;
class Rigidbody;

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

class Collider : public Behaviour {
public:
    static constexpr const char* kTypeName = "Collider";
    static void Reflect(TypeInfo& t);
    Collider() = default;
    Collider(const Collider& o) : Behaviour(o), m_isTrigger(o.m_isTrigger), m_center(o.m_center) {}
    // Copies settings only; the copy registers with the physics world on its own OnEnable.
    Collider& operator=(const Collider& o);
    ~Collider() override;

    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's local space.
    Vector3 center() const { return m_center; }
    void SetCenter(const Vector3& c);

    // World-space box around the shape, from the current transform.
    Bounds bounds() const;
    // The rigid body this collider moves with: on its own object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    // True while the physics world holds this collider (enabled, active, not destroyed).
    bool isRegistered() const { return m_slot >= 0; }
    int32_t physicsSlot() const { return m_slot; }

    virtual ColliderKind kind() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Subclasses call this when a shape parameter changes.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    bool m_isTrigger = false;
    Vector3 m_center{0, 0, 0};
    PhysicsWorld* m_physics = nullptr;
    int32_t m_slot = -1;
};

}  // namespace tf
