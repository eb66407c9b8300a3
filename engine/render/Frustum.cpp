/*
 * Takes six inward-facing planes from a matrix and tests boxes and points against them, stopping
 * at the first plane that rejects.
 */
#include "engine/render/Frustum.h"

namespace tf {

Frustum::Frustum(const Matrix4& m) {
    Vector4 row[4];
    // glm stores columns first, so this gathers row i across the four columns.
    for (int i = 0; i < 4; ++i) row[i] = Vector4(m[0][i], m[1][i], m[2][i], m[3][i]);
    m_planes[0] = row[3] + row[0];
    m_planes[1] = row[3] - row[0];
    m_planes[2] = row[3] + row[1];
    m_planes[3] = row[3] - row[1];
    m_planes[4] = row[3] + row[2];
    m_planes[5] = row[3] - row[2];
    for (Vector4& p : m_planes) {
        float len = glm::length(Vector3(p));
        if (len > 0) p /= len;
    }
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const Vector4& p : m_planes) {
        Vector3 n(p);
        // The box's reach along the normal: extents (1, 2, 3) with normal (0, 1, 0) give 2.
        float r =
            b.extents.x * std::abs(n.x) + b.extents.y * std::abs(n.y) + b.extents.z * std::abs(n.z);
        if (glm::dot(n, b.center) + p.w < -r) return false;
    }
    return true;
}

bool Frustum::Contains(const Vector3& q) const {
    for (const Vector4& p : m_planes)
        if (glm::dot(Vector3(p), q) + p.w < 0) return false;
    return true;
}

}  // namespace tf
