/*
 * Derives the whole pose from `angle`: LateUpdate advances it, and Place, which Start also calls
 * for the first frame, turns it into a position and a view.
 */
#include "engine/kits/OrbitingCamera.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void OrbitingCamera::Reflect(TypeInfo& t) {
    t.Field("center", &OrbitingCamera::center);
    t.Field("radius", &OrbitingCamera::radius);
    t.Field("height", &OrbitingCamera::height);
    t.Field("speed", &OrbitingCamera::speed);
    t.Field("angle", &OrbitingCamera::angle);
}

void OrbitingCamera::Start() {
    Place();
}

void OrbitingCamera::LateUpdate() {
    // Wrapping keeps the float small and precise: 358 plus 6 becomes 4. Negative angles keep their
    // sign, which sine and cosine accept.
    angle = std::fmod(angle + speed * Time::deltaTime(), 360.0f);
    Place();
}

void OrbitingCamera::Place() {
    const float a = angle * math::kDeg2Rad;
    transform()->SetPosition(center + Vector3(std::sin(a) * radius, height, std::cos(a) * radius));
    // Straight above the centre LookAt has no horizontal heading to keep; leave it be.
    if (radius > 1e-4f) transform()->LookAt(center);
}

}  // namespace tf
