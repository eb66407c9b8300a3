/*
 * Turns one look and one intent into held flight keys, stick and fire. Height is settled first,
 * then the heading error toward what is faced or the next waypoint, and forward flight follows
 * from that error. The ground driver is used only for its path, angle and stick settings; its own
 * driving and stuck handling take no part here.
 */
#include "game/autoplay/FlightDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/input/KeyCodes.h"
#include "game/autoplay/Hands.h"

namespace game::autoplay {

namespace {

float Flat(const tf::Vector3& a, const tf::Vector3& b) {
    return glm::length(tf::Vector2(a.x - b.x, a.z - b.z));
}

}  // namespace

int FlightDriver::VerticalKey(float height, float wanted) const {
    // Landing ignores the band and descends until the form is no higher than kAirborne. Otherwise,
    // with 20 wanted and a band of 2, 17 climbs, 23 descends and 18 to 22 presses nothing.
    if (wanted <= 0) return height > kAirborne ? kDescendKey : 0;
    if (height < wanted - heightBand) return kClimbKey;
    if (height > wanted + heightBand) return kDescendKey;
    return 0;
}

float FlightDriver::Drive(const Sight& sight, const Intent& intent, Hands& hands) {
    float error = 0, forward = 0;
    int vertical = 0;
    bool boost = false;
    if (sight.hasSelf) {
        const tf::Vector3 self = sight.self;
        const bool airborne = self.y > kAirborne;
        // The floor of 3 metres keeps a low or zero altitude from being taken as the order to
        // land.
        const float wanted = intent.takeOff ? std::max(intent.altitude, kAirborne * 2) : 0;
        // On the ground the first press of Take off lifts the form; in the air it climbs.
        vertical = airborne || intent.takeOff ? VerticalKey(self.y, wanted) : 0;
        std::optional<float> wayError;
        // With something to face it stops closing at 14 metres; with nothing to face it flies on
        // to within 1.4.
        if (intent.goTo && Flat(*intent.goTo, self) > standOff * (intent.face ? 1.0f : 0.1f))
            // The route is the street's below: what lies over them is clear of the blocks.
            wayError = GroundDriver::HeadingError(
                self, sight.heading,
                m_route.NextWaypoint(tf::Vector3(self.x, 0, self.z),
                                     tf::Vector3(intent.goTo->x, 0, intent.goTo->z)));
        error = intent.face ? GroundDriver::HeadingError(self, sight.heading, *intent.face)
                            : wayError.value_or(0);
        // Both the way and the nose must lie within the cone. With the way 10 degrees off but the
        // faced point 50 off, it turns without flying forward.
        if (wayError && std::abs(*wayError) < flyCone && std::abs(error) < flyCone) forward = 1;
        boost = forward > 0 && !intent.face && Flat(*intent.goTo, self) > boostFrom;
    }
    hands.Button("Sprint", boost);
    const float stick = std::clamp(error * m_route.turnGain, -1.0f, 1.0f);
    hands.Axis("Horizontal", std::round(stick / m_route.stickStep) * m_route.stickStep);
    hands.Axis("Vertical", forward);
    hands.Key(kClimbKey, vertical == kClimbKey);
    hands.Key(kDescendKey, vertical == kDescendKey);
    const bool aimed = intent.face && std::abs(error) <= GroundDriver::AimTolerance(
                                                             Flat(*intent.face, sight.self));
    hands.Key(tf::KeyCode::K, intent.onTarget || (intent.fire && aimed));
    return error;
}

// Call this when handing over to the ground driver, or a key held in the air stays down. The axes
// and K are left alone, as that driver sets them on each decision.
void FlightDriver::Release(Hands& hands) {
    hands.Button("Sprint", false);
    hands.Key(kClimbKey, false);
    hands.Key(kDescendKey, false);
}

}  // namespace game::autoplay
