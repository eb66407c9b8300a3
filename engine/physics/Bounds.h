// An axis-aligned box in world space, as colliders report their extent.
#pragma once

#include "engine/core/Math.h"

namespace tf {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size

    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) {
        return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y &&
               p.z <= hi.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 d = glm::abs(center - o.center), e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    void Encapsulate(const Vector3& p) {
        *this = FromMinMax(glm::min(min(), p), glm::max(max(), p));
    }
};

}  // namespace tf
