/*
 * Turns clips into changes on objects in stages joined only by a Pose: sampling appends entries,
 * blending merges two poses, and no object is touched until ApplyPose writes the result. Euler
 * curves become quaternions during sampling, so the later stages handle one form of rotation.
 * Event delivery stands apart from posing, and it checks after each event whether the root still
 * exists and the player wants to go on.
 */
#include "engine/anim/ClipPlayback.h"

#include "engine/anim/ColorTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Methods.h"

namespace tf {
namespace {

// Must agree with PoseValue, which converts the value to match. With one shared property, an Euler
// curve in one clip blends against a quaternion curve in another.
CurveProperty PoseProperty(CurveProperty p) {
    return p == CurveProperty::EulerRotation ? CurveProperty::QuaternionRotation : p;
}

Vector4 PoseValue(const ClipCurve& c, float t) {
    Vector4 v = c.Evaluate(t);
    if (c.property == CurveProperty::EulerRotation) {
        Quaternion q = math::Euler(Vector3(v));
        return {q.x, q.y, q.z, q.w};
    }
    return v;
}

// Poses store xyzw, while this constructor takes w first.
Quaternion Quat(const Vector4& v) {
    return Quaternion(v.w, v.x, v.y, v.z);
}

}  // namespace

void ClipBindings::Sample(GameObject& root, const AnimationClip& clip, float t,
                          const std::string& owner, Pose& out) {
    // Bindings are kept per clip, so the path search runs only for curves whose target is not
    // currently held. `out` is appended to, not cleared; the caller empties it.
    Bound& b = m_byClip[&clip];
    if (b.targets.size() != clip.curves.size()) {
        b.targets.assign(clip.curves.size(), Ref<GameObject>());
        b.warned.assign(clip.curves.size(), false);
    }
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const ClipCurve& c = clip.curves[i];
        GameObject* target = b.targets[i].get();
        if (!target) {
            if (c.path.empty()) {
                target = &root;
            } else if (Transform* tr = root.transform()->Find(c.path)) {
                target = tr->gameObject();
            }
            // Storing a null result makes the next call search again, so an object that appears
            // later is picked up.
            b.targets[i] = target;
            if (!target) {
                if (!b.warned[i])
                    Log::Warning(owner, ": clip '", clip.name, "' animates missing object '",
                                 c.path, "'");
                // Set once per curve, so a target that stays missing does not log on every sample.
                b.warned[i] = true;
                continue;
            }
        }
        out.push_back({target, PoseProperty(c.property), PoseValue(c, t)});
    }
}

// Quadratic matching by target and property. `out` is cleared first, so it must be neither `from`
// nor `to`.
void BlendPoses(const Pose& from, const Pose& to, float w, Pose& out) {
    out.clear();
    thread_local std::vector<bool> used;  // kept: a cross-fade each frame allocates nothing here
    used.assign(to.size(), false);
    for (const PoseEntry& a : from) {
        PoseEntry e = a;
        for (size_t j = 0; j < to.size(); ++j) {
            const PoseEntry& b = to[j];
            // `used` pairs each `to` entry at most once and leaves the unpaired ones for the last
            // loop.
            if (used[j] || b.target != a.target || b.property != a.property) continue;
            used[j] = true;
            switch (a.property) {
                case CurveProperty::QuaternionRotation: {
                    Quaternion q = glm::slerp(Quat(a.value), Quat(b.value), w);
                    e.value = {q.x, q.y, q.z, q.w};
                    break;
                }
                case CurveProperty::Active:
                    // On/off cannot be mixed, so it switches halfway: w = 0.49 keeps `from`, w =
                    // 0.5 takes `to`.
                    e.value = w < 0.5f ? a.value : b.value;
                    break;
                default:
                    // From 2 to 6 at w = 0.25 gives 3.
                    e.value = a.value + (b.value - a.value) * w;
            }
            break;
        }
        out.push_back(e);
    }
    for (size_t j = 0; j < to.size(); ++j)
        if (!used[j]) out.push_back(to[j]);
}

void ApplyPose(const Pose& pose) {
    for (const PoseEntry& e : pose) {
        GameObject* g = e.target;
        switch (e.property) {
            case CurveProperty::Position:
                g->transform()->SetLocalPosition(Vector3(e.value));
                break;
            case CurveProperty::EulerRotation:
            case CurveProperty::QuaternionRotation:
                g->transform()->SetLocalRotation(glm::normalize(Quat(e.value)));
                break;
            case CurveProperty::Scale:
                g->transform()->SetLocalScale(Vector3(e.value));
                break;
            case CurveProperty::Active: {
                const bool on = e.value.x > 0.5f;
                // Skipping equal values avoids a SetActive call on every frame of a held curve.
                if (g->activeSelf() != on) g->SetActive(on);
                break;
            }
            case CurveProperty::Color: {
                const Color c{e.value.x, e.value.y, e.value.z, e.value.w};
                for (auto& comp : g->components())
                    if (auto* t = dynamic_cast<ColorTarget*>(comp.get())) t->SetAnimatedColor(c);
                break;
            }
        }
    }
}

void DeliverClipEvents(GameObject& root, const AnimationClip& clip, double from, double to,
                       bool includeFrom, const std::function<bool()>& keepGoing,
                       const std::string& owner, std::unordered_set<std::string>& warned) {
    // A receiver may destroy the root, so it is watched through a Ref and tested before each use.
    Ref<GameObject> alive(&root);
    clip.VisitEvents(from, to, includeFrom, [&](const ClipEvent& e) {
        if (!alive) return false;
        // The name enters `warned` only when nothing received the message, and the set is keyed by
        // function alone: a second clip with the same unreceived event stays silent.
        if (SendMessage(root, e.function, e.argument) == 0 && warned.insert(e.function).second)
            Log::Warning(owner, ": animation event '", e.function, "' of clip '", clip.name,
                         "' has no receiver");
        // The root is tested first, so `keepGoing` is not asked once the root is gone.
        return bool(alive) && keepGoing();
    });
}

}  // namespace tf
