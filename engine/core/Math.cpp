/*
 * Builds and takes apart rotations and steps or blends values, with angles in degrees at the
 * interface and radians only around the trigonometric calls. EulerAngles undoes the product that
 * Euler builds, so the two must keep the same axis order. Slerp, Lerp and LerpAngle clamp t to
 * 0..1, while MoveTowards returns the target itself once it is within reach.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace tf::math {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quaternion Euler(const Vector3& d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

// fmod keeps the sign, so -90 becomes 270. Values within 1e-4 of 360 become 0, which also catches
// a tiny negative that rounds up to 360.
static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0;
    return r;
}

Vector3 EulerAngles(const Quaternion& qIn) {
    const Quaternion q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    // R = Ry * Rx * Rz. Row 1, column 2 holds -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        // cos(x) is positive here and cancels in both atan2 calls. A different triple for the same
        // rotation may come back: (100, 0, 0) returns as (80, 180, 180).
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold Z into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        // At this pole Y and Z turn about the same line, so one angle carries both: (90, 30, 10)
        // returns as about (90, 20, 0).
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return Quaternion(1, 0, 0, 0);
    Vector3 z = glm::normalize(forward);
    Vector3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) {
        // forward parallel to up: pick any right vector.
        x = glm::cross(std::fabs(z.y) < 0.99f ? kUp : kRight, z);
    }
    x = glm::normalize(x);
    Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence fabs. Below about 0.16 degrees the result is 0, which
    // makes RotateTowards return `to`.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
    float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (den < 1e-15f) return 0;
    float c = std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 0) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len < 1e-9f) return target;
    return current + d / len * maxDistance;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

float DeltaAngle(float current, float target) {
    // The difference ends up within 360 either way, so one correction is enough: 350 to 10 gives
    // -340, then 20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: 350 to 10 at 0.5 gives 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the values: 0.001 at 1000, but no less than 1e-6 near zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

}  // namespace tf::math
