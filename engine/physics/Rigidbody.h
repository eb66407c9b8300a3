// A rigid body: makes the colliders on its object (and children) move under forces and gravity,
// or, when kinematic, follow the transform and push dynamic bodies. Velocity and forces apply at
// the next physics step; AddForce in Force mode acts for one step only.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace tf {

class TypeInfo;

class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Behaviour {
    TF_COMPONENT(Rigidbody)
public:
    static void Reflect(TypeInfo& t);
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o) : Behaviour(o) { CopySettings(o); }
    Rigidbody& operator=(const Rigidbody& o) {
        Behaviour::operator=(o);
        CopySettings(o);
        return *this;
    }
    ~Rigidbody() override;
    void ClearRuntimeState() override {
        m_force = m_stepStartVelocity = Vector3(0, 0, 0);
        m_velocityDirty = false;
    }

    float mass() const { return m_mass; }
    void SetMass(float m);
    float drag() const { return m_drag; }
    void SetDrag(float d);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float d);
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool g);
    bool isKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool k);
    // Rotation is not integrated (characters, projectiles that must keep their heading).
    bool freezeRotation() const { return m_freezeRotation; }
    void SetFreezeRotation(bool f);

    Vector3 velocity() const { return m_velocity; }
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const { return m_angularVelocity; }
    void SetAngularVelocity(const Vector3& w);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Force accumulated for the next step (Force and Acceleration modes, as a force).
    Vector3 pendingForce() const { return m_force; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void CopySettings(const Rigidbody& o) {
        m_mass = o.m_mass;
        m_drag = o.m_drag;
        m_angularDrag = o.m_angularDrag;
        m_useGravity = o.m_useGravity;
        m_isKinematic = o.m_isKinematic;
        m_freezeRotation = o.m_freezeRotation;
        m_velocity = o.m_velocity;
        m_angularVelocity = o.m_angularVelocity;
    }
    void MarkDirty();

    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_freezeRotation = false;
    Vector3 m_velocity{0, 0, 0};
    Vector3 m_angularVelocity{0, 0, 0};
    Vector3 m_force{0, 0, 0};
    Vector3 m_stepStartVelocity{0, 0, 0};  // for relative velocities of the step's contacts
    bool m_velocityDirty = false;
    PhysicsWorld* m_physics = nullptr;
    int32_t m_slot = -1;
};

}  // namespace tf
