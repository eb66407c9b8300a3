/*
 * Drives a player form that walks and flies, from input to movement, body angles, camera view and
 * stamina. Update handles take-off and lift-off first, then Boost settles speed and forward input,
 * the move is made, and ClimbAndDescend, Pitch and Bank work out the angles that are written to
 * the transform last. isFlying is the mode and isSoaring the short lift-off after it starts;
 * ToggleFlyMode sets both along with gravity. While flying, a downward ray measures the ground
 * distance, which decides when a descent lands and when the buttons for switching form can be
 * used.
 */
#include "game/player/FlyControllerC.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace game {

namespace {

constexpr float kLiftOffStep = 0.15f;  // units per frame, whatever the frame time
constexpr float kLiftOffSeconds = 1;
constexpr float kGroundRayLength = 250;
constexpr float kFlyingGravity = 0;
constexpr float kWalkingGravity = 20;
constexpr float kDeadInAirGravity = 50;

// Covers a share of the remaining way: at rate 2 and a 0.02 s frame, 4 percent of it. The clamp
// keeps a long frame from overshooting b.
float Ease(float a, float b, float rate, float dt) {
    return a + (b - a) * std::clamp(rate * dt, 0.0f, 1.0f);
}
// Along the shorter arc.
float EaseAngle(float a, float b, float rate, float dt) {
    return tf::math::LerpAngle(a, b, rate * dt);
}

}  // namespace

void FlyControllerC::Reflect(tf::TypeInfo& t) {
    t.Field("Stamina", &FlyControllerC::Stamina);
    t.Field("maxStamina", &FlyControllerC::maxStamina);
    t.Field("normalSpeed", &FlyControllerC::normalSpeed);
    t.Field("BoostSpeed", &FlyControllerC::BoostSpeed);
    t.Field("BackSpeed", &FlyControllerC::BackSpeed);
    t.Field("TurnSpeed", &FlyControllerC::TurnSpeed);
    t.Field("MaxFlyHeight", &FlyControllerC::MaxFlyHeight);
    t.Field("MaxGroundDistance", &FlyControllerC::MaxGroundDistance);
    t.Field("TurnAngle", &FlyControllerC::TurnAngle);
    t.Field("MyCam", &FlyControllerC::MyCam);
    t.Field("SpeedParticles", &FlyControllerC::SpeedParticles);
    t.Field("BlastEffect", &FlyControllerC::BlastEffect);
    t.Field("Freeze", &FlyControllerC::Freeze);
    t.Field("Anim", &FlyControllerC::Anim);
    t.Field("StaminaBar", &FlyControllerC::StaminaBar);
    t.Field("GrountDetectPoint", &FlyControllerC::GrountDetectPoint);
    t.Field("isFlying", &FlyControllerC::isFlying);
    t.Method("HurtMe", &FlyControllerC::HurtMe);
    t.Method("WasDeadInAir", &FlyControllerC::WasDeadInAir);
    t.Method("DestroyShip", &FlyControllerC::DestroyShip);
    t.Method("activeDeactiveBtns", &FlyControllerC::activeDeactiveBtns);
}

// The reserve is filled when the form is made, not on its first frame: a form switched to for
// the first time is awoken by its activation, then handed the old form's stamina before its
// first frame, and must keep what it was handed.
void FlyControllerC::AddStateValues(tf::StateValues& out) const {
    out.Add(Stamina);
    out.Add(maxStamina);
}

void FlyControllerC::Awake() {
    Stamina = maxStamina;
}

void FlyControllerC::Start() {
    // The HUD's bar replaces one bound in the scene; the bound one is kept when there is no
    // UIManager.
    if (UIManager* ui = UIManager::ins.get()) StaminaBar = ui->imgStaminaBar;
    motor = GetComponent<tf::CharacterMotor>();
    controller = GetComponent<tf::CharacterController>();
    if (tf::Camera* cam = MyCam.get()) Cam = cam->GetComponent<tf::OrbitCameraRig>();
    if (!motor || !controller || !Cam)
        tf::Log::Error(gameObject()->name,
                       ": FlyControllerC needs a CharacterMotor and a CharacterController on its "
                       "object and an OrbitCameraRig on MyCam; it stays still");
    // The rig does the turning: Update copies its x into this object's yaw.
    if (tf::OrbitCameraRig* rig = Cam.get()) rig->TurnSpeed = TurnSpeed;
    // The resting view, the same 40 that Boost eases back to.
    fov = 40;
    c_Speed = normalSpeed;
    if (tf::CharacterMotor* m = motor.get()) {
        m->movement.maxForwardSpeed = normalSpeed;
        m->movement.maxSidewaysSpeed = normalSpeed;
        m->movement.maxBackwardsSpeed = BackSpeed;
    }
}

