// Ground controller of a walking form: the forward/back axis becomes the motor's move direction
// (with a quadratic response), the jump button the motor's jump, key R toggles walking and
// running speed limits, and the animator gets the walk, run, jump and hurt parameters.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/physics/CharacterController.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class GenericPlayerController : public tf::Behaviour {
    TF_COMPONENT(GenericPlayerController)
public:
    static constexpr int kRunKey = 114;  // R

    float walkSpeed = 6;
    float walkBackSpeed = 6;
    float sprintSpeed = 12;
    tf::Ref<tf::Animator> animator;
    // Walk/run mode of every instance of this class; reset when an instance starts.
    static inline bool isRunning = false;

    void Start() override;
    void Update() override;

    void RunOrWalk();
    void PlayAnim(std::string anim);
    void PlayHurtAnim();

    const tf::Vector3& desiredDirection() const { return directionVector; }

    static void Reflect(tf::TypeInfo& t);

private:
    void SetIfDifferent(float& limit, float value) {
        if (limit != value) limit = value;
    }

    tf::Ref<tf::GameObject> mainModel;
    tf::Vector3 directionVector{0, 0, 0};
    tf::Ref<tf::CharacterMotor> motor;
    tf::Ref<tf::CharacterController> controller;
};

}  // namespace game
