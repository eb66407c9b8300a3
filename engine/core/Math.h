// Vector, quaternion and colour types of the runtime, with the conventions of its API:
// left-handed, Y up, Z forward, angles in degrees, Euler order Z, then X, then Y.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tf {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

inline const Vector3 kForward{0, 0, 1};
inline const Vector3 kUp{0, 1, 0};
inline const Vector3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees, applied Z first, then X, then Y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}
// Euler angles in degrees, each in [0, 360), such that Euler(result) == q.
Vector3 EulerAngles(const Quaternion& q);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// Angle in degrees between two vectors (0..180).
float Angle(const Vector3& a, const Vector3& b);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);
float Clamp01(float v);
float Clamp(float v, float lo, float hi);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
bool Approximately(float a, float b);

}  // namespace math
}  // namespace tf
