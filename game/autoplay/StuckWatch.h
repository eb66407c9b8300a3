// Notices that the form does not get anywhere although the bot walks it: something the paths
// know nothing of (a car stopped in the way, a wreck, another body) stands in front. A player
// sees it and steps round; so does the bot, through a short detour to one side.
#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace game::autoplay {

class StuckWatch {
public:
    float minProgress = 0.6f;  // metres the form must cover in `patience` while walking
    double patience = 1.5;     // seconds of walking straight on
    double detourTime = 1.2;   // seconds spent on a detour
    float detourAngle = 75;    // degrees off the heading, alternating sides
    float detourLength = 5;    // metres

    // Once per decision: where the form is, which way it faces and whether the bot walks it.
    // Returns the point to walk to instead while a detour lasts.
    std::optional<tf::Vector3> Update(double now, const tf::Vector3& at, float heading,
                                      bool walking);

private:
    std::optional<tf::Vector3> m_anchor;  // where the form stood when the watch started
    double m_since = 0;
    double m_detourUntil = -1;
    tf::Vector3 m_detour{0, 0, 0};
    int m_side = 1;
};

}  // namespace game::autoplay