void FlyControllerC::Update() {
    // A frozen or paused frame ends here, before any input, movement or stamina change.
    if (tf::Time::timeScale() == 0 || Freeze) return;
    tf::CharacterMotor* mo = motor.get();
    tf::CharacterController* cc = controller.get();
    tf::OrbitCameraRig* rig = Cam.get();
    if (!mo || !cc || !rig) return;
    const float dt = tf::Time::deltaTime();

    if (tf::Input::GetKeyDown(kTakeOffKey) && !isFlying && !isSoaring) {
        tf::Log::Info("Fly True");
        ToggleFlyMode();
    }
    // Counts the lift-off down and rises by a fixed step per frame, so a second asks for about 9
    // units at 60 frames a second and 4.5 at 30.
    if (isSoaring && tempSoaring > 0) {
        tempSoaring -= dt;
        cc->Move(tf::Vector3(0, kLiftOffStep, 0));
        if (tempSoaring <= 0) {
            tempSoaring = 0;
            isSoaring = false;
        }
    }
    // Stands before the lift-off return, so the distance is also kept current while rising.
    if (isFlying) CheckGroundDistance();
    if (isSoaring) return;  // the lift-off second takes no other input

    const float vertical = tf::Input::GetAxis("Vertical");
    const float horizontal = tf::Input::GetAxis("Horizontal");
    // During a boost the value Boost left is kept, so letting go of the stick does not stop the
    // form.
    if (!inBoost) verticleInput = vertical;
    HorizontalInput = horizontal;
    // Must come before the direction is built, since it can change inBoost, verticleInput and
    // c_Speed. If it takes off here, the rest of this frame still runs and the lift-off steps
    // start with the next one.
    Boost(dt);
    if (tf::Animator* a = Anim.get()) {
        a->SetFloat("Vertical", verticleInput);
        a->SetFloat("Horizontal", HorizontalInput);
    }

    const float z = inBoost && vertical >= 0 ? 1.0f : verticleInput;
    directionVector = tf::Vector3(0, GoUp, z);
    // A zero vector can't be divided by its length.
    if (directionVector != tf::Vector3(0, 0, 0)) {
        const float m = glm::length(directionVector);
        // Length is capped at 1 and squared for finer control at small input: 0.5 moves at 0.25,
        // while climb 2 with forward 1 (length about 2.24) is scaled to length 1.
        const float k = std::min(1.0f, m);
        directionVector = directionVector / m * (k * k);
    }
    mo->inputMoveDirection = transform()->rotation() * directionVector;
    mo->inputJump = tf::Input::GetButton("Jump");
    const tf::Vector3 euler = tf::math::EulerAngles(transform()->rotation());
    // Pitch is left out for the direct move below, so a lowered or raised nose does not turn
    // forward travel into a dive or climb.
    moveRot = tf::math::Euler(0, euler.y, euler.z);
    if (mo->movement.maxForwardSpeed != c_Speed) mo->movement.maxForwardSpeed = c_Speed;
    // On top of what the motor makes of its input.
    const float speed = vertical < 0 ? BackSpeed : c_Speed;
    cc->Move(moveRot * directionVector * speed * dt);

    // GoUp set in this call takes effect in the next frame's move, as this frame's direction is
    // already used.
    ClimbAndDescend(dt);
    Pitch(dt);
    Bank(dt);
    // Yaw follows the camera rig; pitch and roll are the angles eased by the three calls above.
    transform()->SetRotation(tf::math::Euler(xRotation, rig->x, Turn));
}

