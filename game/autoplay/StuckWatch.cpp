/*
 * Restarts its clock whenever the form gets minProgress away from an anchor point, and hands out
 * one fixed detour point once the clock outruns patience.
 */
#include "game/autoplay/StuckWatch.h"

#include <cmath>

namespace game::autoplay {

std::optional<tf::Vector3> StuckWatch::Update(double now, const tf::Vector3& at, float heading,
                                              bool walking) {
    if (now < m_detourUntil) return m_detour;
    const tf::Vector2 flat(at.x, at.z);
    if (!walking || !m_anchor ||
        glm::length(flat - tf::Vector2(m_anchor->x, m_anchor->z)) >= minProgress) {
        m_anchor = at;
        m_since = now;
        return std::nullopt;
    }
    if (now - m_since < patience) return std::nullopt;
    // Stuck: off to one side (the other side next time), then on again.
    const float a = glm::radians(heading + detourAngle * float(m_side));
    // At heading 0 with side 1, this lands about 4.8 along x and 1.3 along z.
    m_detour = at + tf::Vector3(std::sin(a), 0, std::cos(a)) * detourLength;
    m_side = -m_side;
    m_detourUntil = now + detourTime;
    // Without an anchor, the first call after the detour starts a new watch.
    m_anchor.reset();
    return m_detour;
}

}  // namespace game::autoplay
