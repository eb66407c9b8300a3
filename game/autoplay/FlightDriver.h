// Flies the robot through its on-screen controls: Take off (key U) lifts it, Climb (U held) and
// Descend (I held) hold it at the height the intent asks for, "Horizontal" turns it (its rig
// turns it in the air as on the ground), "Vertical" flies it forward and Boost ("Sprint")
// hurries it over long ways. Routes follow the streets' navigation mesh from above, where the
// air between the blocks is clear; without the wish to fly it comes down and lands.
#pragma once

#include "engine/input/KeyCodes.h"
#include "game/autoplay/GroundDriver.h"
#include "game/autoplay/Intent.h"

namespace game::autoplay {

class Hands;

class FlightDriver {
public:
    static constexpr int kClimbKey = tf::KeyCode::U;    // Take off and Climb
    static constexpr int kDescendKey = tf::KeyCode::I;  // Descend
    // Higher than this above the street the form is seen in the air.
    static constexpr float kAirborne = 1.5f;

    float heightBand = 2;  // metres either side of the wanted height held without climbing
    float flyCone = 30;    // degrees: fly on while the way lies within this of ahead
    float standOff = 14;   // metres: stop closing on what it faces nearer than this
    float boostFrom = 30;  // metres: boost toward a goal farther than this (nothing to face)

    // The vertical key to hold (kClimbKey, kDescendKey or 0) to bring `height` to `wanted`;
    // `wanted` 0 is landing, which descends all the way.
    int VerticalKey(float height, float wanted) const;
    // Sets the hands for one decision in the air (or for taking off). Returns the heading error.
    float Drive(const Sight& sight, const Intent& intent, Hands& hands);
    // Lets go of the flight keys (the ground driver knows nothing of them).
    static void Release(Hands& hands);

private:
    GroundDriver m_route;  // the streets' paths, flown over
};

}  // namespace game::autoplay
