#include "game/autoplay/CombatStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::autoplay {

namespace {

float Flat(const tf::Vector3& a, const tf::Vector3& b) {
    return glm::length(tf::Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

bool CombatStyle::IsEnemyBlip(const Blip& b) {
    return b.color.r > 0.7f && b.color.g < 0.4f && b.color.b < 0.4f;
}

const SeenFoe* CombatStyle::CraftInView(const Sight& sight) const {
    for (const SeenFoe& f : sight.foes)  // nearest first
        if (tactics.Flying(f) && f.distance <= craftRange) return &f;
    return nullptr;
}

bool CombatStyle::MarkOverhead(const Sight& sight) const {
    if (!sight.foes.empty()) return false;
    for (const Blip& b : sight.blips)
        if (IsEnemyBlip(b) && !b.onEdge && Flat(b.position, sight.self) < overhead) return true;
    return false;
}

std::optional<tf::Vector3> CombatStyle::RememberHealth(const Sight& sight) {
    for (const SeenPickup& p : sight.pickups) {
        if (p.kind != PickupKind::Heal) continue;
        bool known = false;
        for (const tf::Vector3& h : m_healthSeen) known = known || Flat(h, p.position) < 2;
        if (!known) m_healthSeen.push_back(p.position);
    }
    std::optional<tf::Vector3> nearest;
    for (const tf::Vector3& h : m_healthSeen)
        if (!nearest || Flat(h, sight.self) < Flat(*nearest, sight.self)) nearest = h;
    return nearest;
}

bool CombatStyle::HitFromNowhere(const Sight& sight) const {
    return sight.health && m_lastHealth && *sight.health < *m_lastHealth - 1e-4f &&
           sight.foes.empty();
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
    } else if (HitFromNowhere(sight) ||
               (m_craftHeight > 0 && sight.time >= m_nextLookUp && MarkOverhead(sight))) {
        // A look from the air; when it shows nothing, the mark is sought on the street for a
        // while before the next.
        if (sight.time >= m_aloftUntil) m_nextLookUp = sight.time + stayAloft + lookUpPause;
        m_aloftUntil = std::max(m_aloftUntil, sight.time + stayAloft);
    }
    if (sight.health) m_lastHealth = sight.health;
    if (sight.time < m_aloftUntil) {
        in.takeOff = true;
        in.altitude = m_craftHeight > 0 ? m_craftHeight : lookUpHeight;
    }
    // Low on health: to a health pickup in view, else to one seen before (they come back after
    // a while), else away from the foes close by.
    const std::optional<tf::Vector3> healthSeen = RememberHealth(sight);
    const Stance stance = tactics.ChooseStance(sight);
    const bool low = sight.health && *sight.health < tactics.limits.lowHealth;
    if (stance == Stance::Heal || (low && healthSeen)) {
        in.takeOff = false;  // the pickup lies on the street
        in.goTo = stance == Stance::Heal ? tactics.HealthInView(sight)->position : *healthSeen;
        return in;
    }
    if (stance == Stance::Retreat) {
        in.goTo = CombatTactics::AwayFrom(sight, retreatStep);
        return in;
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
    if (holdGround) return HoldGround(sight, in);
    // Nothing to shoot: make for a mark, and an enemy seen farther off before that.
    in.goTo = MarkToFollow(sight);
    if (!in.goTo && !sight.foes.empty()) in.goTo = sight.foes.front().position;
    // At the mark with nothing in view: turn to the mark, then look round for it. A foe close
    // behind stands between the form and its camera; it shows as the form turns, and turning to
    // it swings the camera past it again: turning always to the mark's side ends that.
    if (in.goTo && sight.foes.empty() && Flat(*in.goTo, sight.self) < searchRadius) {
        const tf::Vector3 to = *in.goTo - sight.self;
        const float bearing = glm::degrees(std::atan2(to.x, to.z));
        if (std::abs(std::remainder(bearing - sight.heading, 360.0f)) > facingMark) {
            in.face = *in.goTo;
        } else {
            const float h = glm::radians(sight.heading + 90);
            in.face = sight.self + tf::Vector3(std::sin(h), 0, std::cos(h)) * 10.0f;
        }
    }
    return in;
}

Intent CombatStyle::HoldGround(const Sight& sight, Intent in) {
    if (!m_home) m_home = sight.self;
    if (Flat(*m_home, sight.self) > homeReach) {
        in.goTo = *m_home;
        return in;
    }
    // At home: face the nearest mark, so that what comes is in view when it arrives.
    in.face = MarkToFollow(sight);
    if (!in.face && !sight.foes.empty()) in.face = sight.foes.front().position;
    return in;
}

std::optional<tf::Vector3> CombatStyle::MarkToFollow(const Sight& sight) {
    std::optional<tf::Vector3> pick;
    float best = std::numeric_limits<float>::max();
    for (const Blip& b : sight.blips) {
        if (!IsEnemyBlip(b)) continue;
        float cost = Flat(b.position, sight.self) + (b.onEdge ? 1000.0f : 0.0f);
        // The mark followed so far has moved a little since: the nearest to where it was.
        if (m_mark && Flat(b.position, *m_mark) < 12) cost -= markLoyalty;
        if (cost < best) {
            best = cost;
            pick = b.position;
        }
    }
    m_mark = pick;
    return pick;
}

}  // namespace game::autoplay
