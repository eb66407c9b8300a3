/*
 * Runs a state machine over animation clips and applies the resulting pose to the object. Ready
 * loads the controller on first use and enters the default state, so the parameter and playback
 * calls go through it before they touch m_values or m_state. Each Advance takes at most one
 * transition, moves the clocks of the current state and of the one fading out, delivers their
 * events, then samples, blends and applies the pose. m_values runs parallel to the controller's
 * parameters, and -1 in m_state or m_fadeFrom means none.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tf {

// Shares the loaded controller but not the playback: the copy starts again with default values and
// no state.
Animator& Animator::operator=(const Animator& o) {
    Behaviour::operator=(o);
    controller = o.controller;
    speed = o.speed;
    m_ctrl = o.m_ctrl;
    m_loadedName = o.m_loadedName;
    m_loadTried = o.m_loadTried;
    ResetRuntime();
    return *this;
}

void Animator::OnEnable() {
    AnimationSystem::Install(World::Current()).Add(this);
}

void Animator::OnDisable() {
    if (auto* s = AnimationSystem::Find()) s->Remove(this);
}

const std::string& Animator::Owner() const {
    static const std::string kNone = "?";
    const std::string& name = gameObject() ? gameObject()->name : kNone;
    if (m_owner.empty() || name != m_ownerName) {
        m_ownerName = name;
        m_owner = std::string("Animator on '") + name + "'";
    }
    return m_owner;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    m_ctrl = std::move(c);
    // Recording the current name makes Ready see this controller as loaded; otherwise it would
    // replace it with the asset named in controller.
    m_loadedName = controller;
    m_loadTried = true;
    ResetRuntime();
}

void Animator::ResetRuntime() {
    m_values.clear();
    if (m_ctrl)
        for (const auto& p : m_ctrl->parameters) m_values.push_back(p.defaultValue);
    m_state = -1;
    m_fadeFrom = -1;
    m_bindings.Clear();
}

// Loads when the name differs from the one last loaded, or when nothing has been tried yet.
// m_loadTried stops a failed load from being repeated every frame. On true, a state has been
// entered and m_values is filled.
bool Animator::Ready() {
    if (m_loadedName != controller || (!m_loadTried && !m_ctrl)) {
        m_loadTried = true;
        SetController(controller.empty() ? nullptr : AnimAssets::Controller(controller));
    }
    if (m_ctrl && m_state < 0 && !m_ctrl->states.empty()) Enter(m_ctrl->defaultState, 0);
    return m_ctrl && !m_ctrl->states.empty();
}

const AnimatorController* Animator::runtimeController() {
    return Ready() ? m_ctrl.get() : nullptr;
}

// Returns the parameter's index, or -1 after a warning, so that setters do nothing and getters
// give 0 or false. m_warned limits each warning to one; the control characters in its keys keep
// them apart from plain parameter names.
int Animator::Param(const std::string& name, AnimatorParameterType want, bool allowTriggerAsBool) {
    if (!Ready()) {
        if (m_warned.insert("\x01nocontroller").second)
            Log::Warning(Owner(), " has no controller; parameter '", name, "' ignored");
        return -1;
    }
    const int i = m_ctrl->FindParameter(name);
    if (i < 0) {
        if (m_warned.insert(name).second)
            Log::Warning(Owner(), ": parameter '", name, "' does not exist");
        return -1;
    }
    const auto type = m_ctrl->parameters[size_t(i)].type;
    // Only GetBool sets allowTriggerAsBool, so a trigger can be read as a bool, but SetBool on it
    // is refused.
    const bool fits = type == want || (allowTriggerAsBool && want == AnimatorParameterType::Bool &&
                                       type == AnimatorParameterType::Trigger);
    if (!fits) {
        if (m_warned.insert(name + "\x01" + AnimatorParameterTypeName(want)).second)
            Log::Warning(Owner(), ": parameter '", name, "' is a ", AnimatorParameterTypeName(type),
                         ", not a ", AnimatorParameterTypeName(want));
        return -1;
    }
    return i;
}

void Animator::SetFloat(const std::string& n, float v) {
    if (int i = Param(n, AnimatorParameterType::Float); i >= 0) m_values[size_t(i)] = v;
}
void Animator::SetInteger(const std::string& n, int v) {
    if (int i = Param(n, AnimatorParameterType::Int); i >= 0) m_values[size_t(i)] = float(v);
}
void Animator::SetBool(const std::string& n, bool v) {
    if (int i = Param(n, AnimatorParameterType::Bool); i >= 0) m_values[size_t(i)] = v ? 1.f : 0.f;
}
void Animator::SetTrigger(const std::string& n) {
    if (int i = Param(n, AnimatorParameterType::Trigger); i >= 0) m_values[size_t(i)] = 1;
}
void Animator::ResetTrigger(const std::string& n) {
    if (int i = Param(n, AnimatorParameterType::Trigger); i >= 0) m_values[size_t(i)] = 0;
}
float Animator::GetFloat(const std::string& n) {
    int i = Param(n, AnimatorParameterType::Float);
    return i >= 0 ? m_values[size_t(i)] : 0.f;
}
int Animator::GetInteger(const std::string& n) {
    int i = Param(n, AnimatorParameterType::Int);
    return i >= 0 ? int(std::lround(m_values[size_t(i)])) : 0;
}
bool Animator::GetBool(const std::string& n) {
    int i = Param(n, AnimatorParameterType::Bool, true);
    return i >= 0 && m_values[size_t(i)] > 0.5f;
}
bool Animator::HasParameter(const std::string& n) {
    return Ready() && m_ctrl->FindParameter(n) >= 0;
}

// A normalizedTime of 0.5 in a state of length 2 gives m_time = 1. m_fresh lets the next Advance
// include events exactly at the start, and the raised m_serial tells a running Advance that the
// state changed under it.
void Animator::Enter(int state, float normalizedTime) {
    m_state = state;
    m_time = double(normalizedTime) * m_ctrl->states[size_t(state)].Length();
    m_fresh = true;
    ++m_serial;
}

void Animator::Play(const std::string& state, float normalizedTime) {
    if (!Ready()) {
        Log::Warning(Owner(), " has no controller; cannot play '", state, "'");
        return;
    }
    const int s = m_ctrl->FindState(state);
    if (s < 0) {
        if (m_warned.insert("\x02" + state).second)
            Log::Warning(Owner(), ": state '", state, "' does not exist");
        return;
    }
    m_fadeFrom = -1;
    Enter(s, normalizedTime);
}

std::string Animator::currentStateName() {
    return Ready() && m_state >= 0 ? m_ctrl->states[size_t(m_state)].name : std::string();
}

float Animator::normalizedTime() {
    if (!Ready()) return 0;
    return float(m_time / m_ctrl->states[size_t(m_state)].Length());
}

// All conditions must hold; an empty list holds too, which lets a transition depend on its exit
// time alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const TransitionCondition& c : t.conditions) {
        const float v = m_values[size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v > 0.5f;
                break;
            case ConditionMode::IfNot:
                ok = v <= 0.5f;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Take(const AnimatorTransition& t) {
    for (const TransitionCondition& c : t.conditions)
        if (m_ctrl->parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
            m_values[size_t(c.parameter)] = 0;
    if (t.duration > 0) {
        // Must be saved before Enter overwrites m_state and m_time. If a fade was already running,
        // its outgoing state is dropped and the current one takes its place.
        m_fadeFrom = m_state;
        m_fadeFromTime = m_time;
        m_fadeElapsed = 0;
        m_fadeDuration = t.duration;
    } else {
        m_fadeFrom = -1;
    }
    Enter(t.to, 0);
}

bool Animator::TryTransitions() {
    for (const AnimatorTransition& t : m_ctrl->anyState) {
        if (t.to == m_state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            Take(t);
            return true;
        }
    }
    if (m_fadeFrom >= 0) return false;  // a cross-fade is not interrupted by the state's own
    const AnimatorState& s = m_ctrl->states[size_t(m_state)];
    // m_time is not wrapped, so nt counts loop passes: 5 seconds into a state of length 2 is 2.5,
    // and an exitTime of 2.5 waits for the middle of the third pass.
    const double nt = m_time / s.Length();
    for (const AnimatorTransition& t : s.transitions) {
        if (t.hasExitTime && nt + 1e-6 < t.exitTime) continue;
        if (ConditionsHold(t)) {
            Take(t);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float dt) {
    if (!Ready() || !gameObject()) return;
    GameObject& root = *gameObject();
    // An event handler may destroy this animator, so unchanged tests self before it reads
    // m_serial.
    Ref<Animator> self(this);
    TryTransitions();

    // speed scales cross-fades too: at speed 2 a fade of 0.5 seconds lasts 0.25. A negative
    // product counts as 0, so time does not run backwards.
    const float step = std::max(0.f, dt * speed);
    // Read after TryTransitions, which may itself raise m_serial through Enter.
    const unsigned serial = m_serial;
    auto unchanged = [&] { return bool(self) && m_serial == serial; };

    // Outgoing state of a cross-fade first: its events belong before the new state's.
    if (m_fadeFrom >= 0) {
        const AnimatorState& from = m_ctrl->states[size_t(m_fadeFrom)];
        const double before = m_fadeFromTime;
        m_fadeFromTime += double(step) * from.speed;
        if (from.clip && !from.clip->events.empty())
            DeliverClipEvents(root, *from.clip, before, m_fadeFromTime, false, unchanged, Owner(),
                              m_warned);
        if (!unchanged()) return;
        m_fadeElapsed += step;
    }
    {
        const AnimatorState& cur = m_ctrl->states[size_t(m_state)];
        const double before = m_time;
        m_time += double(step) * cur.speed;
        const bool fresh = m_fresh;
        // Cleared before the events go out, since a handler that calls Play sets it again for the
        // new state.
        m_fresh = false;
        if (cur.clip && !cur.clip->events.empty())
            DeliverClipEvents(root, *cur.clip, before, m_time, fresh, unchanged, Owner(), m_warned);
        if (!unchanged()) return;
    }
    if (m_fadeFrom >= 0 && m_fadeElapsed >= m_fadeDuration - 1e-5f) m_fadeFrom = -1;

    const AnimatorState& cur = m_ctrl->states[size_t(m_state)];
    // Cleared first, so a state without a clip contributes an empty pose rather than last frame's.
    m_poseB.clear();
    if (cur.clip) m_bindings.Sample(root, *cur.clip, cur.clip->LocalTime(m_time), Owner(), m_poseB);
    if (m_fadeFrom >= 0) {
        const AnimatorState& from = m_ctrl->states[size_t(m_fadeFrom)];
        m_poseA.clear();
        if (from.clip)
            m_bindings.Sample(root, *from.clip, from.clip->LocalTime(m_fadeFromTime), Owner(),
                              m_poseA);
        // The weight is the share of the fade done: 0.1 of 0.25 seconds gives 0.4. Take starts a
        // fade only with a positive duration, so the divisor is not zero.
        BlendPoses(m_poseA, m_poseB, m_fadeElapsed / m_fadeDuration, m_blend);
        ApplyPose(m_blend);
    } else {
        ApplyPose(m_poseB);
    }
}

}  // namespace tf
