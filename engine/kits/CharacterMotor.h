// Character motor: moves an object's CharacterController from a desired world-space direction and
// a jump flag written every frame by a controlling behaviour. It accelerates toward the desired
// velocity (faster on the ground than in the air), applies gravity capped at a fall speed, jumps
// to a base height plus an extra height while the jump is held, slides down slopes steeper than
// the controller's slope limit, and carries the object along with the ground it stands on when
// that ground moves. Knows nothing of who writes its inputs.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"

namespace tf {

class TypeInfo;

struct CharacterMotorMovement {
    float maxForwardSpeed = 6;
    float maxSidewaysSpeed = 6;
    float maxBackwardsSpeed = 6;
    float maxGroundAcceleration = 30;
    float maxAirAcceleration = 20;
    float gravity = 10;
    float maxFallSpeed = 20;
    static void Reflect(TypeInfo& t);
};

struct CharacterMotorJumping {
    bool enabled = true;
    float baseHeight = 1;          // reached with a tap of the jump button
    float extraHeight = 4.1f;      // added while the button is held through the rise
    float steepPerpAmount = 0.5f;  // how much a jump off steep ground leans away from it
    static void Reflect(TypeInfo& t);
};

struct CharacterMotorSliding {
    bool enabled = true;
    float slidingSpeed = 15;
    float sidewaysControl = 1;  // share of the slide speed the input may steer sideways
    float speedControl = 0.4f;  // share of the slide speed the input may add or take
    static void Reflect(TypeInfo& t);
};

class CharacterMotor : public Behaviour {
    TF_COMPONENT(CharacterMotor)
public:
    Vector3 inputMoveDirection{0, 0, 0};  // world space, length up to 1
    bool inputJump = false;
    bool canControl = true;  // while false, input is ignored (the motor still falls)
    CharacterMotorMovement movement;
    CharacterMotorJumping jumping;
    CharacterMotorSliding sliding;

    void Start() override;
    void Update() override;

    // One motor step of `dt` seconds (Update calls it with the frame time).
    void Step(float dt);

    Vector3 velocity() const { return m_velocity; }
    bool grounded() const { return m_grounded; }
    bool jumpingNow() const { return m_jumping; }
    bool isSliding() const { return m_sliding; }
    // Highest speed allowed along a local-space direction, from the movement limits.
    float MaxSpeedInDirection(const Vector3& localDirection) const;
    // Vertical speed that reaches `height` against the motor's gravity.
    float JumpVerticalSpeed(float height) const;

    static void Reflect(TypeInfo& t);

private:
    Vector3 DesiredVelocity() const;
    float m_jumpBuffer = 0;  // a press shortly before landing still jumps
    void ProbeGround();

    Ref<CharacterController> m_controller;
    Vector3 m_velocity{0, 0, 0};
    bool m_grounded = false;
    bool m_sliding = false;
    Vector3 m_groundNormal{0, 1, 0};
    bool m_jumping = false;
    bool m_holdingJump = false;
    bool m_jumpWasHeld = false;
    float m_jumpTime = 0;
    Ref<Transform> m_platform;
    Vector3 m_platformLocalPoint{0, 0, 0};
    Vector3 m_platformWorldPoint{0, 0, 0};  // where that point was when it was taken
    Quaternion m_platformRotation{1, 0, 0, 0};
};

}  // namespace tf
