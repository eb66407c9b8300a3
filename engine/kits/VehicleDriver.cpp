#include "engine/kits/VehicleDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void VehicleDriver::Reflect(TypeInfo& t) {
    t.Field("throttleAxis", &VehicleDriver::throttleAxis);
    t.Field("steerAxis", &VehicleDriver::steerAxis);
    t.Field("handbrakeButton", &VehicleDriver::handbrakeButton);
    t.Field("maxSpeed", &VehicleDriver::maxSpeed);
    t.Field("maxReverseSpeed", &VehicleDriver::maxReverseSpeed);
    t.Field("acceleration", &VehicleDriver::acceleration);
    t.Field("brakeDeceleration", &VehicleDriver::brakeDeceleration);
    t.Field("coastDeceleration", &VehicleDriver::coastDeceleration);
    t.Field("steerRate", &VehicleDriver::steerRate);
    t.Field("fullSteerSpeed", &VehicleDriver::fullSteerSpeed);
    t.Field("grip", &VehicleDriver::grip);
    t.Field("handbrakeGrip", &VehicleDriver::handbrakeGrip);
    t.Field("mountHeight", &VehicleDriver::mountHeight);
    t.Field("suspensionTravel", &VehicleDriver::suspensionTravel);
    t.Field("halfTrack", &VehicleDriver::halfTrack);
    t.Field("halfWheelbase", &VehicleDriver::halfWheelbase);
    t.Field("groundMask", &VehicleDriver::groundMask);
    t.Field("hardImpactSpeed", &VehicleDriver::hardImpactSpeed);
    t.Field("damagePerSpeed", &VehicleDriver::damagePerSpeed);
    t.Field("onHardImpact", &VehicleDriver::onHardImpact);
    t.Field("speedParameter", &VehicleDriver::speedParameter);
    t.Field("steerParameter", &VehicleDriver::steerParameter);
    t.Field("fastParameter", &VehicleDriver::fastParameter);
}

