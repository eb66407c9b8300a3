// Shared machinery of the clip players (Animator, Animation): binding a clip's curve paths to the
// objects under the animated root, sampling a clip into a pose, blending two poses, writing a pose
// to the objects, and delivering a clip's events to the root's behaviours.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"

namespace tf {

// One animated value. Rotations are always held as quaternions (xyzw) here.
struct PoseEntry {
    GameObject* target = nullptr;
    CurveProperty property = CurveProperty::Position;
    Vector4 value{0};
};
using Pose = std::vector<PoseEntry>;

// Resolved targets of each clip's curves under one root, resolved again while missing.
class ClipBindings {
public:
    // `owner` names the player in warnings ("Animator on 'Robot'").
    void Sample(GameObject& root, const AnimationClip& clip, float localTime,
                const std::string& owner, Pose& out);
    void Clear() { m_byClip.clear(); }

private:
    struct Bound {
        std::vector<Ref<GameObject>> targets;
        std::vector<bool> warned;
    };
    std::unordered_map<const AnimationClip*, Bound> m_byClip;
};

// `to` weighted by w in 0..1; values only one side animates are taken from that side.
void BlendPoses(const Pose& from, const Pose& to, float w, Pose& out);
void ApplyPose(const Pose& pose);

// Delivers the events whose play time lies in the range (see AnimationClip::VisitEvents) to
// `root`'s behaviours. `keepGoing` is asked after each event (a receiver may destroy the root or
// switch the player's state); false stops delivery. Events without a receiver are reported once
// per method name through `warned`.
void DeliverClipEvents(GameObject& root, const AnimationClip& clip, double from, double to,
                       bool includeFrom, const std::function<bool()>& keepGoing,
                       const std::string& owner, std::unordered_set<std::string>& warned);

}  // namespace tf
