/*
 * Samples keyframed curves and works out which events a stretch of play time crosses. Play time is
 * a double that keeps counting past the clip's end; LocalTime folds it into the clip for sampling,
 * while VisitEvents takes it unfolded so that each loop pass can deliver its events again. The
 * methods are const and keep no state between calls.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace tf {

Vector4 ClipCurve::Evaluate(float t) const {
    if (keys.empty()) return Vector4(0);
    if (t <= keys.front().time || keys.size() == 1) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The early returns leave t strictly between the first and last key, so both neighbours exist.
    // Where keys share a time, the last of them becomes a.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (interpolation == Interpolation::Step) return a.value;
    const float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.f;
    // For u = 0.25 this gives 0.0625 * 2.5 = 0.15625.
    if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
    if (property == CurveProperty::QuaternionRotation) {
        Quaternion qa(a.value.w, a.value.x, a.value.y, a.value.z);
        Quaternion qb(b.value.w, b.value.x, b.value.y, b.value.z);
        Quaternion q = glm::slerp(qa, qb, u);
        return {q.x, q.y, q.z, q.w};
    }
    return a.value + (b.value - a.value) * u;
}

float AnimationClip::LocalTime(double playTime) const {
    if (playTime <= 0 || length <= 0) return 0;
    if (!loop) return float(std::min<double>(playTime, length));
    double t = std::fmod(playTime, double(length));
    return float(t);
}

void AnimationClip::VisitEvents(double from, double to, bool includeFrom,
                                const std::function<bool(const ClipEvent&)>& visit) const {
    if (events.empty() || to < from) return;
    // Float frame times drift by a few ulps; an event within kEps of a frame's end belongs to
    // that frame, and to no later one.
    constexpr double kEps = 1e-6;
    auto inRange = [&](double t) {
        return (includeFrom ? t >= from - kEps : t > from + kEps) && t <= to + kEps;
    };
    if (!loop || length <= 0) {
        for (const ClipEvent& e : events)
            if (inRange(e.time) && !visit(e)) return;
        return;
    }
    const double L = length;
    long first = long(std::floor(from / L));
    const long last = long(std::floor(to / L));
    // A frame that spans thousands of loops only needs the passes it ends in.
    constexpr long kMaxPasses = 1000;
    if (last - first > kMaxPasses) first = last - kMaxPasses;
    // Starts one pass early, since an event at time == length in pass k - 1 falls on the start of
    // pass k.
    for (long k = std::max(first - 1, 0L); k <= last; ++k)
        for (const ClipEvent& e : events)
            if (inRange(double(k) * L + e.time) && !visit(e)) return;
}

}  // namespace tf
