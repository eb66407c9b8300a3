/*
 * Converts between world positions and map space by subtracting the centre, dividing by the radius
 * and, in heading-up mode, turning by the target's heading. FromMap undoes these steps in reverse
 * order, so a change to one direction needs its mirror in the other.
 */
#include "engine/kits/Minimap.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void Minimap::Reflect(TypeInfo& t) {
    t.Field("target", &Minimap::target);
    t.Field("radius", &Minimap::radius);
    t.Field("rotateWithTarget", &Minimap::rotateWithTarget);
}

Vector3 Minimap::centre() const {
    if (Transform* t = target.get()) return t->position();
    return transform()->position();
}

float Minimap::heading() const {
    Transform* t = target.get();
    if (!t) return 0;
    const Vector3 f = t->forward();
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0;  // looking straight up or down
    // With x as the first argument, zero is +Z and angles grow towards +X: forward (1, 0, 0) gives
    // 90.
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}

namespace {

// Turns a map-space vector by `degrees` counter-clockwise.
Vector2 Turn(const Vector2& v, float degrees) {
    const float a = degrees * math::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

Vector2 Minimap::ToMap(const Vector3& world) const {
    const Vector3 d = world - centre();
    // The floor keeps a zero or negative radius from dividing by zero or mirroring the map. With
    // radius 120, a point 60 m along +X lands at (0.5, 0).
    const float range = radius > 1e-3f ? radius : 1e-3f;
    Vector2 m(d.x / range, d.z / range);
    // Heading-up: the target's forward (clockwise by its heading from north) comes to map-up.
    return rotateWithTarget ? Turn(m, heading()) : m;
}

Vector3 Minimap::FromMap(const Vector2& map) const {
    const Vector2 m = rotateWithTarget ? Turn(map, -heading()) : map;
    const float range = radius > 1e-3f ? radius : 1e-3f;
    return centre() + Vector3(m.x * range, 0, m.y * range);
}

std::vector<MinimapMarker*> Minimap::ShownMarkers() const {
    std::vector<MinimapMarker*> out;
    for (MinimapMarker* m : MinimapMarker::registered())
        if (m->shown()) out.push_back(m);
    return out;
}

}  // namespace tf
