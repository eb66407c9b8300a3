/*
 * Drives a vehicle toward the intent's goal from a series of looks. Decide estimates the motion
 * from recent poses, projects the vehicle forward by the reaction time, refreshes the route and
 * steers at a point some way along it. The speed is the lowest that the goal, the corners, the
 * heading error and the cars ahead allow, and Pedal turns it into throttle or handbrake. Standing
 * still too long starts a timed back-off, which replaces the normal controls while it lasts. The
 * poses, route and timers carry over between calls, so looks should arrive in time order.
 */
#include "game/autoplay/DrivingDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/input/KeyCodes.h"
#include "game/autoplay/GroundDriver.h"
#include "game/autoplay/Hands.h"

namespace game::autoplay {

namespace {

// Height is dropped and world z becomes the second coordinate, so the distances and angles here
// are measured on the ground plane.
tf::Vector2 Flat(const tf::Vector3& v) {
    return {v.x, v.z};
}

float FlatDistance(const tf::Vector3& a, const tf::Vector3& b) {
    return glm::length(Flat(a) - Flat(b));
}

// Heading 0 points along +z and 90 along +x.
tf::Vector3 HeadingVector(float degrees) {
    const float r = glm::radians(degrees);
    return {std::sin(r), 0, std::cos(r)};
}

// The segment of `route` nearest `p` and how far along it (0..1) the nearest point lies.
size_t NearestSegment(const std::vector<tf::Vector3>& route, const tf::Vector3& p, float* t) {
    // With fewer than two points this returns 0 although no segment exists, so callers check the
    // size before reading route[i + 1].
    size_t best = 0;
    float bestD = 1e30f;
    *t = 0;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        const tf::Vector2 a = Flat(route[i]), ab = Flat(route[i + 1]) - a;
        const float len2 = glm::dot(ab, ab);
        // The clamp keeps the point on the segment, and a segment of no length counts as its
        // start. From (0,0) to (10,0) with p at (4,3), u is 40 / 100 = 0.4 and the distance is 3.
        const float u = len2 > 1e-6f ? std::clamp(glm::dot(Flat(p) - a, ab) / len2, 0.0f, 1.0f) : 0;
        const float d = glm::length(a + ab * u - Flat(p));
        if (d < bestD) {
            bestD = d;
            best = i;
            *t = u;
        }
    }
    return best;
}

// Small wobbles give the same output, so a control holds steady: with a step of 0.1, both 0.32 and
// 0.34 become 0.3.
float Quantize(float v, float step) {
    return std::round(v / step) * step;
}

}  // namespace

// With the goal gone, the next Plan builds a new route whatever the time; -1 in m_stillSince means
// no standstill is being timed.
void DrivingDriver::Reset() {
    m_seen.clear();
    m_speed = m_turnRate = 0;
    m_route.clear();
    m_routeGoal.reset();
    m_routeAt = -1;
    m_stillSince = m_backOffUntil = -1;
}

// Projects `from` onto the route and walks `ahead` metres on from there, stopping at the last
// point. On (0,0), (10,0), (10,20) from (4,1) with 10 ahead, it starts at (4,0), uses 6 metres to
// the corner and returns (10,4), with 26 metres left.
tf::Vector3 DrivingDriver::AlongRoute(const std::vector<tf::Vector3>& route,
                                      const tf::Vector3& from, float ahead, float* left) {
    if (route.empty()) {
        if (left) *left = 0;
        return from;
    }
    if (route.size() == 1) {
        if (left) *left = FlatDistance(from, route[0]);
        return route[0];
    }
    float t = 0;
    size_t i = NearestSegment(route, from, &t);
    tf::Vector3 at = glm::mix(route[i], route[i + 1], t);
    // What is left of the route from the nearest point on.
    float rest = FlatDistance(at, route[i + 1]);
    for (size_t k = i + 1; k + 1 < route.size(); ++k) rest += FlatDistance(route[k], route[k + 1]);
    if (left) *left = rest;
    float need = ahead;
    for (size_t k = i + 1; k < route.size(); ++k) {
        const float seg = FlatDistance(at, route[k]);
        if (seg >= need) return at + (route[k] - at) * (need / std::max(seg, 1e-4f));
        need -= seg;
        at = route[k];
    }
    return route.back();
}

// Gives the sharpest corner within reach, not the first: a bend of 30 degrees at 5 m and one of 90
// at 20 m yield 90 and 20. Equal corners keep the nearer one; with none, both angle and distance
// are 0.
float DrivingDriver::TurnAhead(const std::vector<tf::Vector3>& route, const tf::Vector3& from,
                               float within, float* distance) {
    *distance = 0;
    if (route.size() < 3) return 0;
    float t = 0;
    const size_t i = NearestSegment(route, from, &t);
    float along = FlatDistance(glm::mix(route[i], route[i + 1], t), route[i + 1]);
    float sharpest = 0;
    for (size_t k = i + 1; k + 1 < route.size() && along <= within; ++k) {
        const tf::Vector2 in = Flat(route[k]) - Flat(route[k - 1]);
        const tf::Vector2 out = Flat(route[k + 1]) - Flat(route[k]);
        // Repeated points have no direction to normalize, so they are passed over as corners.
        if (glm::length(in) > 1e-3f && glm::length(out) > 1e-3f) {
            const float c = glm::dot(glm::normalize(in), glm::normalize(out));
            const float angle = glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
            if (angle > sharpest) {
                sharpest = angle;
                *distance = along;
            }
        }
        along += FlatDistance(route[k], route[k + 1]);
    }
    return sharpest;
}

