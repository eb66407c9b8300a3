/*
 * Moves a character by a velocity of its own through a CharacterController, once per Update. Step
 * first picks up the motion of the ground stood on, then steers the horizontal velocity toward the
 * input, applies gravity and jumping, makes the controller move, and corrects the velocity by what
 * was hit. ProbeGround runs last and stores the ground normal, the platform anchor and the sliding
 * state for the next Step, so those values are one step old when used. Other code steers the motor
 * by setting its input direction and jump flag, as BasicBehaviour does.
 */
#include "engine/kits/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

namespace {
// How long a jump press is remembered: one made 0.1 seconds before landing still causes a jump.
constexpr float kJumpBufferSeconds = 0.2f;
constexpr float kGroundProbeMargin = 0.2f;
}  // namespace

void CharacterMotorMovement::Reflect(TypeInfo& t) {
    t.Field("maxForwardSpeed", &CharacterMotorMovement::maxForwardSpeed);
    t.Field("maxSidewaysSpeed", &CharacterMotorMovement::maxSidewaysSpeed);
    t.Field("maxBackwardsSpeed", &CharacterMotorMovement::maxBackwardsSpeed);
    t.Field("maxGroundAcceleration", &CharacterMotorMovement::maxGroundAcceleration);
    t.Field("maxAirAcceleration", &CharacterMotorMovement::maxAirAcceleration);
    t.Field("gravity", &CharacterMotorMovement::gravity);
    t.Field("maxFallSpeed", &CharacterMotorMovement::maxFallSpeed);
}

void CharacterMotorJumping::Reflect(TypeInfo& t) {
    t.Field("enabled", &CharacterMotorJumping::enabled);
    t.Field("baseHeight", &CharacterMotorJumping::baseHeight);
    t.Field("extraHeight", &CharacterMotorJumping::extraHeight);
    t.Field("steepPerpAmount", &CharacterMotorJumping::steepPerpAmount);
}

void CharacterMotorSliding::Reflect(TypeInfo& t) {
    t.Field("enabled", &CharacterMotorSliding::enabled);
    t.Field("slidingSpeed", &CharacterMotorSliding::slidingSpeed);
    t.Field("sidewaysControl", &CharacterMotorSliding::sidewaysControl);
    t.Field("speedControl", &CharacterMotorSliding::speedControl);
}

void CharacterMotor::Reflect(TypeInfo& t) {
    t.Field("canControl", &CharacterMotor::canControl);
    t.Field("movement", &CharacterMotor::movement);
    t.Field("jumping", &CharacterMotor::jumping);
    t.Field("sliding", &CharacterMotor::sliding);
}

void CharacterMotor::Start() {
    m_controller = GetComponent<CharacterController>();
}

void CharacterMotor::Update() {
    Step(Time::deltaTime());
}

float CharacterMotor::MaxSpeedInDirection(const Vector3& local) const {
    const Vector3 flat(local.x, 0, local.z);
    if (glm::length(flat) < 1e-6f) return 0;
    const float along = local.z > 0 ? movement.maxForwardSpeed : movement.maxBackwardsSpeed;
    if (movement.maxSidewaysSpeed <= 0) {
        // No sideways motion at all: only the forward/backward share of the direction counts.
        return along * std::abs(glm::normalize(flat).z);
    }
    // The limits form an ellipse: sideways radius on x, forward or backward radius on z.
    const float zScale = along / movement.maxSidewaysSpeed;
    if (zScale <= 0) return movement.maxSidewaysSpeed * std::abs(glm::normalize(flat).x);
    // With limits of 8 forward and 4 sideways, the diagonal (1, 0, 1) is squeezed to (1, 0, 0.5),
    // normalised to (0.89, 0, 0.45) and stretched to (0.89, 0, 0.89), which gives a speed of about
    // 5.06.
    const Vector3 unit = glm::normalize(Vector3(flat.x, 0, flat.z / zScale));
    return glm::length(Vector3(unit.x, 0, unit.z * zScale)) * movement.maxSidewaysSpeed;
}

// The take-off speed that rises to `height` against gravity: 1.25 units at gravity 10 needs a
// speed of 5. A negative product gives 0 instead of NaN.
float CharacterMotor::JumpVerticalSpeed(float height) const {
    return std::sqrt(std::max(0.0f, 2 * height * movement.gravity));
}

Vector3 CharacterMotor::DesiredVelocity() const {
    const Vector3 input =
        canControl ? Vector3(inputMoveDirection.x, 0, inputMoveDirection.z) : Vector3(0, 0, 0);
    if (m_sliding) {
        // The horizontal part of the ground normal points downhill. With a slidingSpeed of 15 and
        // a speedControl of 0.4, full input downhill gives 21 and full input uphill 9.
        Vector3 down(m_groundNormal.x, 0, m_groundNormal.z);
        down = glm::length(down) > 1e-5f ? glm::normalize(down) : Vector3(0, 0, 0);
        const float along = glm::dot(input, down);
        const Vector3 side = input - down * along;
        return down * sliding.slidingSpeed * (1 + along * sliding.speedControl) +
               side * sliding.sidewaysControl * sliding.slidingSpeed;
    }
    const Vector3 local = transform()->InverseTransformDirection(input);
    return transform()->TransformDirection(local * MaxSpeedInDirection(local));
}

