#include "engine/kits/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void ChaseCamera::Reflect(TypeInfo& t) {
    t.Field("target", &ChaseCamera::target);
    t.Field("distance", &ChaseCamera::distance);
    t.Field("height", &ChaseCamera::height);
    t.Field("lookOffset", &ChaseCamera::lookOffset);
    t.Field("followRate", &ChaseCamera::followRate);
    t.Field("collisionRadius", &ChaseCamera::collisionRadius);
    t.Field("collisionMask", &ChaseCamera::collisionMask);
}

namespace {

bool HeadingOf(const Transform* t, float& yaw) {
    const Vector3 f = t->forward();
    if (f.x * f.x + f.z * f.z < 1e-6f) return false;
    yaw = glm::degrees(std::atan2(f.x, f.z));
    return true;
}

}  // namespace

void ChaseCamera::OnEnable() {
    if (Transform* t = target.get()) HeadingOf(t, m_yaw);
    Place();
}

void ChaseCamera::LateUpdate() {
    Transform* t = target.get();
    if (!t || Time::timeScale() <= 0) return;
    float yaw = m_yaw;
    if (HeadingOf(t, yaw)) {
        const float k = 1 - std::exp(-followRate * Time::deltaTime());
        m_yaw += math::DeltaAngle(m_yaw, yaw) * k;
    }
    Place();
}

void ChaseCamera::Place() {
    Transform* t = target.get();
    if (!t) return;
    const Vector3 look = t->position() + lookOffset;
    const Vector3 behind = math::Euler(0, m_yaw, 0) * Vector3(0, 0, -distance);
    const Vector3 wanted = t->position() + behind + Vector3(0, height, 0);
    Vector3 dir = wanted - look;
    const float full = glm::length(dir);
    if (full < 1e-4f) return;
    dir /= full;
    // The nearest scenery between the looked-at point and the camera; the target's own
    // colliders (anything in its hierarchy) never block: they are left out of the one cast.
    float dist = full;
    RaycastHit hit;
    // The cast stops a radius short of what it hit: the camera stays on this side of it.
    if (Physics::SphereCast(look, collisionRadius, dir, hit, full, collisionMask,
                            QueryTriggerInteraction::Ignore, nullptr, t))
        dist = hit.distance;
    m_currentDistance = dist;
    const Vector3 at = look + dir * dist;
    transform()->SetPositionAndRotation(at, math::LookRotation(look - at, Vector3(0, 1, 0)));
}

}  // namespace tf
