/*
 * Keeps a body's settings, velocities and pending force, and tells the physics world when the
 * settings change. A setting's setter marks the body dirty, which does nothing while no physics
 * world is attached. The velocity setters raise only m_velocityDirty. Enabling attaches to the
 * current world's physics; disabling or destruction detaches.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace tf {

Rigidbody::~Rigidbody() {
    if (m_physics) m_physics->DetachBody(*this);
}

void Rigidbody::MarkDirty() {
    if (m_physics) m_physics->MarkDirty(*this);
}

void Rigidbody::SetMass(float m) {
    // The test is also false for NaN, so zero, negative and NaN masses all become 1e-7 and
    // AddForce never divides by them.
    m_mass = m > 1e-7f ? m : 1e-7f;
    MarkDirty();
}
void Rigidbody::SetDrag(float d) {
    m_drag = d > 0 ? d : 0;
    MarkDirty();
}
void Rigidbody::SetAngularDrag(float d) {
    m_angularDrag = d > 0 ? d : 0;
    MarkDirty();
}
void Rigidbody::SetUseGravity(bool g) {
    if (m_useGravity == g) return;
    m_useGravity = g;
    MarkDirty();
}
void Rigidbody::SetIsKinematic(bool k) {
    if (m_isKinematic == k) return;
    m_isKinematic = k;
    MarkDirty();
}
void Rigidbody::SetFreezeRotation(bool f) {
    if (m_freezeRotation == f) return;
    m_freezeRotation = f;
    MarkDirty();
}

void Rigidbody::SetVelocity(const Vector3& v) {
    m_velocity = v;
    m_velocityDirty = true;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    m_angularVelocity = w;
    m_velocityDirty = true;
}

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            m_force += f;
            break;
        case ForceMode::Acceleration:
            // m_force holds a force, so the mass at the time of the call counts: 3 on mass 2 adds
            // 6.
            m_force += f * m_mass;
            break;
        case ForceMode::Impulse:
            // Changes the velocity at once: 10 on mass 2 adds 5.
            SetVelocity(m_velocity + f / m_mass);
            break;
        case ForceMode::VelocityChange:
            SetVelocity(m_velocity + f);
            break;
    }
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(World::Current()).AttachBody(*this);
}

void Rigidbody::OnDisable() {
    if (m_physics) m_physics->DetachBody(*this);
}

}  // namespace tf
