#include "engine/kits/OrbitCameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void OrbitCameraRig::Reflect(TypeInfo& t) {
    t.Field("target", &OrbitCameraRig::target);
    t.Field("x", &OrbitCameraRig::x);
    t.Field("y", &OrbitCameraRig::y);
    t.Field("TurnSpeed", &OrbitCameraRig::TurnSpeed);
    t.Field("xSpeed", &OrbitCameraRig::xSpeed);
    t.Field("ySpeed", &OrbitCameraRig::ySpeed);
    t.Field("yMinLimit", &OrbitCameraRig::yMinLimit);
    t.Field("yMaxLimit", &OrbitCameraRig::yMaxLimit);
    t.Field("distance", &OrbitCameraRig::distance);
    t.Field("minDistance", &OrbitCameraRig::minDistance);
    t.Field("pivotOffset", &OrbitCameraRig::pivotOffset);
    t.Field("collisionRadius", &OrbitCameraRig::collisionRadius);
    t.Field("collisionMask", &OrbitCameraRig::collisionMask);
    t.Field("turnAxis", &OrbitCameraRig::turnAxis);
    t.Field("lookAxisX", &OrbitCameraRig::lookAxisX);
    t.Field("lookAxisY", &OrbitCameraRig::lookAxisY);
    t.Field("rotateTarget", &OrbitCameraRig::rotateTarget);
}

void OrbitCameraRig::OnEnable() {
    Transform* t = target.get();
    if (!t) return;
    const Vector3 f = t->forward();
    if (f.x * f.x + f.z * f.z > 1e-8f) x = glm::degrees(std::atan2(f.x, f.z));
}

void OrbitCameraRig::Start() {
    m_currentDistance = distance;
    Place();
}

void OrbitCameraRig::LateUpdate() {
    // A paused game holds the rig. The turn axis is a held stick: it turns by TurnSpeed * 0.1
    // degrees per sixtieth of a second of frame time, so the hero turns as fast at any frame rate
    // (at 60 frames a second that is the same step every frame). The look axes are movements
    // made during the frame (a mouse's or a drag's), applied as they come.
    if (Time::timeScale() <= 0) return;
    constexpr float kSixtieth = 1.0f / 60.0f;
    const float sixtieths =
        std::min(Time::unscaledDeltaTime(), Time::kMaximumDeltaTime) / kSixtieth;
    if (!turnAxis.empty()) x += Input::GetAxis(turnAxis) * TurnSpeed * 0.1f * sixtieths;
    if (!lookAxisX.empty()) x += Input::GetAxis(lookAxisX) * xSpeed * 0.04f;
    if (!lookAxisY.empty()) y -= Input::GetAxis(lookAxisY) * ySpeed * 0.04f;
    Place();
}

void OrbitCameraRig::Place() {
    if (x > 360 || x < -360) x = std::fmod(x, 360.0f);
    y = std::clamp(y, yMinLimit, yMaxLimit);
    Transform* t = target.get();
    if (!t) return;
    if (rotateTarget) t->SetRotation(math::Euler(0, x, 0));
    const Quaternion rot = math::Euler(y, x, 0);
    const Vector3 pivot = t->position() + pivotOffset;
    const Vector3 back = rot * Vector3(0, 0, -1);
    float dist = std::max(distance, 0.0f);
    // Pull in front of the nearest scenery between pivot and camera. The target's own colliders
    // (anything in its hierarchy) never block: they are left out of the query, so the cast that
    // starts inside the target's capsule is one plain sweep.
    RaycastHit hit;
    if (dist > 0 && Physics::SphereCast(pivot, collisionRadius, back, hit, dist, collisionMask,
                                        QueryTriggerInteraction::Ignore, nullptr, t))
        dist = std::max(minDistance, hit.distance);
    m_currentDistance = dist;
    transform()->SetPositionAndRotation(pivot + back * dist, rot);
}

}  // namespace tf
