// Cameras: perspective projection, clear colour or sky gradient, draw order by depth. The main
// camera is the enabled camera tagged "MainCamera" with the highest depth (null if none).
// Screen points are pixels with the origin top-left and Y down; their z is the distance in
// front of the camera along its forward axis.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Registry.h"

namespace tf {

class TypeInfo;

enum class CameraClear { Sky, SolidColor, DepthOnly };

class Camera final : public Behaviour {
    TF_COMPONENT(Camera)
public:
    static void Reflect(TypeInfo& t);
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    Color skyTop{0.25f, 0.48f, 0.85f, 1};
    Color skyHorizon{0.72f, 0.80f, 0.88f, 1};
    Color skyGround{0.42f, 0.40f, 0.38f, 1};
    float depth = 0;             // higher draws later, on top
    uint32_t cullingMask = ~0u;  // layers drawn

    static Camera* main();
    static const std::vector<Camera*>& allCameras() { return s_registry.items(); }

    // Aspect of the screen unless set (> 0).
    float aspect = 0;
    float effectiveAspect() const;

    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // x, y in 0..1 from the top-left; z as for screen points.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // Screen point with z = distance in front of the camera to a world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane through the pixel.
    Ray ScreenPointToRay(const Vector2& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Registry<Camera> s_registry;
    int64_t m_slot = -1;
};

}  // namespace tf
