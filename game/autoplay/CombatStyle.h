// The fighting play of Career and Survival levels: shoot the nearest enemy in view when it is in
// range, otherwise head for the nearest enemy mark on the minimap. Its limits are a player's:
// it can only aim at what the screen shows.
#pragma once

#include "game/autoplay/Intent.h"

namespace game::autoplay {

class CombatStyle : public PlayStyle {
public:
    float fireRange = 24;  // shoot enemies in view nearer than this
    float closeIn = 11;    // and walk on toward them while farther than this

    Intent Decide(const Sight& sight) override;

    // A minimap mark in the enemies' red.
    static bool IsEnemyBlip(const Blip& b);
};

}  // namespace game::autoplay
