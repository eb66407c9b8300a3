// Animator: runs an animator controller's state machine on its object. Parameters are set by
// name; a transition whose conditions hold (and whose exit time has come) is taken when the
// animator advances, consuming the triggers it tested; a cross-fade blends the poses of both
// states over its duration while both advance and both deliver their clip events. `Play` jumps
// at once. Advanced by the AnimationSystem at step 7 of the frame.
// An unknown parameter name (or one of another type) is ignored with one warning per name.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class Animator final : public Behaviour {
    TF_COMPONENT(Animator)
public:
    static void Reflect(TypeInfo& t);
    std::string controller;  // asset name, loaded through AnimAssets when first needed
    float speed = 1;

    Animator() = default;
    Animator(const Animator& o) : Behaviour(o) { *this = o; }
    // Copies settings only; the copy starts in the default state with default parameters.
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    Animator& operator=(const Animator& o);

    void SetController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* runtimeController();

    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name);
    int GetInteger(const std::string& name);
    bool GetBool(const std::string& name);  // bools and triggers
    bool HasParameter(const std::string& name);

    // Enters `state` at once (at `normalizedTime`), dropping any cross-fade in progress.
    void Play(const std::string& state, float normalizedTime = 0);

    // The state entered last (the destination while cross-fading); empty before any.
    std::string currentStateName();
    bool IsInState(const std::string& state) { return currentStateName() == state; }
    float normalizedTime();
    bool inTransition() const { return m_fadeFrom >= 0; }

    // One animation step; the AnimationSystem calls it with the frame's delta time.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool Ready();
    void ResetRuntime();
    int Param(const std::string& name, AnimatorParameterType want, bool allowTriggerAsBool = false);
    void Enter(int state, float normalizedTime);
    bool TryTransitions();
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Take(const AnimatorTransition& t);
    // "<kind> on '<object>'" for messages; made again only when the object's name changes, so
    // playing allocates nothing for it per frame.
    const std::string& Owner() const;
    mutable std::string m_owner, m_ownerName;

    std::shared_ptr<const AnimatorController> m_ctrl;
    std::string m_loadedName;
    bool m_loadTried = false;
    std::vector<float> m_values;
    std::unordered_set<std::string> m_warned;

    int m_state = -1;
    double m_time = 0;     // play time in the current state (seconds, scaled by state speed)
    bool m_fresh = false;  // the current state's events at its start time are still due
    int m_fadeFrom = -1;
    double m_fadeFromTime = 0;
    float m_fadeElapsed = 0, m_fadeDuration = 0;
    unsigned m_serial = 0;  // bumped on every state change, so event delivery can notice one

    ClipBindings m_bindings;
    Pose m_poseA, m_poseB, m_blend;
};

}  // namespace tf