void FlyControllerC::Boost(float dt) {
    tf::Camera* cam = MyCam.get();
    // Without a camera there is neither boost nor recovery: stamina and speed stay as they are.
    if (!cam) return;
    const bool sprint = tf::Input::GetButton("Sprint");
    auto showStamina = [&] {
        if (tf::Image* bar = StaminaBar.get()) bar->fillAmount = Stamina / maxStamina;
    };
    auto showSpeedParticles = [&](bool on) {
        for (const tf::Ref<tf::Transform>& p : SpeedParticles)
            if (tf::Transform* t = p.get()) t->gameObject()->SetActive(on);
    };
    // The last 20 units can't be spent on a boost: at 5 a second, a reserve of 100 lasts 16
    // seconds. At or below 20, a held sprint takes the recovery branch.
    if (sprint && Stamina > 20) {
        inBoost = true;
        // A boost goes forward even with the stick at rest or pulled back.
        if (verticleInput <= 0) verticleInput = 1;
        if (!isFlying) ToggleFlyMode();  // a boost takes off
        Stamina -= 5 * dt;
        showStamina();
        c_Speed = BoostSpeed;
        // The test is against 55 while the target is 65: the view widens all the way.
        if (cam->fieldOfView != 55) {
            fov = Ease(fov, 65, 2, dt);
            cam->fieldOfView = fov;
        }
        showSpeedParticles(true);
    } else if (sprint || verticleInput < 0 || (Stamina < maxStamina && fov != 40)) {
        inBoost = false;
        // Recovers at twice the rate a boost spends.
        Stamina += 10 * dt;
        showStamina();
        Stamina = std::min(Stamina, maxStamina);
        c_Speed = normalSpeed;
        if (cam->fieldOfView != 40) {
            fov = Ease(fov, 40, 4, dt);
            cam->fieldOfView = fov;
        }
        showSpeedParticles(false);
    }
}

void FlyControllerC::ClimbAndDescend(float dt) {
    const bool up = tf::Input::GetKey(kTakeOffKey);
    const bool down = tf::Input::GetKey(kDescendKey);
    if (!isFlying || (!up && !down)) {
        // No climb or descent asked for, or not in the air: vertical drive stops and Pitch may
        // level the nose.
        GoUp = 0;
        GotoIdleX = true;
    } else if (up && !isSoaring) {
        // Up is tested before down, so holding both keys climbs. At the height limit the climb
        // stops, though the nose still rises.
        GoUp = transform()->position().y < MaxFlyHeight ? 2.0f : 0.0f;
        if (xRotation != -TurnAngle) {
            // Stops Pitch from levelling the nose in the same frame.
            GotoIdleX = false;
            xRotation = EaseAngle(xRotation, -TurnAngle, 2, dt);  // nose up
        }
    } else if (down && !isSoaring) {
        if (groundDistance > MaxGroundDistance) {
            GoUp = -2;
        } else {
            // Near enough to the ground, flight ends and walking gravity takes over for the rest
            // of the way.
            GoUp = 0;
            if (isFlying) ToggleFlyMode();  // lands
        }
        if (xRotation != TurnAngle) {
            GotoIdleX = false;
            xRotation = EaseAngle(xRotation, TurnAngle, 2, dt);  // nose down
        }
    }
}

void FlyControllerC::Pitch(float dt) {
    // Levelling runs before the key test below, so it depends on GotoIdleX alone.
    if (GotoIdleX && xRotation != 0) {
        xRotation = EaseAngle(xRotation, 0, 4, dt);
        if (xRotation == 0) GotoIdleX = false;
    }
    // While a climb or descend key is held, ClimbAndDescend owns the nose angle.
    if (tf::Input::GetKey(kTakeOffKey) || tf::Input::GetKey(kDescendKey)) return;
    const float vertical = tf::Input::GetAxis("Vertical");
    const bool sprint = tf::Input::GetButton("Sprint");
    if (vertical == 0 && !GotoIdleX) {
        GotoIdleX = true;
    } else if ((isFlying && vertical != 0) || sprint) {
        GotoIdleX = false;
        // Positive is nose down, so forward flight leans forward and reverse leans back.
        // ClimbAndDescend sets GotoIdleX again each frame without a key, so the levelling above
        // (rate 4) works against this ease (rate 2), and the lean settles near 15 * 2 / 6 = 5
        // degrees when frames are short.
        xRotation = EaseAngle(xRotation, vertical > 0 || sprint ? 15.0f : -15.0f, 2, dt);
    }
}