// The highest speed from which braking at planDecel still gets down to atPoint in the given
// distance. With a planDecel of 4, stopping within 8 metres allows sqrt(2 * 4 * 8) = 8. A distance
// already used up gives atPoint itself.
float DrivingDriver::SpeedBefore(float distance, float atPoint) const {
    return std::sqrt(atPoint * atPoint + 2 * planDecel * std::max(distance, 0.0f));
}

// Between 10 and 90 degrees the speed falls evenly: 50 degrees gives a share of 0.5, halfway from
// cruise to corner speed.
float DrivingDriver::TurnSpeed(float angle) const {
    // Straight on costs nothing; a right angle and more is taken at the corner speed.
    const float share = std::clamp((angle - 10) / 80, 0.0f, 1.0f);
    return cruiseSpeed + (cornerSpeed - cruiseSpeed) * share;
}

// Free distance from the vehicle's front to the nearest car in its path, or empty when the path is
// clear. Cars behind, or too far to either side, do not count.
std::optional<float> DrivingDriver::GapAhead(const tf::Vector3& self, const tf::Vector3& forward,
                                             const std::vector<SeenCar>& cars) const {
    const tf::Vector2 f = glm::normalize(Flat(forward));
    const tf::Vector2 right(f.y, -f.x);
    std::optional<float> gap;
    for (const SeenCar& c : cars) {
        const tf::Vector2 rel = Flat(c.position) - Flat(self);
        const float along = glm::dot(rel, f);
        // A car across the path shows its side: half a car's length either way of its middle.
        const float sideways = std::abs(glm::dot(Flat(c.forward), right));
        const float reach = halfWidth + 1.0f + sideways * carHalfLength + (1 - sideways) * 1.0f;
        if (along <= 0 || std::abs(glm::dot(rel, right)) > reach) continue;
        // A car in line takes its half length off the gap, one standing across takes 1 metre;
        // angles between blend the two.
        const float clear = along - halfLength - (1 - sideways) * carHalfLength - sideways;
        if (!gap || clear < *gap) gap = std::max(clear, 0.0f);
    }
    return gap;
}

DriveControls DrivingDriver::Pedal(float speed, float wanted) const {
    DriveControls c;
    if (wanted <= 0.05f) {
        // Stop and stay: the handbrake never turns into reverse.
        c.handbrake = speed > 0.2f;
        return c;
    }
    // Up to 2 above the wanted speed the throttle is merely eased, which keeps it from flipping
    // between gas and brake.
    if (speed > wanted + 2) {
        // Near standstill a negative throttle would go on into reverse, so the handbrake does the
        // slowing.
        if (speed < 3) {
            c.handbrake = true;
        } else {
            // At speed 8 with 5 wanted, this brakes with 3 / 6 = 0.5.
            c.throttle = -std::clamp((speed - wanted) / 6, 0.3f, 1.0f);
        }
    } else {
        // The pedal's share of the top speed, and more while there is speed to gain.
        c.throttle = std::clamp(wanted / topSpeed + 0.15f * (wanted - speed), 0.1f, 1.0f);
    }
    c.throttle = Quantize(c.throttle, 0.1f);
    return c;
}

void DrivingDriver::See(const Sight& s) {
    m_now = s.time;
    // A look no newer than the last adds nothing and would spoil the time span used below.
    if (!m_seen.empty() && s.time <= m_seen.back().time) return;
    // After a while away (a cut scene, another form) the old looks say nothing of the motion.
    if (!m_seen.empty() && s.time - m_seen.back().time > 0.5) {
        m_seen.clear();
        m_speed = m_turnRate = 0;
    }
    m_seen.push_back({s.time, s.self, s.heading});
    while (m_seen.size() > 2 && s.time - m_seen[1].time >= 0.15) m_seen.pop_front();
    // The trimming leaves the latest pose that is at least 0.15 s old at the front, once there is
    // one; measuring over that span smooths out single frames.
    const Pose& old = m_seen.front();
    const double dt = s.time - old.time;
    // Over so short a span small shifts would be magnified, so the previous estimates stand.
    if (dt < 0.05) return;
    const tf::Vector3 moved = s.self - old.position;
    // Projecting on the heading leaves out sideways slip and makes rolling back negative, which
    // the steering in Decide relies on.
    m_speed = float(glm::dot(Flat(moved), Flat(HeadingVector(s.heading))) / dt);
    m_turnRate = float(tf::math::DeltaAngle(old.heading, s.heading) / dt);
}

