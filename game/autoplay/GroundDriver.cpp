/*
 * Walks the form toward a goal along the navigation mesh while turning it to face a target and
 * firing once lined up. Each decision finds the next corner of a fresh path, turns the heading
 * error into stick and pedal, and remembers whether it walked at full pedal. The next decision
 * passes that to the stuck check, which can replace the way with a detour.
 */
#include "game/autoplay/GroundDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/input/KeyCodes.h"
#include "engine/nav/NavMesh.h"
#include "game/autoplay/Hands.h"

namespace game::autoplay {

namespace {

float Flat(const tf::Vector3& a, const tf::Vector3& b) {
    return glm::length(tf::Vector2(a.x - b.x, a.z - b.z));
}

// Moves a point onto the mesh if there is any within 12 metres; otherwise the point comes back
// unchanged and the path search may fail.
tf::Vector3 OnMesh(const tf::Vector3& p) {
    tf::NavMeshHit hit;
    return tf::NavMesh::SamplePosition(p, hit, 12.0f) ? hit.position : p;
}

}  // namespace

float GroundDriver::HeadingError(const tf::Vector3& from, float heading, const tf::Vector3& to) {
    const float want = glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
    // Wraps the difference so the turn goes the short way round: bearing 10 with heading 350 gives
    // 200 - 180 = 20, not -340. The line below catches the negative remainder fmod leaves for a
    // far larger heading.
    float e = std::fmod(want - heading + 540.0f, 360.0f) - 180.0f;
    if (e < -180) e += 360;
    return e;
}

float GroundDriver::AimTolerance(float distance) {
    // Half a body's width either side of the line, never finer than a thumb can hold.
    return std::max(2.5f, glm::degrees(std::atan2(0.55f, std::max(distance, 0.1f))));
}

tf::Vector3 GroundDriver::NextWaypoint(const tf::Vector3& from, const tf::Vector3& to) const {
    if (!tf::NavMesh::current()) return to;
    tf::NavMeshPath path;
    if (!tf::NavMesh::CalculatePath(OnMesh(from), OnMesh(to), -1, path) || path.corners.size() < 2)
        return to;
    // Corner 0 is the start, and corners already within reach are passed over so the form doesn't
    // turn back to them. Without a mesh or path the goal itself is the waypoint.
    for (size_t i = 1; i < path.corners.size(); ++i)
        if (Flat(path.corners[i], from) > cornerReach) return path.corners[i];
    return path.corners.back();
}

float GroundDriver::Drive(const Sight& sight, Intent intent, Hands& hands) {
    float error = 0, vertical = 0;
    bool fire = false;
    if (sight.hasSelf && (intent.face || intent.goTo)) {
        const tf::Vector3 self = sight.self;
        std::optional<float> wayError;
        if (intent.goTo && Flat(*intent.goTo, self) > cornerReach)
            wayError = HeadingError(self, sight.heading, NextWaypoint(self, *intent.goTo));
        // Walking without getting anywhere: round what stands in the way.
        if (const auto detour = m_stuck.Update(sight.time, self, sight.heading, m_walking)) {
            wayError = HeadingError(self, sight.heading, *detour);
            // Facing the target would keep it from turning along the detour. The intent is a copy,
            // so the caller's stays as it was.
            intent.face.reset();
        }
        error =
            intent.face ? HeadingError(self, sight.heading, *intent.face) : wayError.value_or(0);
        // Full pedal within half the cone, half pedal out to its edge, and beyond that it turns on
        // the spot.
        if (wayError && std::abs(*wayError) < walkCone && std::abs(error) < walkCone)
            vertical = std::abs(error) < walkCone * 0.5f ? 1.0f : 0.5f;
        if (intent.fire && intent.face)
            fire = std::abs(error) <= AimTolerance(Flat(*intent.face, self));
    }
    fire = fire || intent.onTarget;
    const float stick = std::clamp(error * turnGain, -1.0f, 1.0f);
    hands.Axis("Horizontal", std::round(stick / stickStep) * stickStep);
    hands.Axis("Vertical", vertical);
    m_walking = vertical >= 1;  // straight on: turning on the spot is no lack of progress
    hands.Key(tf::KeyCode::K, fire);
    return error;
}

}  // namespace game::autoplay