void FlyControllerC::Bank(float dt) {
    // Comes before the flight test, so a roll already on its way back goes on levelling after a
    // landing.
    if (GotoIdleZ && Turn != 0) {
        Turn = EaseAngle(Turn, 0, 4, dt);
        if (Turn == 0) GotoIdleZ = false;
    }
    if (!isFlying) return;
    const float horizontal = tf::Input::GetAxis("Horizontal");
    if (horizontal == 0 && !GotoIdleZ) {
        // Only marks the roll for levelling; the ease back starts next frame, at four times the
        // rate of the bank.
        GotoIdleZ = true;
    } else if (horizontal != 0) {
        GotoIdleZ = false;
        // Steering right rolls towards -TurnAngle, left towards +TurnAngle.
        Turn = EaseAngle(Turn, horizontal > 0 ? -TurnAngle : TurnAngle, 1, dt);
    }
}

// Switches between walking and flying for the take-off key, a boost and a landing. Take-off also
// starts the one-second lift-off, during which Update skips the steering input.
void FlyControllerC::ToggleFlyMode() {
    isFlying = !isFlying;
    if (tf::Animator* a = Anim.get()) a->SetBool("Fly", isFlying);
    if (isFlying) {
        SetGravity(kFlyingGravity);
        isSoaring = true;
        tempSoaring = kLiftOffSeconds;
    } else {
        SetGravity(kWalkingGravity);
    }
}

void FlyControllerC::SetGravity(float g) {
    if (tf::CharacterMotor* m = motor.get()) m->movement.gravity = g;
}

void FlyControllerC::CheckGroundDistance() {
    tf::Transform* point = GrountDetectPoint.get();
    if (!point) return;
    const tf::Vector3 origin = point->position();
    tf::RaycastHit hit;
    const bool any =
        tf::Physics::Raycast(origin, tf::Vector3(0, -1, 0), hit, kGroundRayLength, groundLayer);
    // With no hit, or a hit on a trigger, groundDistance keeps its last value.
    tf::Collider* c = any ? hit.collider.get() : nullptr;
    if (c && !c->isTrigger()) groundDistance = glm::length(hit.point - origin);
    // The distance is taken before this test: a ray that meets the robot itself still counts.
    if (!c || c->CompareTag("Player")) return;
    // canChange holds the state last applied, so the buttons are touched only when the limit is
    // crossed.
    if (groundDistance <= MaxGroundDistance && !canChange) {
        activeDeactiveBtns(true);
    } else if (groundDistance > MaxGroundDistance && canChange) {
        activeDeactiveBtns(false);
    }
}

void FlyControllerC::HurtMe() {
    if (tf::Animator* a = Anim.get()) a->SetTrigger("Hit");
}

// Ends flight without ToggleFlyMode, so the animator's "Fly" flag is left alone, and gravity 50
// instead of 20 makes the fall faster than a normal landing.
void FlyControllerC::WasDeadInAir() {
    if (!isFlying) return;
    isFlying = false;
    SetGravity(kDeadInAirGravity);
}

void FlyControllerC::DestroyShip() {
    if (tf::GameObject* blast = BlastEffect.get()) blast->SetActive(true);
    if (GameManager* gm = GameManager::ins.get()) {
        // Goes through all forms, not just this one, so that no controls or switch button stay on
        // screen.
        for (const Players& p : gm->Players) {
            if (tf::GameObject* controls = p.PlayerControls.get()) controls->SetActive(false);
            if (tf::GameObject* button = p.SwitchBtn.get()) button->SetActive(false);
        }
    }
    if (tf::Animator* a = Anim.get()) {
        a->SetTrigger("Die");
        // From the next frame Update returns at its top, so input no longer moves the form while
        // "Die" plays.
        Freeze = true;
    }
}

void FlyControllerC::activeDeactiveBtns(bool active) {
    GameManager* gm = GameManager::ins.get();
    if (!gm) return;
    for (size_t i = 0; i < gm->Players.size(); ++i) {
        // The button of the form in use is left as it is.
        if (int(i) == gm->C_Player) continue;
        if (tf::GameObject* g = gm->Players[i].SwitchBtn.get())
            if (auto* button = g->GetComponent<tf::Button>()) button->interactable = active;
    }
    // Not reached without a GameManager, so CheckGroundDistance tries again on its next call.
    canChange = active;
}

}  // namespace game