// Routes again when the goal has moved more than 2 metres, or every half second so that the route
// follows the vehicle. An empty route is kept as it is; Decide then heads straight for the goal.
void DrivingDriver::Plan(const tf::Vector3& from, const tf::Vector3& goal, double now) {
    const bool moved = !m_routeGoal || FlatDistance(*m_routeGoal, goal) > 2;
    if (!moved && now - m_routeAt < 0.5) return;
    m_route = m_roads.Route(from, goal);
    if (!m_route.empty()) m_route.back() = goal;  // finish on the goal itself
    m_routeGoal = goal;
    m_routeAt = now;
}

DriveControls DrivingDriver::Decide(const Sight& sight, const Intent& intent) {
    DriveControls c;
    if (!sight.hasSelf) return c;
    See(sight);
    const double now = sight.time;
    // Where the bus will be when these controls take hold.
    const float heading = sight.heading + m_turnRate * reaction;
    const tf::Vector3 forward = HeadingVector(heading);
    const tf::Vector3 self = sight.self + HeadingVector(sight.heading) * (m_speed * reaction);

    // Clearing the timer keeps an intended stop from being taken for being stuck.
    if (intent.park || !intent.goTo) {
        m_stillSince = -1;
        return Pedal(m_speed, 0);
    }
    const tf::Vector3 goal = *intent.goTo;
    Plan(sight.self, goal, now);
    const std::vector<tf::Vector3> direct{sight.self, goal};
    const std::vector<tf::Vector3>& route = m_route.empty() ? direct : m_route;

    float left = 0;
    // The aim moves out with speed for calmer steering: 11 metres at speed 10, never under 6 or
    // over 14.
    const float lookAhead = std::clamp(4 + 0.7f * std::abs(m_speed), 6.0f, 14.0f);
    const tf::Vector3 aim = AlongRoute(route, self, lookAhead, &left);
    // Beside the route's end the projection may leave 0 metres while the goal is still 6 metres
    // off; the straight distance then keeps 5, so the vehicle does not stop there.
    left = std::max(left, FlatDistance(self, goal) - 1);
    const float error = GroundDriver::HeadingError(self, heading, aim);

    // The steer picked at the start of the back-off is held, as the changing error would swing it
    // about. Pose and route are already up to date by here, ready for when it ends.
    if (recovering()) {
        c.throttle = -0.7f;
        c.steer = m_backOffSteer;
        return c;
    }

    float wanted = std::min(cruiseSpeed, SpeedBefore(left - 1, arriveSpeed * 0.5f));
    if (left < 1.5f) wanted = 0;
    float turnAt = 0;
    const float turn = TurnAhead(route, self, 30, &turnAt);
    // The corner's speed is to be reached 3 metres before it. Without a corner, TurnSpeed(0) is
    // the cruise speed and limits nothing.
    wanted = std::min(wanted, SpeedBefore(turnAt - 3, TurnSpeed(turn)));
    if (std::abs(error) > 45) wanted = std::min(wanted, cornerSpeed * 0.7f);
    bool heldByCar = false;
    if (const auto gap = GapAhead(self, forward, sight.cars)) {
        const float room = *gap > gapKept ? SpeedBefore(*gap - gapKept, 0) : 0.0f;
        // True when the car ahead, rather than the goal or a corner, is what brings the vehicle
        // nearly to a stop.
        heldByCar = room < wanted && room < 0.5f;
        wanted = std::min(wanted, room);
    }

    c = Pedal(m_speed, wanted);
    c.steer = Quantize(std::clamp(error * steerGain, -1.0f, 1.0f), stepSize);
    if (m_speed < -0.3f) c.steer = -c.steer;  // rolling back turns the other way

    // Pushing on without moving (against a wall, a kerb, a car): back off, turning the nose
    // toward the way. Waiting long for a car that waits for the bus (a crossing where each
    // stands in the other's way): back off straight, to leave it room.
    const bool pushing = c.throttle > 0, waiting = heldByCar;
    if ((pushing || waiting) && std::abs(m_speed) < 0.4f) {
        if (m_stillSince < 0) m_stillSince = now;
        if (now - m_stillSince > (pushing ? stuckAfter : giveWayFor)) {
            m_backOffUntil = now + backOffFor;
            // Full lock away from the error, because in reverse the nose swings the opposite way;
            // a positive error therefore gives -1.
            m_backOffSteer = pushing ? (error >= 0 ? -1.0f : 1.0f) : 0.0f;
            m_stillSince = -1;
            // These replace the controls chosen above, so the back-off begins with this very look.
            c.throttle = -0.7f;
            c.steer = m_backOffSteer;
            c.handbrake = false;
        }
    } else {
        m_stillSince = -1;
    }
    return c;
}

// Each control is written on every call, zeros included, so a look without the vehicle lets go of
// pedal and wheel.
DriveControls DrivingDriver::Drive(const Sight& sight, const Intent& intent, Hands& hands) {
    const DriveControls c = Decide(sight, intent);
    hands.Axis("Vertical", c.throttle);
    hands.Axis("Horizontal", c.steer);
    hands.Button("Handbrake", c.handbrake);
    hands.Key(tf::KeyCode::K, false);
    return c;
}

}  // namespace game::autoplay
