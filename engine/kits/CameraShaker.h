// Camera shake of the effects layer. Enabling the component shakes its camera on the next frame;
// `Restart` begins the shake again from the start. Only one shaker animates at a time: starting
// one stops whichever other shake is running. A shake jolts the camera back and forth along the
// line from the camera to the shaker and jitters its rotation smoothly, both scaled by the
// intensity curve over the duration and by the distance factor
// max(0, 1 - distance / distanceFalloff), and it ends after `duration`.
//
// The offsets are applied as changes from what was applied the frame before, so a camera that
// something else moves keeps that movement, and a camera that nothing moves is back at its
// starting pose when the shake ends or stops. The noise is seeded per shake from `seed` and the
// count of shakes so far: the same scene and input give the same shake.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace tf {

class TypeInfo;

class CameraShaker : public Behaviour {
    TF_COMPONENT(CameraShaker)
public:
    Ref<Transform>
        cameraTransform;          // the camera shaken; empty: the main camera when a shake starts
    float duration = 2;           // seconds of game time
    float speed = 22;             // oscillations per second of the noise
    float magnitude = 1;          // overall strength
    float distanceFalloff = 100;  // no shake at this distance from the shaker or beyond
    float rotationDamping = 2;    // higher: slower and smaller rotation jitter
    // Strength over the shake: (normalised time 0..1, factor) keys in time order, eased between.
    std::vector<Vector2> intensity{{0, 1}, {1, 0}};
    int seed = 1;

    // The largest jolt (units) and rotation jitter (degrees) at magnitude 1, full intensity and
    // no distance.
    static constexpr float kJoltUnits = 0.3f;
    static constexpr float kJitterDegrees = 5.0f;

    static void Reflect(TypeInfo& t);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    // Stops the running shake of this component and starts a new one from the beginning.
    void Restart();
    // Ends this component's shake, putting back what it moved.
    void StopShake();

    bool shaking() const { return m_shaking; }
    float elapsed() const { return m_elapsed; }
    // The offsets in effect on the camera now (world position, local rotation).
    const Vector3& appliedPosition() const { return m_appliedPosition; }
    const Quaternion& appliedRotation() const { return m_appliedRotation; }
    // The shaker that animates now, or null.
    static CameraShaker* running() { return s_running.get(); }
    // The intensity curve's factor at normalised time `u` (clamped to 0..1).
    float IntensityAt(float u) const;
    // max(0, 1 - distance / distanceFalloff) for the camera's distance from this shaker.
    float DistanceFactor(const Vector3& cameraPosition) const;

private:
    void Begin();
    void Apply(const Vector3& position, const Quaternion& rotation);
    // Smooth noise in -1..1 along time `x` for noise channel `channel` of the current shake.
    float Noise(uint32_t channel, float x) const;

    static inline Ref<CameraShaker> s_running;
    Ref<Transform> m_camera;
    bool m_shaking = false;
    bool m_pending = false;
    long m_pendingFrame = 0;
    float m_elapsed = 0;
    uint32_t m_shakes = 0;
    uint64_t m_shakeSeed = 0;
    Vector3 m_appliedPosition{0};
    Quaternion m_appliedRotation{1, 0, 0, 0};
};

}  // namespace tf
