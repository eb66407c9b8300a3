#include "game/autoplay/CombatStyle.h"

#include <limits>

namespace game::autoplay {

bool CombatStyle::IsEnemyBlip(const Blip& b) {
    return b.color.r > 0.7f && b.color.g < 0.4f && b.color.b < 0.4f;
}

const SeenFoe* CombatStyle::CraftInView(const Sight& sight) const {
    for (const SeenFoe& f : sight.foes)  // nearest first
        if (tactics.Flying(f) && f.distance <= craftRange) return &f;
    return nullptr;
}

Intent CombatStyle::Decide(const Sight& sight) {
    Intent in;
    in.form = Form::Robot;
    if (!sight.hasSelf) return in;
    // Whatever else it does, the form shoots what the crosshair sits on: the shot seeks it.
    if (const SeenFoe* aimed = tactics.FoeUnderCrosshair(sight)) {
        in.fire = in.onTarget = true;
        in.power = tactics.ChoosePower(sight.readyAttacks, *aimed);
    }
    const SeenFoe* craft = CraftInView(sight);
    if (craft) {
        m_aloftUntil = sight.time + stayAloft;
        m_craftHeight = craft->position.y;
    }
    const bool aloft = sight.time < m_aloftUntil;
    if (aloft) {
        in.takeOff = true;
        in.altitude = m_craftHeight;
    }
    switch (tactics.ChooseStance(sight)) {
        case Stance::Heal:
            in.takeOff = false;  // the pickup lies on the street
            in.goTo = tactics.HealthInView(sight)->position;
            return in;
        case Stance::Retreat:
            in.goTo = CombatTactics::AwayFrom(sight, retreatStep);
            return in;
        case Stance::Fight:
            break;
    }
    if (craft) {
        in.face = craft->position;
        in.fire = true;
        in.goTo = craft->position;
        return in;
    }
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
