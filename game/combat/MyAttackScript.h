// The attack keys of a player form: K held fires slot 0 again and again after a repeat delay;
// H, P and O start the "Missile", "Power" and "Power2" power attacks (on the vehicle H fires
// slot 1 and P, O do nothing), freezing the form while one plays. The animations call the
// projectile controller at the right frame, and the controller ends the attack. The form's water
// effects show while it is inside a volume tagged "Water".
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "game/combat/ProjectileController.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class MyAttackScript : public tf::Behaviour {
    TF_COMPONENT(MyAttackScript)
public:
    static constexpr int kFireKey = 107;     // K
    static constexpr int kMissileKey = 104;  // H
    static constexpr int kPowerKey = 112;    // P
    static constexpr int kPower2Key = 111;   // O

    float resetAtk = 2;      // repeat delay of the held shot, game seconds
    bool isVehicle = false;  // H fires slot 1; no power attacks
    tf::Ref<tf::Animator> Anim;
    std::vector<tf::Ref<tf::GameObject>> WaterEffects;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(tf::Collider& other) override;
    void OnTriggerExit(tf::Collider& other) override;

    bool attacking() const { return inAttack; }

    static void Reflect(tf::TypeInfo& t);

private:
    // Starts a power attack by `trigger` unless one is in progress; false when one is.
    bool StartPowerAttack(const char* trigger, bool stopMotor);

    bool inAttack = false;
    float AtkTime = 0;
    tf::Ref<ProjectileController> PC;
};

}  // namespace game
