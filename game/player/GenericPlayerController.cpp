/*
 * Reads the input once per frame and feeds two consumers: the animator parameters and the motor's
 * direction, jump flag and speed limits. Start looks up the motor, controller and animator that
 * Update relies on, and a missing one only disables its own share of the work. The run flag,
 * toggled by key or by event, decides which limits Update writes.
 */
#include "game/player/GenericPlayerController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void GenericPlayerController::Reflect(tf::TypeInfo& t) {
    t.Field("walkSpeed", &GenericPlayerController::walkSpeed);
    t.Field("walkBackSpeed", &GenericPlayerController::walkBackSpeed);
    t.Field("sprintSpeed", &GenericPlayerController::sprintSpeed);
    t.Field("animator", &GenericPlayerController::animator);
    t.Method("RunOrWalk", &GenericPlayerController::RunOrWalk);
    t.Method("PlayAnim", &GenericPlayerController::PlayAnim);
    t.Method("PlayHurtAnim", &GenericPlayerController::PlayHurtAnim);
}

void GenericPlayerController::Start() {
    if (!mainModel) mainModel = gameObject();
    motor = mainModel->GetComponent<tf::CharacterMotor>();
    controller = mainModel->GetComponent<tf::CharacterController>();
    if (!animator) animator = mainModel->GetComponent<tf::Animator>();
    isRunning = false;
}

void GenericPlayerController::Update() {
    // A frozen game returns before any input is read, so a run key pressed then does not toggle
    // the mode.
    if (tf::Time::timeScale() == 0) return;
    const float v = tf::Input::GetAxis("Vertical");
    tf::Animator* anim = animator.get();
    // In the air the axis parameters keep their last grounded values.
    if (tf::CharacterController* cc = controller.get(); cc && cc->isGrounded() && anim) {
        anim->SetFloat("Horizontal", tf::Input::GetAxis("Horizontal"));
        anim->SetFloat("Vertical", v);
    }
    if (tf::Input::GetKeyDown(kRunKey)) RunOrWalk();
    if (tf::Input::GetAxis("Jump") != 0 && anim) anim->SetTrigger("jump");

    directionVector = tf::Vector3(0, 0, v);
    // The zero test avoids dividing by a zero length. The rest squares the input but keeps its
    // sign: v = -0.5 becomes -1 after the division, k is 0.5, and the result is -0.25.
    if (directionVector != tf::Vector3(0, 0, 0)) {
        const float m = glm::length(directionVector);
        directionVector /= m;
        const float k = std::min(1.0f, m);
        directionVector *= k * k;
    }
    tf::CharacterMotor* mo = motor.get();
    if (!mo) return;
    mo->inputMoveDirection = transform()->rotation() * directionVector;
    mo->inputJump = tf::Input::GetButton("Jump");
    if (!isRunning) {
        SetIfDifferent(mo->movement.maxForwardSpeed, walkSpeed);
    } else {
        SetIfDifferent(mo->movement.maxBackwardsSpeed, walkBackSpeed);
        // Sprinting needs at least half deflection: with the default speeds, v = 0.4 gives a limit
        // of 6 and v = 0.5 gives 12.
        SetIfDifferent(mo->movement.maxForwardSpeed,
                       (v >= 0.5f || v <= -0.5f) ? sprintSpeed : walkSpeed);
    }
}

void GenericPlayerController::RunOrWalk() {
    isRunning = !isRunning;
    if (tf::Animator* a = animator.get()) a->SetBool("isRunning", isRunning);
}

void GenericPlayerController::PlayAnim(std::string anim) {
    if (tf::Animator* a = animator.get()) a->Play(anim);
}

void GenericPlayerController::PlayHurtAnim() {
    if (tf::Animator* a = animator.get()) a->SetTrigger("hurt");
}

}  // namespace game