void CharacterMotor::ProbeGround() {
    CharacterController* cc = m_controller.get();
    const Vector3 centre = transform()->position() + cc->center();
    const float reach = cc->height() * 0.5f + cc->stepOffset + kGroundProbeMargin;
    // Defaults for finding nothing: an upright normal and no platform, which also rules out
    // sliding.
    m_groundNormal = {0, 1, 0};
    m_platform.reset();
    // The nearest ground below, the motor's own capsule left out of the query.
    RaycastHit hit;
    if (PhysicsWorld::Of(World::Current())
            .Raycast(centre, {0, -1, 0}, hit, reach, layers::kDefaultRaycastLayers,
                     QueryTriggerInteraction::Ignore, cc)) {
        m_groundNormal = hit.normal;
        if (Transform* t = hit.transform()) {
            m_platform = t;
            // Anchors the motor's position in the platform's space; if the platform then moves 0.1
            // along x, the next step finds a carry of 0.1 along x.
            m_platformWorldPoint = transform()->position();
            m_platformLocalPoint = t->InverseTransformPoint(m_platformWorldPoint);
            m_platformRotation = t->rotation();
        }
    }
    m_sliding = sliding.enabled && m_platform &&
                math::Angle(m_groundNormal, Vector3(0, 1, 0)) > cc->slopeLimit + 0.5f;
}

void CharacterMotor::Step(float dt) {
    if (dt <= 0) return;
    if (!m_controller) m_controller = GetComponent<CharacterController>();
    CharacterController* cc = m_controller.get();
    if (!cc) return;

    // Ride the ground: follow how the platform moved and turned since the last step.
    Vector3 carry(0, 0, 0);
    if (m_grounded && m_platform) {
        Transform* p = m_platform.get();
        // Only the platform's own motion: a move made by another behaviour since the last
        // step (a lift-off, say) is kept.
        carry = p->TransformPoint(m_platformLocalPoint) - m_platformWorldPoint;
        const float yaw = math::EulerAngles(p->rotation() * glm::inverse(m_platformRotation)).y;
        if (std::abs(math::DeltaAngle(0, yaw)) > 1e-4f)
            transform()->Rotate(Vector3(0, yaw, 0), Space::World);
    }

    // Horizontal: accelerate toward the desired velocity.
    const Vector3 desired = DesiredVelocity();
    Vector3 horizontal(m_velocity.x, 0, m_velocity.z);
    const float accel =
        (m_grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration) * dt;
    horizontal = math::MoveTowards(horizontal, Vector3(desired.x, 0, desired.z), accel);

    // Vertical: gravity, capped; the extra height of a held jump offsets gravity for a while.
    float vy = m_velocity.y;
    if (m_grounded && !m_jumping) {
        // A small downward speed is kept on the ground so that the move presses into it and can
        // report contact below again.
        vy = std::min(0.0f, vy) - movement.gravity * dt;
    } else {
        vy -= movement.gravity * dt;
        if (m_jumping && m_holdingJump && vy > 0) {
            const float base = JumpVerticalSpeed(jumping.baseHeight);
            // Holding cancels gravity for extraHeight / base seconds, during which the speed stays
            // put: at a base speed of 5 and an extraHeight of 2, 0.4 seconds add about 2 units.
            const float extraTime = base > 0 ? jumping.extraHeight / base : 0;
            if (m_jumpTime < extraTime) vy += movement.gravity * dt;
        }
    }
    vy = std::max(vy, -movement.maxFallSpeed);

    // Jumping.
    const bool held = inputJump && canControl;
    // A new press is needed for each jump, so holding the button through a landing does not jump
    // again.
    if (held && !m_jumpWasHeld) m_jumpBuffer = kJumpBufferSeconds;
    m_jumpWasHeld = held;
    if (!held) m_holdingJump = false;
    if (m_jumpBuffer > 0 && m_grounded && jumping.enabled && canControl) {
        Vector3 dir(0, 1, 0);
        if (m_sliding) dir = glm::normalize(glm::mix(dir, m_groundNormal, jumping.steepPerpAmount));
        const Vector3 v = dir * JumpVerticalSpeed(jumping.baseHeight);
        horizontal += Vector3(v.x, 0, v.z);
        vy = v.y;
        m_jumping = true;
        // A buffered jump whose button is already released gets the base height alone.
        m_holdingJump = held;
        m_jumpTime = 0;
        m_jumpBuffer = 0;
        m_grounded = false;
    }
    m_jumpBuffer = std::max(0.0f, m_jumpBuffer - dt);
    if (m_jumping) m_jumpTime += dt;

    const Vector3 before = transform()->position();
    const uint32_t flags = cc->Move((horizontal + Vector3(0, vy, 0)) * dt + carry);
    // Leaves the platform's motion out, so that it is not kept as the motor's own velocity.
    const Vector3 moved = transform()->position() - before - carry;

    // The test on vy keeps ground contact during take-off from cancelling the jump that just
    // began.
    m_grounded = (flags & kCollisionBelow) != 0 && vy <= 0;
    if ((flags & kCollisionAbove) && vy > 0) vy = 0;
    // What actually happened bounds the velocity kept: walls stop the push into them.
    if (flags & kCollisionSides) horizontal = Vector3(moved.x, 0, moved.z) / dt;
    if (m_grounded) {
        vy = 0;
        m_jumping = false;
    }
    m_velocity = horizontal + Vector3(0, vy, 0);
    ProbeGround();
    // The probe also reaches ground a little below a motor in the air, which must not count as its
    // platform.
    if (!m_grounded && !m_sliding) m_platform.reset();
}

}  // namespace tf
