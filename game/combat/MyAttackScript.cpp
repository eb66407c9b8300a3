/*
 * Polls the attack keys every frame and turns them into shots or animator triggers. The held shot
 * is paced by its own pair, inAttack and AtkTime. Power attacks are instead gated by the
 * controller's inPowerAttack flag, which StartPowerAttack raises and the controller lowers. Water
 * volumes only switch effect objects on and off.
 */
#include "game/combat/MyAttackScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/physics/Collider.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/ProjectileController.h"

namespace game {

void MyAttackScript::Reflect(tf::TypeInfo& t) {
    t.Field("resetAtk", &MyAttackScript::resetAtk);
    t.Field("isVehicle", &MyAttackScript::isVehicle);
    t.Field("Anim", &MyAttackScript::Anim);
    t.Field("WaterEffects", &MyAttackScript::WaterEffects);
}

void MyAttackScript::Start() {
    if (!Anim) Anim = GetComponent<tf::Animator>();
    if (!PC) PC = GetComponent<ProjectileController>();
}

void MyAttackScript::Update() {
    ProjectileController* pc = PC.get();
    // The first frame with the key held fires at once. AtkTime then runs up to resetAtk, and a key
    // still held fires again on the following frame.
    if (tf::Input::GetKey(kFireKey) && !inAttack) {
        inAttack = true;
        AtkTime = 0;
        if (pc) pc->Shoot(0);
    }
    if (inAttack && AtkTime <= resetAtk) {
        AtkTime += tf::Time::deltaTime();
        if (AtkTime >= resetAtk) inAttack = false;
    }
    if (tf::Input::GetKeyDown(kMissileKey)) {
        if (isVehicle) {
            if (pc) pc->Shoot(1);
        } else if (!StartPowerAttack("Missile", true)) {
            // A refusal means a power attack is already running, so the other two power keys would
            // be refused as well.
            return;
        }
    }
    if (isVehicle) return;
    if (tf::Input::GetKeyDown(kPowerKey) && !StartPowerAttack("Power", false)) return;
    if (tf::Input::GetKeyDown(kPower2Key)) StartPowerAttack("Power2", true);
}

bool MyAttackScript::StartPowerAttack(const char* trigger, bool stopMotor) {
    ProjectileController* pc = PC.get();
    if (pc && pc->inPowerAttack) return false;
    // Raised at once, not when the animation reaches its shot, so P and O pressed in the same
    // frame start only "Power".
    if (pc) pc->inPowerAttack = true;
    if (tf::Animator* a = Anim.get()) a->SetTrigger(trigger);
    if (auto* manager = GetComponent<tf::BasicBehaviour>()) manager->FreezeMovement = true;
    // Attacks started without stopMotor freeze just the behaviour manager and leave the motor in
    // control.
    if (stopMotor)
        if (auto* motor = GetComponent<tf::CharacterMotor>()) motor->canControl = false;
    return true;
}

void MyAttackScript::OnTriggerEnter(tf::Collider& other) {
    if (other.gameObject()->tag != "Water") return;
    for (const tf::Ref<tf::GameObject>& e : WaterEffects)
        if (tf::GameObject* g = e.get(); g && !g->activeSelf()) g->SetActive(true);
}

void MyAttackScript::OnTriggerExit(tf::Collider& other) {
    if (other.gameObject()->tag != "Water") return;
    for (const tf::Ref<tf::GameObject>& e : WaterEffects)
        if (tf::GameObject* g = e.get(); g && g->activeSelf()) g->SetActive(false);
}

}  // namespace game
