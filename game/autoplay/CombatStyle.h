// The fighting play of Career and Survival levels: shoot whatever the crosshair sits on, with a
// power attack when one is ready and fits; fly up to craft in the air; when low on health fetch
// a health pickup in view or back away from the foes; otherwise close on the nearest enemy in
// view, or head for the nearest enemy mark on the minimap. Its limits are a player's: it can
// only aim at what the screen shows.
#pragma once

#include "game/autoplay/CombatTactics.h"
#include "game/autoplay/Intent.h"

namespace game::autoplay {

class CombatStyle : public PlayStyle {
public:
    float fireRange = 24;   // shoot enemies in view nearer than this
    float closeIn = 11;     // and walk on toward them while farther than this
    float craftRange = 45;  // take off to a craft in view nearer than this
    float stayAloft = 6;    // seconds in the air after the last craft seen
    float retreatStep = 12;
    CombatTactics tactics;

    Intent Decide(const Sight& sight) override;

    // A minimap mark in the enemies' red.
    static bool IsEnemyBlip(const Blip& b);

private:
    // The nearest flying foe in view within craftRange, or null.
    const SeenFoe* CraftInView(const Sight& sight) const;
    double m_aloftUntil = -1;  // keep flying until then
    float m_craftHeight = 0;   // the height of the craft last seen
};

}  // namespace game::autoplay
