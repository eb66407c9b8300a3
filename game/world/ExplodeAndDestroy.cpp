/*
 * ExplodeVehicle runs the whole sequence in one call: blast and push, burnt material, score,
 * delayed removal. The push belongs to the blast, so a vehicle without an effect object is not
 * thrown up, yet it is still scored and removed. Push relies on Start having found the vehicle's
 * own rigid body.
 */
#include "game/world/ExplodeAndDestroy.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/kits/VehicleRemoval.h"
#include "engine/scene/TypeInfo.h"
#include "game/level/GameManager.h"
#include "game/world/EnemyShipAttack.h"

namespace game {

void ExplodeAndDestroy::Reflect(tf::TypeInfo& t) {
    t.Field("ExplossionEffect", &ExplodeAndDestroy::ExplossionEffect);
    t.Field("Force", &ExplodeAndDestroy::Force);
    t.Field("DestroyTime", &ExplodeAndDestroy::DestroyTime);
    t.Field("DestroyedMat", &ExplodeAndDestroy::DestroyedMat);
    t.Field("Skin", &ExplodeAndDestroy::Skin);
    t.Method("ExplodeVehicle", &ExplodeAndDestroy::ExplodeVehicle);
}

void ExplodeAndDestroy::Start() {
    RB = GetComponent<tf::Rigidbody>();
}

void ExplodeAndDestroy::ExplodeVehicle() {
    if (tf::GameObject* effect = ExplossionEffect.get()) {
        effect->SetActive(true);
        Push();
    }
    if (tf::MeshRenderer* skin = Skin.get(); skin && DestroyedMat)
        skin->SetSharedMaterial(DestroyedMat.shared());
    if (!GetComponent<EnemyShipAttack>()) GameManager::levelScore += tf::Random::Range(50, 100);
    // With a VehicleRemoval the delay is handed over to that component and Destroy is not called,
    // so one path alone takes the vehicle away.
    if (auto* removal = GetComponent<tf::VehicleRemoval>()) {
        removal->kill = true;
        removal->timeLeft = DestroyTime;
    } else {
        tf::Destroy(gameObject(), DestroyTime);
    }
}

// Every body in the hierarchy is lifted along the vehicle's up axis; the vehicle's own body is
// among them, so it is pushed twice.
void ExplodeAndDestroy::Push() {
    const tf::Vector3 up = transform()->up();
    if (tf::Rigidbody* rb = RB.get()) {
        rb->SetVelocity(tf::Vector3(0, 0, 0));
        // A kinematic body ignores forces, so the switch has to come before AddForce.
        rb->SetIsKinematic(false);
        // Force 500 on a body of mass 100 gives a push of 600.
        rb->AddForce(up * (Force + rb->mass()));
    }
    for (tf::Rigidbody* body : gameObject()->GetComponentsInChildren<tf::Rigidbody>()) {
        body->SetIsKinematic(false);
        body->AddForce(up * (Force + body->mass()));
    }
}

}  // namespace game
