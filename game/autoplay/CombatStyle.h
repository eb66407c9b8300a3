// The fighting play of Career and Survival levels: shoot whatever the crosshair sits on, with a
// power attack when one is ready and fits; fly up to craft in the air; when low on health fetch
// a health pickup in view or back away from the foes; otherwise close on the nearest enemy in
// view, or head for the nearest enemy mark on the minimap. Its limits are a player's: it can
// only aim at what the screen shows.
#pragma once

#include <optional>
#include <vector>

#include "game/autoplay/CombatTactics.h"
#include "game/autoplay/Intent.h"

namespace game::autoplay {

class CombatStyle : public PlayStyle {
public:
    float fireRange = 40;     // turn to shoot enemies in view nearer than this
    float closeIn = 11;       // and walk on toward them while farther than this
    float craftRange = 45;    // take off to a craft in view nearer than this
    float stayAloft = 8;      // seconds in the air after the last craft seen
    float lookUpHeight = 16;  // where to look for craft that are heard and felt, not seen
    float overhead = 30;      // metres: once craft were seen, a mark this near but nothing in
                              // view is one above
    float markLoyalty = 25;   // metres: how much nearer another mark must be to be followed
    float lookUpPause = 20;   // seconds on the street after a look from the air found nothing
    float searchRadius = 5;   // metres: at a mark this near with nothing in view, look round
    float facingMark = 45;    // degrees: turn to such a mark first while it is farther off
    // Stay about where the level started (near its health) and let the enemies come, rather
    // than going for them: the way to last out a level that sends wave after wave.
    bool holdGround = false;
    float homeReach = 15;  // metres from the start that still count as holding it
    float retreatStep = 12;
    CombatTactics tactics;

    Intent Decide(const Sight& sight) override;

    // A minimap mark in the enemies' red.
    static bool IsEnemyBlip(const Blip& b);

private:
    // The nearest flying foe in view within craftRange, or null.
    const SeenFoe* CraftInView(const Sight& sight) const;
    // The enemy mark to make for: the nearest, but the one followed so far while it is not
    // much farther (marks of craft circle, and two at the same distance would take turns).
    std::optional<tf::Vector3> MarkToFollow(const Sight& sight);
    // Hit while nothing is in view: the shots come from above (or from behind, where a look
    // from the air shows more than one from the street).
    bool HitFromNowhere(const Sight& sight) const;
    // An enemy mark close by with nothing in view.
    bool MarkOverhead(const Sight& sight) const;
    // Nothing in range to shoot while holding ground: back to the start, or face what comes.
    Intent HoldGround(const Sight& sight, Intent in);
    // Remembers the health pickups in view; the nearest one seen so far, if any.
    std::optional<tf::Vector3> RememberHealth(const Sight& sight);

    double m_aloftUntil = -1;  // keep flying until then
    double m_nextLookUp = 0;   // no look from the air for an unseen mark before then
    float m_craftHeight = 0;   // the height of the craft last seen; 0: none seen yet
    std::optional<float> m_lastHealth;
    std::optional<tf::Vector3> m_mark;      // the mark followed last
    std::optional<tf::Vector3> m_home;      // where the level started, when holding ground
    std::vector<tf::Vector3> m_healthSeen;  // where health pickups were seen: they come back
};

}  // namespace game::autoplay
