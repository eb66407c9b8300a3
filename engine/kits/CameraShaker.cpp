/*
 * Shakes a camera by adding small position and rotation offsets in LateUpdate. Enabling marks a
 * shake as pending; Update begins it on a later frame, LateUpdate then computes the offsets from
 * noise, curve and distance, and Apply swaps the previous offsets for the new ones. The applied
 * offsets are remembered so that StopShake can take them out again, which it does on disable,
 * restart, expiry or when another shaker takes over through the shared running reference.
 */
#include "engine/kits/CameraShaker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void CameraShaker::Reflect(TypeInfo& t) {
    t.Field("cameraTransform", &CameraShaker::cameraTransform);
    t.Field("duration", &CameraShaker::duration);
    t.Field("speed", &CameraShaker::speed);
    t.Field("magnitude", &CameraShaker::magnitude);
    t.Field("distanceFalloff", &CameraShaker::distanceFalloff);
    t.Field("rotationDamping", &CameraShaker::rotationDamping);
    t.Field("intensity", &CameraShaker::intensity);
    t.Field("seed", &CameraShaker::seed);
    t.Method("Restart", &CameraShaker::Restart);
    t.Method("StopShake", &CameraShaker::StopShake);
}

// --- enabling and every frame ----------------------------------------------------------------

void CameraShaker::OnEnable() {
    // The shake starts on the frame after the one that enabled it.
    m_pending = true;
    m_pendingFrame = Time::frameCount();
}

void CameraShaker::OnDisable() {
    m_pending = false;
    StopShake();
}

void CameraShaker::Update() {
    if (m_pending && Time::frameCount() > m_pendingFrame) {
        m_pending = false;
        Begin();
    }
}

void CameraShaker::LateUpdate() {
    if (!m_shaking) return;
    if (!m_camera) {  // the camera went away during the shake
        StopShake();
        return;
    }
    m_elapsed += Time::deltaTime();
    if (duration <= 0 || m_elapsed >= duration) {
        StopShake();
        return;
    }
    // The camera's position without the current offset, so the shake does not feed back into its
    // own direction and distance.
    const Vector3 rest = m_camera->position() - m_appliedPosition;
    const float strength = magnitude * IntensityAt(m_elapsed / duration) * DistanceFactor(rest);
    Vector3 line = transform()->position() - rest;
    const float length = glm::length(line);
    line = length > 1e-4f ? line / length : m_camera->forward();
    const float x = m_elapsed * speed;
    const Vector3 jolt = line * (kJoltUnits * strength * Noise(0, x));
    const float damping = std::max(rotationDamping, 0.01f);
    const float slow = x / damping;
    // With a damping of 2 and a strength of 1, the x and y jitter stays within 2.5 degrees and z
    // within half that, while the noise runs at half speed.
    const float degrees = kJitterDegrees * strength / damping;
    const Vector3 jitter(Noise(1, slow) * degrees, Noise(2, slow) * degrees,
                         Noise(3, slow) * degrees * 0.5f);
    Apply(jolt, math::Euler(jitter));
}

// --- operations ------------------------------------------------------------------------------

void CameraShaker::Restart() {
    m_pending = false;
    StopShake();
    Begin();
}

void CameraShaker::Begin() {
    if (!isActiveAndEnabled()) return;
    // The other shaker takes its offsets out before this one starts, as both may be moving the
    // same camera.
    if (CameraShaker* other = s_running.get(); other && other != this) other->StopShake();
    m_camera = cameraTransform;
    if (!m_camera)
        if (Camera* main = Camera::main()) m_camera = main->transform();
    if (!m_camera) {
        Log::Warning("CameraShaker on '", gameObject()->name, "': no camera to shake");
        return;
    }
    m_shaking = true;
    m_elapsed = 0;
    // The seed fills the high half and the shake count the low half, so repeated shakes of one
    // component get different noise seeds yet replay the same in the next run.
    m_shakeSeed = (uint64_t(uint32_t(seed)) << 32) ^ m_shakes++;
    m_appliedPosition = Vector3(0);
    m_appliedRotation = glm::identity<Quaternion>();
    s_running = this;
}

void CameraShaker::StopShake() {
    if (m_shaking && m_camera) Apply(Vector3(0), glm::identity<Quaternion>());
    m_shaking = false;
    m_appliedPosition = Vector3(0);
    m_appliedRotation = glm::identity<Quaternion>();
    m_camera = nullptr;
    if (s_running.get() == this) s_running = nullptr;
}

void CameraShaker::Apply(const Vector3& position, const Quaternion& rotation) {
    Transform* cam = m_camera.get();
    cam->SetPosition(cam->position() - m_appliedPosition + position);
    // The old jitter was multiplied on the right, so its inverse has to come first on that side
    // before the new one. The caller must have checked that the camera exists.
    cam->SetLocalRotation(cam->localRotation() * glm::inverse(m_appliedRotation) * rotation);
    m_appliedPosition = position;
    m_appliedRotation = rotation;
}

// --- shape of the shake ----------------------------------------------------------------------

float CameraShaker::IntensityAt(float u) const {
    if (intensity.empty()) return 1;
    u = std::clamp(u, 0.0f, 1.0f);
    if (u <= intensity.front().x) return intensity.front().y;
    for (size_t i = 1; i < intensity.size(); ++i) {
        const Vector2 a = intensity[i - 1], b = intensity[i];
        if (u > b.x) continue;
        const float span = b.x - a.x;
        const float s = span > 0 ? (u - a.x) / span : 1;
        // With the default keys, u = 0.25 gives s = 0.25, an eased share of 0.156 and a factor of
        // about 0.84.
        return a.y + (b.y - a.y) * s * s * (3 - 2 * s);  // eases in and out of every key
    }
    return intensity.back().y;
}

float CameraShaker::DistanceFactor(const Vector3& cameraPosition) const {
    if (distanceFalloff <= 0) return 0;
    const float d = glm::length(cameraPosition - transform()->position());
    return std::max(0.0f, 1 - d / distanceFalloff);
}

namespace {

uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

float CameraShaker::Noise(uint32_t channel, float x) const {
    // Value noise: a random value in -1..1 at every whole x, eased in between.
    auto knot = [&](int64_t i) {
        const uint64_t h = Mix(m_shakeSeed ^ Mix((uint64_t(channel) << 40) ^ uint64_t(i)));
        // The top 24 bits give 0 to just under 2 after the division, so the result lies from -1 to
        // just under 1.
        return float(h >> 40) / float(1 << 23) - 1.0f;
    };
    const float f = std::floor(x);
    const float s = x - f;
    const float a = knot(int64_t(f)), b = knot(int64_t(f) + 1);
    return a + (b - a) * s * s * (3 - 2 * s);
}

}  // namespace tf
