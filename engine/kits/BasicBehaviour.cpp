/*
 * Each frame, reads the movement axes and buttons, turns them into a camera-relative direction,
 * and passes direction, speed limits and jump state to the CharacterMotor, which does the moving.
 * The order within Update matters: the direction decides whether the form may sprint, sprinting
 * decides whether stamina drains or refills, and both pick the speed and the animator value. The
 * motor and animator are looked up once in Start and either may be missing. The stamina bar comes
 * from a provider shared by all instances, which must be installed before an instance's Awake to
 * have an effect on it.
 */
#include "engine/kits/BasicBehaviour.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void BasicBehaviour::Reflect(TypeInfo& t) {
    t.Field("FreezeMovement", &BasicBehaviour::FreezeMovement);
    t.Field("MaxStamina", &BasicBehaviour::MaxStamina);
    t.Field("c_Stamina", &BasicBehaviour::c_Stamina);
    t.Field("staminaDrain", &BasicBehaviour::staminaDrain);
    t.Field("staminaRegen", &BasicBehaviour::staminaRegen);
    t.Field("walkSpeed", &BasicBehaviour::walkSpeed);
    t.Field("runSpeed", &BasicBehaviour::runSpeed);
    t.Field("sprintSpeed", &BasicBehaviour::sprintSpeed);
    t.Field("turnSmoothing", &BasicBehaviour::turnSmoothing);
    t.Field("playerCamera", &BasicBehaviour::playerCamera);
    t.Field("staminaBar", &BasicBehaviour::staminaBar);
    t.Field("speedFloat", &BasicBehaviour::speedFloat);
    t.Field("sprintButton", &BasicBehaviour::sprintButton);
    t.Field("runKey", &BasicBehaviour::runKey);
    t.Field("jumpButton", &BasicBehaviour::jumpButton);
    t.Field("jumpTrigger", &BasicBehaviour::jumpTrigger);
}

void BasicBehaviour::SetStaminaBarProvider(BarProvider provider) {
    s_barProvider = std::move(provider);
}

void BasicBehaviour::AddStateValues(StateValues& out) const {
    out.Add(c_Stamina);
    out.Add(MaxStamina);
}

void BasicBehaviour::Awake() {
    if (s_barProvider)
        if (Image* bar = s_barProvider()) staminaBar = bar;
    ShowStamina();
}

void BasicBehaviour::Start() {
    m_motor = GetComponent<CharacterMotor>();
    m_animator = GetComponent<Animator>();
}

void BasicBehaviour::ShowStamina() {
    if (Image* bar = staminaBar.get())
        bar->fillAmount = MaxStamina > 0 ? c_Stamina / MaxStamina : 0;
}

void BasicBehaviour::Update() {
    const float dt = Time::deltaTime();
    // A paused frame changes nothing here: stamina stands still, a run-key press goes unnoticed
    // and the motor keeps its last input.
    if (dt <= 0) return;
    Vector3 move(0, 0, 0);
    if (!FreezeMovement) {
        const float h = Input::GetAxis("Horizontal"), v = Input::GetAxis("Vertical");
        Vector3 forward = playerCamera ? playerCamera->forward() : transform()->forward();
        forward.y = 0;
        forward = glm::length(forward) > 1e-5f ? glm::normalize(forward) : Vector3(0, 0, 1);
        // The horizontal forward turned a quarter to the right: (0, 0, 1) gives (1, 0, 0).
        const Vector3 right(forward.z, 0, -forward.x);
        move = forward * v + right * h;
        // Shortens a diagonal, where both axes at 1 give length 1.41, but leaves a lightly pushed
        // stick its smaller length, which later picks walking over running.
        if (glm::length(move) > 1) move = glm::normalize(move);
    }
    if (runKey > 0 && Input::GetKeyDown(runKey)) m_running = !m_running;
    const bool moving = glm::length(move) > 0.01f;
    const bool sprintHeld = !sprintButton.empty() && Input::GetButton(sprintButton);
    m_sprinting = moving && (sprintHeld || m_running) && c_Stamina > 0;
    if (m_sprinting)
        c_Stamina = std::max(0.0f, c_Stamina - staminaDrain * dt);
    else
        c_Stamina = std::min(MaxStamina, c_Stamina + staminaRegen * dt);
    ShowStamina();

    if (moving) {
        const Quaternion want = math::LookRotation(move);
        transform()->SetRotation(
            math::RotateTowards(transform()->rotation(), want, turnSmoothing * dt));
    }
    if (CharacterMotor* motor = m_motor.get()) {
        const float speed =
            m_sprinting ? sprintSpeed : (glm::length(move) > 0.5f ? runSpeed : walkSpeed);
        // The backwards limit is not written, so the motor's own value holds while the form has
        // yet to turn toward a direction behind it.
        motor->movement.maxForwardSpeed = speed;
        motor->movement.maxSidewaysSpeed = speed;
        motor->inputMoveDirection = move;
        motor->inputJump = !FreezeMovement && !jumpButton.empty() && Input::GetButton(jumpButton);
    }
    Animator* a = m_animator.get();
    // A full stick gives 1 when running and 2 when sprinting; smaller pushes scale down from
    // there.
    if (a && !speedFloat.empty() && a->HasParameter(speedFloat))
        a->SetFloat(speedFloat, glm::length(move) * (m_sprinting ? 2.0f : 1.0f));
    if (a && !FreezeMovement && !jumpButton.empty() && !jumpTrigger.empty() &&
        Input::GetButtonDown(jumpButton) && a->HasParameter(jumpTrigger))
        a->SetTrigger(jumpTrigger);
}

}  // namespace tf
