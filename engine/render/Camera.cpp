/*
 * Converts points between world, viewport and screen space for a perspective camera and picks the
 * main camera. Cameras enter a shared registry in OnEnable and leave it in OnDisable, and main()
 * searches that registry. The way to the screen runs through the view and projection matrices,
 * while the way back works straight from the field of view and the camera's pose.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace tf {

Camera* Camera::main() {
    // The strict comparison below keeps the camera met first when depths are equal.
    Camera* best = nullptr;
    for (Camera* c : s_registry.items())
        if (c->gameObject()->CompareTag("MainCamera") && (!best || c->depth > best->depth))
            best = c;
    return best;
}

float Camera::effectiveAspect() const {
    return aspect > 0 ? aspect : Screen::aspect();
}

Matrix4 Camera::worldToCameraMatrix() const {
    // Scale on the camera's object must not squash the view.
    Matrix4 pose = glm::translate(Matrix4(1.0f), transform()->position()) *
                   glm::mat4_cast(transform()->rotation());
    return glm::inverse(pose);
}

Matrix4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, effectiveAspect(), nearClipPlane,
                                 farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    // Here w equals the view depth, so a point in the camera's own plane would divide by zero.
    float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, 0.5f - clip.y / w * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * float(Screen::width()), v.y * float(Screen::height()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    float nx = s.x / float(Screen::width()) * 2 - 1, ny = 1 - s.y / float(Screen::height()) * 2;
    float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    // At distance z the half height is z * tanHalf: 60 degrees and z = 10 give about 5.77.
    Vector3 view(nx * tanHalf * effectiveAspect() * s.z, ny * tanHalf * s.z, s.z);
    return transform()->position() + transform()->rotation() * view;
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
    Vector3 nearPoint = ScreenToWorldPoint(Vector3(s, nearClipPlane));
    Vector3 farPoint = ScreenToWorldPoint(Vector3(s, nearClipPlane + 1));
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

void Camera::OnEnable() {
    s_registry.Add(this, m_slot);
}
void Camera::OnDisable() {
    s_registry.Remove(m_slot);
}

}  // namespace tf
