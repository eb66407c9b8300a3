/*
 * Copies input into animator parameters and states without moving anything itself. Start finds the
 * animator and the character controller, and Update then polls them each frame, using the
 * controller only to tell whether the form is on the ground. The named-state calls go straight to
 * the animator and do nothing without one.
 */
#include "game/player/PlayerMecanimAnimationC.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void PlayerMecanimAnimationC::Reflect(tf::TypeInfo& t) {
    t.Field("animator", &PlayerMecanimAnimationC::animator);
    t.Field("moveHorizontalState", &PlayerMecanimAnimationC::moveHorizontalState);
    t.Field("moveVerticalState", &PlayerMecanimAnimationC::moveVerticalState);
    t.Field("jumpState", &PlayerMecanimAnimationC::jumpState);
    t.Field("hurtState", &PlayerMecanimAnimationC::hurtState);
    t.Method("RunOrWalk", &PlayerMecanimAnimationC::RunOrWalk);
    t.Method("AttackAnimation", &PlayerMecanimAnimationC::AttackAnimation);
    t.Method("PlayAnim", &PlayerMecanimAnimationC::PlayAnim);
}

void PlayerMecanimAnimationC::Start() {
    if (!player) player = gameObject();
    if (!mainModel) mainModel = gameObject();
    if (!animator) animator = mainModel->GetComponent<tf::Animator>();
    controller = player->GetComponent<tf::CharacterController>();
    // The flag is static, so starting one instance puts them all back to walking.
    isRunning = false;
}

// Runs whatever the time scale: the pose follows the controls even in a paused game.
void PlayerMecanimAnimationC::Update() {
    tf::Animator* anim = animator.get();
    // Cleared every frame, so a hurt flag set elsewhere lasts no longer than the next update.
    if (anim) anim->SetBool(hurtState, false);
    // Off the ground the axis parameters are left alone and keep their last values.
    if (tf::CharacterController* cc = controller.get(); cc && cc->isGrounded() && anim) {
        anim->SetFloat(moveHorizontalState, tf::Input::GetAxis("Horizontal"));
        anim->SetFloat(moveVerticalState, tf::Input::GetAxis("Vertical"));
    }
    if (tf::Input::GetKeyDown(kRunKey)) RunOrWalk();
    if (tf::Input::GetAxis("Jump") != 0 && anim) anim->Play(jumpState);
}

void PlayerMecanimAnimationC::RunOrWalk() {
    isRunning = !isRunning;
    if (tf::Animator* a = animator.get()) a->SetBool("isRunning", isRunning);
}

void PlayerMecanimAnimationC::AttackAnimation(std::string anim) {
    PlayAnim(std::move(anim));
}

void PlayerMecanimAnimationC::PlayAnim(std::string anim) {
    if (tf::Animator* a = animator.get()) a->Play(anim);
}

void PlayerMecanimAnimationC::SetWeaponType(int val, std::string idle) {
    tf::Animator* a = animator.get();
    if (!a) return;
    // The weapon type is set before the idle state is played, so the parameter already holds the
    // new value when that state is requested.
    a->SetInteger("weaponType", val);
    a->Play(idle);
}

}  // namespace game
