// Arcade driving of a four-wheeled vehicle on the physics layer. The vehicle is a dynamic
// Rigidbody whose rotation the driver holds: every physics step four suspension rays from the
// wheel mounts find the ground, the body is kept at its ride height and tilted to the ground's
// plane, and the touch-control axes drive it ("Vertical" forward is throttle, backward brakes and
// then reverses, "Horizontal" steers, the handbrake button takes the rear grip away). Contacts
// are the physics world's own: it pushes lighter bodies aside and stops at walls; a hard knock
// raises `onHardImpact` with the damage it is worth.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

namespace tf {

class TypeInfo;

class VehicleDriver : public Behaviour {
    TF_COMPONENT(VehicleDriver)
public:
    static void Reflect(TypeInfo& t);

    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    std::string handbrakeButton = "Handbrake";
    float maxSpeed = 20;             // m/s forward at full throttle
    float maxReverseSpeed = 7;       // m/s backward
    float acceleration = 7;          // m/s² at full throttle
    float brakeDeceleration = 14;    // m/s² with the pedal fully back while rolling forward
    float coastDeceleration = 1.5f;  // m/s² rolling without throttle
    float steerRate = 60;            // degrees per second at full lock
    float fullSteerSpeed = 6;        // m/s from which the full steering rate applies
    float grip = 8;                  // per second: how fast sideways slip is taken away
    float handbrakeGrip = 1.2f;      // the same with the handbrake on
    float mountHeight = 1.0f;  // wheel mounts above the origin (the origin rests on the ground)
    float suspensionTravel = 0.6f;  // how far below the ground plane a wheel still finds it
    float halfTrack = 1.0f;         // wheel mounts left and right of the centre line
    float halfWheelbase = 1.75f;    // wheel mounts ahead of and behind the centre
    int groundMask = layers::kDefaultRaycastLayers;
    float hardImpactSpeed = 8;                // m/s of closing speed from which a knock hurts
    float damagePerSpeed = 4;                 // damage per m/s above hardImpactSpeed
    EventListT<int> onHardImpact;             // the damage of one hard knock
    std::string speedParameter = "Vertical";  // animator float: signed speed / maxSpeed
    std::string steerParameter = "Horizontal";
    std::string fastParameter = "isRunning";  // animator bool: faster than half the top speed

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Collision& c) override;

    // Signed speed along the vehicle's heading, m/s.
    float forwardSpeed() const { return m_forwardSpeed; }
    // Wheels on the ground after the last step (0..4).
    int groundedWheels() const { return m_grounded; }
    float heading() const { return m_yaw; }

private:
    Rigidbody* Body();
    Ref<Rigidbody> m_body;
    Ref<Collider> m_collider;
    Ref<Animator> m_animator;
    float m_yaw = 0;
    Quaternion m_lastRotation{1, 0, 0, 0};  // as this driver last set it
    bool m_placed = false;
    float m_forwardSpeed = 0;
    int m_grounded = 0;
};

}  // namespace tf
