/*
 * Makes the fighting decisions from a single Sight, keeping no state between calls, so the same
 * look gives the same answer. The thresholds come from limits, and a foe counts as flying by its
 * height alone. The Heal stance is chosen through HealthInView, so a caller that gets Heal can ask
 * for the pickup of that same Sight and find one.
 */
#include "game/autoplay/CombatTactics.h"

#include <algorithm>
#include <cmath>

#include "game/autoplay/Hands.h"

namespace game::autoplay {

namespace {

bool Has(const std::vector<int>& keys, int key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

const SeenFoe* CombatTactics::FoeUnderCrosshair(const Sight& s) const {
    if (!s.crosshair) return nullptr;
    const SeenFoe* best = nullptr;
    // Starting from the reach makes it the cut-off too: a foe at exactly 70 pixels still counts.
    float bestDistance = limits.crosshairReach;
    for (const SeenFoe& f : s.foes) {
        const float d = glm::distance(f.screen, *s.crosshair);
        if (d <= bestDistance) {
            bestDistance = d;
            best = &f;
        }
    }
    return best;
}

std::optional<int> CombatTactics::ChoosePower(const std::vector<int>& ready,
                                              const SeenFoe& foe) const {
    using namespace attack_keys;
    const bool flying = Flying(foe);
    // The order settles overlapping ranges: with everything ready, a ground foe at 6.5 m gets the
    // blast, at 10 m the cluster and at 30 m the missile. The missile has no lower limit, so it
    // also fills in close by when the others are not ready.
    if (!flying && foe.distance <= limits.blastReach && Has(ready, kBlast)) return kBlast;
    if (!flying && foe.distance >= limits.clusterNear && foe.distance <= limits.clusterFar &&
        Has(ready, kCluster))
        return kCluster;
    if (foe.distance <= limits.missileRange && Has(ready, kMissile)) return kMissile;
    return std::nullopt;
}

const SeenPickup* CombatTactics::HealthInView(const Sight& s) const {
    for (const SeenPickup& p : s.pickups)  // nearest first
        if (p.kind == PickupKind::Heal && p.distance <= limits.healReach) return &p;
    return nullptr;
}

Stance CombatTactics::ChooseStance(const Sight& s) const {
    // An unknown health counts as fit to fight, and so does one exactly at the limit.
    if (!s.health || *s.health >= limits.lowHealth) return Stance::Fight;
    if (HealthInView(s)) return Stance::Heal;
    for (const SeenFoe& f : s.foes)
        if (f.distance < limits.danger) return Stance::Retreat;
    return Stance::Fight;
}

tf::Vector3 CombatTactics::AwayFrom(const Sight& s, float step) {
    tf::Vector3 centre(0);
    for (const SeenFoe& f : s.foes) centre += f.position;
    // Leaving here avoids dividing by zero foes below; the form's own place means no retreat.
    if (s.foes.empty()) return s.self;
    centre /= float(s.foes.size());
    tf::Vector3 away = s.self - centre;
    away.y = 0;
    const float len = glm::length(away);
    // Straight under a foe any way is away: go back along the heading then.
    if (len < 1e-3f) {
        const float h = glm::radians(s.heading);
        away = -tf::Vector3(std::sin(h), 0, std::cos(h));
    } else {
        away /= len;
    }
    return s.self + away * step;
}

void CombatTactics::PressPower(const std::optional<int>& power, Hands& hands) {
    for (int key : {attack_keys::kMissile, attack_keys::kBlast, attack_keys::kCluster})
        hands.Key(key, power && *power == key);
}

}  // namespace game::autoplay
