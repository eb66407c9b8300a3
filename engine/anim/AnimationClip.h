// Animation clips: keyframed curves on the local position, rotation and scale, the active flag
// and the material colour of an object's descendants (by slash path; "" is the object itself),
// and events at times that call a bindable method by name on the animating object's behaviours.
// Clips are immutable assets shared by every player; the file format is docs/animation-format.md.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace tf {

enum class CurveProperty { Position, EulerRotation, QuaternionRotation, Scale, Active, Color };
// Step holds each key's value until the next key; Smooth eases in and out of every key (cubic
// Hermite with flat tangents).
enum class Interpolation { Linear, Smooth, Step };

struct Keyframe {
    float time = 0;
    Vector4 value{0, 0, 0, 0};  // xyz, xyzw (quaternion), rgba, or x (active: > 0.5)
};

struct ClipCurve {
    std::string path;
    CurveProperty property = CurveProperty::Position;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // sorted by time, at least one

    // Value at `time` (clamped to the first and last key).
    Vector4 Evaluate(float time) const;
};

struct ClipEvent {
    float time = 0;
    std::string function;
    Value argument;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;  // seconds; the last key or event time unless given
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // sorted by time

    // Clip-local time for a play time counted from the start (wrapped when looping, else clamped).
    float LocalTime(double playTime) const;
    // Calls `visit` for each event whose play time lies in (from, to] ([from, to] when
    // `includeFrom`), in order, once per loop pass. Stops early when `visit` returns false.
    void VisitEvents(double from, double to, bool includeFrom,
                     const std::function<bool(const ClipEvent&)>& visit) const;
};

}  // namespace tf
