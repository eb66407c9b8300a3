// Scene-data descriptions of the physics components. Fields point at the members the setters
// guard: loading happens before OnEnable, which builds the body or shape from them.
#include "engine/physics/PhysicsReflect.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/EnumInfo.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

// Each collider type below pulls these two fields in through t.Base<Collider>(), so a field added
// here reaches all of them.
void Collider::Reflect(TypeInfo& t) {
    t.Field("isTrigger", &Collider::m_isTrigger);
    t.Field("center", &Collider::m_center);
}

void BoxCollider::Reflect(TypeInfo& t) {
    t.Base<Collider>();
    t.Field("size", &BoxCollider::m_size);
}

void SphereCollider::Reflect(TypeInfo& t) {
    t.Base<Collider>();
    t.Field("radius", &SphereCollider::m_radius);
}

void CapsuleCollider::Reflect(TypeInfo& t) {
    t.Base<Collider>();
    t.Field("radius", &CapsuleCollider::m_radius);
    t.Field("height", &CapsuleCollider::m_height);
    // The number doubles as an index into the object's scale when MakeShape builds the capsule, so
    // it has to stay within 0 to 2.
    t.Field("direction", &CapsuleCollider::m_direction);  // 0: X, 1: Y, 2: Z
}

// The triangle mesh is built by code (generators); scene data sets the shared collider fields.
void MeshCollider::Reflect(TypeInfo& t) {
    t.Base<Collider>();
}

// Only radius and height, with the inherited center, shape the Bullet capsule; the last four
// fields play no part in MakeShape.
void CharacterController::Reflect(TypeInfo& t) {
    t.Base<Collider>();
    t.Field("radius", &CharacterController::m_radius);
    t.Field("height", &CharacterController::m_height);
    t.Field("stepOffset", &CharacterController::stepOffset);
    t.Field("slopeLimit", &CharacterController::slopeLimit);
    t.Field("skinWidth", &CharacterController::skinWidth);
    t.Field("minMoveDistance", &CharacterController::minMoveDistance);
}

void Rigidbody::Reflect(TypeInfo& t) {
    // BuildBody raises anything below 1e-4 to that value, so a mass of 0 in scene data still gives
    // a moving body.
    t.Field("mass", &Rigidbody::m_mass);
    t.Field("drag", &Rigidbody::m_drag);
    t.Field("angularDrag", &Rigidbody::m_angularDrag);
    t.Field("useGravity", &Rigidbody::m_useGravity);
    t.Field("isKinematic", &Rigidbody::m_isKinematic);
    t.Field("freezeRotation", &Rigidbody::m_freezeRotation);
    // Both velocities are starting values: BuildBody copies them into the new Bullet body, and
    // after each step OnFixedStep overwrites them with the simulated ones.
    t.Field("velocity", &Rigidbody::m_velocity);
    t.Field("angularVelocity", &Rigidbody::m_angularVelocity);
}

// The work sits in the initialiser of a function-local static, which the language runs on the
// first call only; a second thread arriving meanwhile waits for it to finish.
void RegisterPhysicsTypes() {
    static const bool once = [] {
        // The strings are separate from the C++ names, so an enumerator can be renamed in code
        // while its text stays the same.
        EnumRegistry::Register<ForceMode>("ForceMode",
                                          {{"Force", ForceMode::Force},
                                           {"Acceleration", ForceMode::Acceleration},
                                           {"Impulse", ForceMode::Impulse},
                                           {"VelocityChange", ForceMode::VelocityChange}});
        EnumRegistry::Register<QueryTriggerInteraction>(
            "QueryTriggerInteraction", {{"UseGlobal", QueryTriggerInteraction::UseGlobal},
                                        {"Ignore", QueryTriggerInteraction::Ignore},
                                        {"Collide", QueryTriggerInteraction::Collide}});
        TypeRegistry::Register<Collider>();
        TypeRegistry::Register<BoxCollider>();
        TypeRegistry::Register<SphereCollider>();
        TypeRegistry::Register<CapsuleCollider>();
        TypeRegistry::Register<MeshCollider>();
        TypeRegistry::Register<CharacterController>();
        TypeRegistry::Register<Rigidbody>();
        return true;
    }();
    (void)once;
}

}  // namespace tf