namespace {

float Yaw(const Vector3& f) {
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

void VehicleDriver::Awake() {
    m_body = GetComponent<Rigidbody>();
    m_collider = GetComponent<Collider>();
    m_animator = GetComponent<Animator>();
    if (!m_body) Log::Warning("VehicleDriver on '", gameObject()->name, "': no Rigidbody to drive");
}

// Whenever the vehicle comes into play (level start, a form switch that placed it) it starts at
// rest along its current heading.
void VehicleDriver::OnEnable() {
    m_yaw = Yaw(transform()->forward());
    m_forwardSpeed = 0;
    m_placed = false;
    if (Rigidbody* rb = m_body.get()) {
        rb->SetFreezeRotation(true);
        rb->SetVelocity(Vector3(0));
        rb->SetAngularVelocity(Vector3(0));
    }
}

void VehicleDriver::FixedUpdate() {
    Rigidbody* rb = m_body.get();
    if (!rb || rb->isKinematic()) return;
    const float dt = Time::fixedDeltaTime();
    Transform* tr = transform();
    // A rotation written by code since the last step (a start pose, a hand-over) sets the
    // heading; the body itself never turns (its rotation is frozen).
    if (!m_placed || math::Angle(tr->rotation(), m_lastRotation) > 0.5f) {
        const Vector3 f0 = tr->forward();
        if (std::fabs(f0.y) < 0.9f) m_yaw = Yaw(f0);
    }

    // The four suspension rays, from mounts level with the heading (not the tilted body), so a
    // steep edge cannot point them sideways.
    const Quaternion level = math::Euler(0, m_yaw, 0);
    const Vector3 pos = tr->position();
    const Vector3 upAxis = tr->up();
    PhysicsWorld& physics = PhysicsWorld::Of(World::Current());
    const float reach = mountHeight + suspensionTravel;
    Vector3 contact[4];
    m_grounded = 0;
    Vector3 normalSum(0);
    const float sx[4] = {-1, 1, -1, 1}, sz[4] = {1, 1, -1, -1};  // FL, FR, BL, BR
    for (int i = 0; i < 4; ++i) {
        const Vector3 mount =
            pos + tr->rotation() * Vector3(sx[i] * halfTrack, 0, sz[i] * halfWheelbase) +
            upAxis * mountHeight;
        RaycastHit hit;
        if (physics.Raycast(mount, Vector3(0, -1, 0), hit, reach, groundMask,
                            QueryTriggerInteraction::Ignore, m_collider.get())) {
            contact[i] = hit.point;
            normalSum += hit.normal;
            ++m_grounded;
        } else {
            contact[i] = mount - Vector3(0, reach, 0);  // a wheel hanging at full droop
        }
    }

    Vector3 v = rb->velocity();
    const float throttle =
        throttleAxis.empty() ? 0 : std::clamp(Input::GetAxis(throttleAxis), -1.f, 1.f);
    const float steer = steerAxis.empty() ? 0 : std::clamp(Input::GetAxis(steerAxis), -1.f, 1.f);
    const bool handbrake = !handbrakeButton.empty() && Input::GetButton(handbrakeButton);

    if (m_grounded == 0) {
        // Airborne: gravity and the contacts have it; only the heading is kept.
        m_forwardSpeed = glm::dot(v, tr->forward());
        return;
    }
    // The ground's plane through the wheels' contacts (from the axles' midpoints).
    const Vector3 front = (contact[0] + contact[1]) * 0.5f, back = (contact[2] + contact[3]) * 0.5f;
    const Vector3 left = (contact[0] + contact[2]) * 0.5f, right = (contact[1] + contact[3]) * 0.5f;
    Vector3 n = glm::cross(front - back, right - left);
    if (glm::length(n) < 1e-4f || n.y < 0.3f) n = Vector3(0, 1, 0);
    n = glm::normalize(n);
    const Vector3 groundCentre = (front + back) * 0.5f;

    // Heading: the steering turns it in proportion to speed (reversing turns the other way).
    const float vf0 = glm::dot(v, level * Vector3(0, 0, 1));
    const float speedFactor = std::clamp(std::fabs(vf0) / std::max(fullSteerSpeed, 0.1f), 0.f, 1.f);
    m_yaw += steer * steerRate * speedFactor * (vf0 < 0 ? -1.f : 1.f) * dt;
    if (m_yaw > 180) m_yaw -= 360;
    if (m_yaw < -180) m_yaw += 360;
    const Vector3 flatFwd = math::Euler(0, m_yaw, 0) * Vector3(0, 0, 1);
    const Vector3 fwd = glm::normalize(flatFwd - n * glm::dot(flatFwd, n));
    const Vector3 side = glm::cross(n, fwd);  // right, in this left-handed frame
    // The body eases to the ground's plane, so a ramp's edge tips it over a few steps.
    const Quaternion target = math::LookRotation(fwd, n);
    m_lastRotation = math::Slerp(tr->rotation(), target, std::min(1.f, 12 * dt));
    m_placed = true;
    tr->SetRotation(m_lastRotation);

    float vf = glm::dot(v, fwd), vs = glm::dot(v, side);
    if (throttle > 0.05f) {
        if (vf < -0.3f)
            vf = std::min(0.f, vf + brakeDeceleration * throttle * dt);
        else if (vf < maxSpeed * throttle)
            vf = std::min(maxSpeed * throttle, vf + acceleration * throttle * dt);
        else
            vf = std::max(maxSpeed * throttle, vf - coastDeceleration * dt);
    } else if (throttle < -0.05f) {
        const float amount = -throttle;
        if (vf > 0.3f)
            vf = std::max(0.f, vf - brakeDeceleration * amount * dt);
        else if (vf > -maxReverseSpeed * amount)
            vf = std::max(-maxReverseSpeed * amount, vf - acceleration * 0.6f * amount * dt);
    } else {
        vf = math::MoveTowards(vf, 0, coastDeceleration * dt);
    }
    if (handbrake) vf = math::MoveTowards(vf, 0, brakeDeceleration * 0.5f * dt);
    vs *= std::exp(-(handbrake ? handbrakeGrip : grip) * dt);

    // The suspension: the origin is held on the ground's plane, rising with it at once and
    // settling onto it within a few steps.
    const float height = glm::dot(pos - groundCentre, n);
    const float vn = std::clamp(-height / 0.08f, -6.f, 8.f);
    // Gravity along the slope stays: a ramp slows the climb.
    const Vector3 g = Physics::gravity();
    const Vector3 slopePull = (g - n * glm::dot(g, n)) * dt;
    rb->SetVelocity(fwd * vf + side * vs + n * vn + slopePull - g * dt);
    m_forwardSpeed = vf;
}

void VehicleDriver::Update() {
    Animator* a = m_animator.get();
    if (!a) return;
    const float top = std::max(maxSpeed, 0.1f);
    if (!speedParameter.empty())
        a->SetFloat(speedParameter, std::clamp(m_forwardSpeed / top, -1.f, 1.f));
    if (!steerParameter.empty())
        a->SetFloat(steerParameter, steerAxis.empty() ? 0 : Input::GetAxis(steerAxis));
    if (!fastParameter.empty()) a->SetBool(fastParameter, std::fabs(m_forwardSpeed) > top * 0.5f);
}

void VehicleDriver::OnCollisionEnter(const Collision& c) {
    // Only the closing speed along the contact counts: scraping along a wall is not a crash.
    float closing = glm::length(c.relativeVelocity);
    if (!c.contacts.empty())
        closing = std::fabs(glm::dot(c.relativeVelocity, c.contacts[0].normal));
    if (closing < hardImpactSpeed) return;
    const int damage = std::max(1, int((closing - hardImpactSpeed) * damagePerSpeed + 0.5f));
    onHardImpact.Invoke(damage);
}

}  // namespace tf
