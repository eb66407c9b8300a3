// Drives a form that walks (or rolls) on the streets through its on-screen controls: the stick's
// "Vertical" moves it forward, "Horizontal" turns it (its camera rig turns the form), the Fire
// button's key shoots straight ahead. Routes come from the navigation mesh; the stick is moved
// in coarse steps, as a thumb does, so that small corrections do not use up the hands' rate.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/autoplay/Intent.h"
#include "game/autoplay/StuckWatch.h"

namespace game::autoplay {

class Hands;

class GroundDriver {
public:
    float turnGain = 1.0f / 15;  // stick per degree of heading error
    float stickStep = 0.25f;     // the stick moves in steps of this
    float walkCone = 35;         // degrees: walk on while the way lies within this of ahead
    float cornerReach = 1.2f;    // metres: a path corner nearer than this is passed

    // Sets the hands for one decision. Returns the heading error (degrees) it steered by.
    float Drive(const Sight& sight, Intent intent, Hands& hands);

    // The next point to walk toward on the way from `from` to `to`: a corner of the path on
    // the navigation mesh, or `to` itself when the mesh gives no path.
    tf::Vector3 NextWaypoint(const tf::Vector3& from, const tf::Vector3& to) const;
    // Degrees to turn (clockwise positive, -180..180) from `heading` to face `to` from `from`.
    static float HeadingError(const tf::Vector3& from, float heading, const tf::Vector3& to);
    // Largest aim error (degrees) at which a shot at `distance` still meets a body.
    static float AimTolerance(float distance);

private:
    StuckWatch m_stuck;
    bool m_walking = false;  // the stick was last set to walk straight on
};

}  // namespace game::autoplay
