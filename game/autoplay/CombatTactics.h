// The fighting decisions of the combat play, each from one look at the screen: whether the
// crosshair sits on a foe (a shot then seeks it, whatever way the form faces), which power
// attack fits the foe when its button shows ready, and whether to fight, fetch health or back
// away. Kept apart from the play style so that each can be checked on its own.
#pragma once

#include <optional>
#include <vector>

#include "engine/input/KeyCodes.h"
#include "game/autoplay/Sight.h"

namespace game::autoplay {

class Hands;

// The keys of the robot's and the big cat's attack buttons.
namespace attack_keys {
inline constexpr int kMissile = tf::KeyCode::H;  // a pair of seeking missiles
inline constexpr int kBlast = tf::KeyCode::P;    // a blast all round, a few metres ahead
inline constexpr int kCluster = tf::KeyCode::O;  // a lobbed bomb bursting over the ground
}  // namespace attack_keys

enum class Stance {
    Fight,    // shoot what is in view, go for the enemies on the map
    Heal,     // low on health with a health pickup in view: fetch it
    Retreat,  // low on health, foes close and no health in view: back away while shooting
};

struct TacticsLimits {
    float crosshairReach = 70;  // pixels: the crosshair counts as on a foe this near its middle
    float missileRange = 60;    // metres
    float blastReach = 7;       // the blast's radius reaches this far ahead of the form
    float clusterNear = 6, clusterFar = 16;
    float airborneHeight = 6;  // a foe this high above the street is a flying one
    float lowHealth = 0.4f;    // below this share of health the form looks after itself
    float danger = 20;         // foes nearer than this are a threat to a form low on health
    float healReach = 45;      // a health pickup farther than this is not worth the walk
};

class CombatTactics {
public:
    TacticsLimits limits;

    // The foe the crosshair sits on, nearest the crosshair's middle; null when none.
    const SeenFoe* FoeUnderCrosshair(const Sight& s) const;
    bool Flying(const SeenFoe& f) const { return f.position.y > limits.airborneHeight; }
    // The ready power attack that fits `foe` best, if any: missiles for what is far or in the
    // air, the blast for what is in reach ahead, the bomb for ground foes a little farther.
    std::optional<int> ChoosePower(const std::vector<int>& ready, const SeenFoe& foe) const;
    Stance ChooseStance(const Sight& s) const;
    // The nearest health pickup in view within reach, if any.
    const SeenPickup* HealthInView(const Sight& s) const;
    // A point to back away to from the foes in view: away from their middle, `step` metres.
    static tf::Vector3 AwayFrom(const Sight& s, float step);
    // Holds the chosen power attack's key, and lets go of the others.
    static void PressPower(const std::optional<int>& power, Hands& hands);
};

}  // namespace game::autoplay
