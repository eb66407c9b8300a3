// Drives the vehicle form through its on-screen controls: "Vertical" is the pedal (forward: a
// cruise toward that share of the top speed; back: the brake, then reverse), "Horizontal" the
// wheel, the Handbrake button stops it without reversing. The route comes from the drivable
// streets (RoadMap); the driver follows it by aiming at a point a little way along it, picks its
// speed from the way ahead (the turns, the cars in view in its path, the goal where it has to
// stop), and backs off and round when it has been stuck against something. Everything it knows
// of its own motion it reads from successive looks; it makes up for the looks' age by reckoning
// forward by its reaction time.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "game/autoplay/Intent.h"
#include "game/autoplay/RoadMap.h"

namespace game::autoplay {

class Hands;

struct DriveControls {
    float throttle = 0;  // "Vertical"
    float steer = 0;     // "Horizontal"
    bool handbrake = false;
    bool operator==(const DriveControls&) const = default;
};

class DrivingDriver {
public:
    float topSpeed = 20;          // m/s at full pedal: what the pedal's share is a share of
    float cruiseSpeed = 13;       // m/s on a clear street
    float cornerSpeed = 6;        // m/s through a right-angle turn
    float arriveSpeed = 2.5f;     // m/s rolling into the goal
    float planDecel = 3.5f;       // m/s² of braking planned for
    float steerGain = 1.0f / 30;  // wheel per degree of heading error
    float stepSize = 0.25f;       // the wheel moves in steps of this, the pedal in tenths
    float reaction = 0.3f;        // seconds between a look and the controls it leads to taking hold
    float halfWidth = 1.2f;       // the bus's half width and half length, metres
    float halfLength = 2.75f;
    float carHalfLength = 2.1f;  // a car's, as they look
    float gapKept = 4;           // metres left to a car ahead at a stop
    float stuckAfter = 1.2f;     // seconds at a standstill with the pedal down
    float giveWayFor = 3;        // seconds stopped for a car in the way before making room
    float backOffFor = 1.6f;     // seconds reversing to get free

    // One decision from a look; sets the hands.
    DriveControls Drive(const Sight& sight, const Intent& intent, Hands& hands);
    DriveControls Decide(const Sight& sight, const Intent& intent);

    // Forgets the motion seen and the route (a new level, another form).
    void Reset();

    // Signed forward speed and turn rate (degrees a second) from the looks so far.
    float speed() const { return m_speed; }
    bool recovering() const { return m_backOffUntil > m_now; }
    const std::vector<tf::Vector3>& route() const { return m_route; }

    // --- the decisions, each on its own
    // The pedal for `wanted` m/s at `speed` m/s (braking hard when far too fast).
    DriveControls Pedal(float speed, float wanted) const;
    // The speed to hold `distance` metres before a point to pass at `atPoint` m/s.
    float SpeedBefore(float distance, float atPoint) const;
    // The speed limit for a turn of `angle` degrees.
    float TurnSpeed(float angle) const;
    // Metres of clear road ahead of a body at `self` going along `forward` (flat, unit) before
    // the nearest car in its path; nullopt when none is.
    std::optional<float> GapAhead(const tf::Vector3& self, const tf::Vector3& forward,
                                  const std::vector<SeenCar>& cars) const;
    // The point `ahead` metres along `route` past the point of it nearest `from`, and the
    // length of the route left from there to its end.
    static tf::Vector3 AlongRoute(const std::vector<tf::Vector3>& route, const tf::Vector3& from,
                                  float ahead, float* left = nullptr);
    // The sharpest turn (degrees) among the route's corners within `within` metres past the
    // point nearest `from`, and how far off it is.
    static float TurnAhead(const std::vector<tf::Vector3>& route, const tf::Vector3& from,
                           float within, float* distance);

private:
    struct Pose {
        double time;
        tf::Vector3 position;
        float heading;
    };
    void See(const Sight& sight);
    void Plan(const tf::Vector3& from, const tf::Vector3& goal, double now);

    RoadMap m_roads;
    std::deque<Pose> m_seen;
    float m_speed = 0, m_turnRate = 0;
    double m_now = 0;
    std::vector<tf::Vector3> m_route;
    std::optional<tf::Vector3> m_routeGoal;
    double m_routeAt = -1;
    double m_stillSince = -1;    // since when pushing (or held up) without moving
    double m_backOffUntil = -1;  // reversing out until then
    float m_backOffSteer = 0;
};

}  // namespace game::autoplay
