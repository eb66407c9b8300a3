// View frustum planes extracted from a view-projection matrix, for culling boxes.
#pragma once

#include <array>

#include "engine/render/Bounds.h"

namespace tf {

class Frustum {
public:
    Frustum() = default;
    // Planes of clip space (x, y in -w..w, z in -w..w) pulled back by `viewProjection`.
    explicit Frustum(const Matrix4& viewProjection);
    // False only when the box lies wholly outside one plane (conservative).
    bool Intersects(const Bounds& b) const;
    bool Contains(const Vector3& p) const;

private:
    std::array<Vector4, 6> m_planes{};  // xyz normal pointing inside, w distance
};

}  // namespace tf
