#include "game/autoplay/CombatStyle.h"

#include <limits>

namespace game::autoplay {

bool CombatStyle::IsEnemyBlip(const Blip& b) {
    return b.color.r > 0.7f && b.color.g < 0.4f && b.color.b < 0.4f;
}

Intent CombatStyle::Decide(const Sight& sight) {
    Intent in;
    in.form = Form::Robot;
    if (!sight.hasSelf) return in;
    if (!sight.foes.empty() && sight.foes.front().distance <= fireRange) {
        const SeenFoe& f = sight.foes.front();
        in.face = f.position;
        in.fire = true;
        if (f.distance > closeIn) in.goTo = f.position;
        return in;
    }
    // Nothing to shoot: make for the nearest mark, and an enemy seen farther off before that.
    float best = std::numeric_limits<float>::max();
    for (const Blip& b : sight.blips) {
        if (!IsEnemyBlip(b)) continue;
        const tf::Vector3 d = b.position - sight.self;
        const float dist = glm::length(tf::Vector2(d.x, d.z)) + (b.onEdge ? 1000.0f : 0.0f);
        if (dist < best) {
            best = dist;
            in.goTo = b.position;
        }
    }
    if (!in.goTo && !sight.foes.empty()) in.goTo = sight.foes.front().position;
    return in;
}

}  // namespace game::autoplay
