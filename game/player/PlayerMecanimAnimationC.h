// Animation driver of a form whose movement comes from another behaviour: mirrors the touch
// axes into the animator, plays the jump state while the jump axis is held, toggles the run pose
// on key R, and offers the named-state and weapon-pose operations that scenes and clip events
// call.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/CharacterController.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PlayerMecanimAnimationC : public tf::Behaviour {
    TF_COMPONENT(PlayerMecanimAnimationC)
public:
    static constexpr int kRunKey = 114;  // R

    tf::Ref<tf::Animator> animator;
    std::string moveHorizontalState = "horizontal";
    std::string moveVerticalState = "vertical";
    std::string jumpState = "jump";
    std::string hurtState = "hurt";
    // Walk/run pose of every instance of this class (not shared with the ground controller).
    static inline bool isRunning = false;

    void Start() override;
    void Update() override;

    void RunOrWalk();
    void AttackAnimation(std::string anim);
    void PlayAnim(std::string anim);
    void SetWeaponType(int val, std::string idle);

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<tf::GameObject> player;
    tf::Ref<tf::GameObject> mainModel;
    tf::Ref<tf::CharacterController> controller;
};

}  // namespace game
