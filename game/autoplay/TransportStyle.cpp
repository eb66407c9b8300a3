#include "game/autoplay/TransportStyle.h"

#include <cmath>
#include <limits>

namespace game::autoplay {

namespace {

tf::Vector3 Toward(const tf::Vector3& from, float degrees, float distance) {
    const float r = glm::radians(degrees);
    return from + tf::Vector3(std::sin(r), 0, std::cos(r)) * distance;
}

float FlatDistance(const tf::Vector3& a, const tf::Vector3& b) {
    return glm::length(tf::Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

std::optional<tf::Vector3> TransportStyle::Checkpoint(const Sight& s) {
    if (!s.hasSelf || !s.pointer) return std::nullopt;
    const PointerSight& p = *s.pointer;
    // The pointer leads to the nearest open checkpoint; the minimap shows every open one by its
    // icon. The icon whose distance agrees best with the pointer's is that one.
    const Blip* best = nullptr;
    float bestMiss = std::numeric_limits<float>::max();
    for (const Blip& b : s.blips) {
        if (b.icon.empty()) continue;
        const float d = FlatDistance(b.position, s.self);
        const float miss = b.onEdge ? std::max(0.0f, d - p.distance) : std::abs(d - p.distance);
        if (miss < bestMiss) {
            bestMiss = miss;
            best = &b;
        }
    }
    if (best && bestMiss < 10) {
        if (!best->onEdge) return best->position;
        const tf::Vector3 d = best->position - s.self;
        const float bearing = glm::degrees(std::atan2(d.x, d.z));
        return Toward(s.self, bearing, p.distance);
    }
    // No icon to go by: the strip's bearing, when it is not held at an end.
    if (p.side == 0) return Toward(s.self, s.heading + p.bearing, p.distance);
    return std::nullopt;
}

Intent TransportStyle::Decide(const Sight& s) {
    Intent in;
    in.form = Form::Vehicle;
    if (!s.hasSelf) return in;
    if (s.Shows(parkingPanel)) {
        in.park = true;
        return in;
    }
    if (const auto c = Checkpoint(s))
        m_last = c;
    else if (!s.pointer)
        m_last.reset();  // nowhere to drive
    in.goTo = m_last;
    return in;
}

}  // namespace game::autoplay
