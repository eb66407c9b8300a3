// Switches a scene object off a fixed time after this behaviour was switched on. An attack effect
// (`isAttack`) also tells the level controller that the attack is over.
#pragma once

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class DeactivateAfterTime : public tf::Behaviour {
    TF_COMPONENT(DeactivateAfterTime)
public:
    bool isAttack = false;          // an attack effect: its end disables the attack
    tf::Ref<tf::GameObject> Model;  // what is switched off; the own object when left empty
    float ResetTime = 5;            // delay in seconds; counts down while running

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    bool counting() const { return reset; }

    static void Reflect(tf::TypeInfo& t);

private:
    bool reset = false;  // a countdown runs
    float temp = 5;      // the delay as it was when enabled
};

}  // namespace game
