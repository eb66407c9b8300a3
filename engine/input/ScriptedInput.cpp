/*
 * Plays a timeline of actions, plus input set directly by code, as one input source. The actions
 * stay in one list while three index queues (window events, frame-placed, time-placed) are each
 * sorted by due moment and read through a cursor that only moves forward. BeginFrame hands out
 * window events; Sample applies the other due actions to the held and pressed state, delivers taps
 * and then writes that state into the frame. Whichever of the two runs first fixes the frame from
 * which the timeline counts.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/GamepadSource.h"
#include "engine/input/OnScreenControls.h"

namespace tf {
namespace {

// The object at a slash path whose first part names an active object ("Canvas/HUD/Jump").
GameObject* FindByPath(const std::string& path) {
    // Without a slash the whole path is the root's name, and the root itself is the result.
    const size_t slash = path.find('/');
    GameObject* root = GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

// When a time-placed action is due, for sorting: a NaN time is never reached.
double DueTime(const InputAction& a) {
    // Comparing NaN directly would break the ordering that the sorts and upper_bound rely on.
    // Infinity puts such actions last, where they block no others.
    return std::isnan(a.time) ? std::numeric_limits<double>::infinity() : a.time;
}

}  // namespace

// Restarts the counting as well as the actions: the next BeginFrame or Sample becomes frame 1.
// Axes, keys and buttons already held stay as they are until released.
void ScriptedInput::SetTimeline(InputTimeline timeline) {
    m_timeline = std::move(timeline);
    m_byFrame.clear();
    m_byTime.clear();
    m_window.clear();
    const auto& acts = m_timeline.actions;
    for (size_t i = 0; i < acts.size(); ++i)
        (acts[i].windowEvent() ? m_window : acts[i].frame >= 0 ? m_byFrame : m_byTime).push_back(i);
    // Stable sorting keeps file order among actions due at the same moment.
    std::stable_sort(m_window.begin(), m_window.end(),
                     [&](size_t a, size_t b) { return acts[a].frame < acts[b].frame; });
    std::stable_sort(m_byFrame.begin(), m_byFrame.end(),
                     [&](size_t a, size_t b) { return acts[a].frame < acts[b].frame; });
    std::stable_sort(m_byTime.begin(), m_byTime.end(),
                     [&](size_t a, size_t b) { return DueTime(acts[a]) < DueTime(acts[b]); });
    m_frameCursor = m_timeCursor = m_windowCursor = 0;
    m_applied = 0;
    m_started = m_timeStarted = false;
    m_frame = 0;
    m_time = 0;
}

// Frame and time count from the start of the timeline, not of the world.
void ScriptedInput::Schedule(const InputAction& action) {
    m_timeline.actions.push_back(action);
    Enqueue(m_timeline.actions.size() - 1);
}

// Inserts a newly added action after every pending one due no later (its index is the highest).
void ScriptedInput::Enqueue(size_t index) {
    // The search starts at the cursor, so entries already played are never moved. With frames 5,
    // 8, 8 and 12 pending, a new 8 goes after the second 8; an overdue action lands at the cursor
    // and runs at the next chance.
    const auto& acts = m_timeline.actions;
    if (acts[index].windowEvent()) {
        auto at =
            std::upper_bound(m_window.begin() + long(m_windowCursor), m_window.end(), index,
                             [&](size_t a, size_t b) { return acts[a].frame < acts[b].frame; });
        m_window.insert(at, index);
    } else if (acts[index].frame >= 0) {
        auto at =
            std::upper_bound(m_byFrame.begin() + long(m_frameCursor), m_byFrame.end(), index,
                             [&](size_t a, size_t b) { return acts[a].frame < acts[b].frame; });
        m_byFrame.insert(at, index);
    } else {
        auto at = std::upper_bound(
            m_byTime.begin() + long(m_timeCursor), m_byTime.end(), index,
            [&](size_t a, size_t b) { return DueTime(acts[a]) < DueTime(acts[b]); });
        m_byTime.insert(at, index);
    }
}

void ScriptedInput::SetAxis(const std::string& name, float value) {
    // The value persists over later samples until it is set again; setting 0 ends the
    // contribution.
    m_axes[name] = std::clamp(value, -1.f, 1.f);
}
void ScriptedInput::HoldKey(int code) {
    m_heldKeys.insert(code);
}
void ScriptedInput::ReleaseKey(int code) {
    m_heldKeys.erase(code);
}
void ScriptedInput::PressKey(int code) {
    m_pressedKeys.insert(code);
}
void ScriptedInput::HoldButton(const std::string& name) {
    m_heldButtons.insert(name);
}
void ScriptedInput::ReleaseButton(const std::string& name) {
    m_heldButtons.erase(name);
}
void ScriptedInput::PressButton(const std::string& name) {
    m_pressedButtons.insert(name);
}
void ScriptedInput::Tap(const std::string& path) {
    m_taps.push_back(path);
}

// Clears current input and undelivered taps only; the timeline and its cursors go on, so later
// actions still run.
void ScriptedInput::ReleaseAll() {
    m_axes.clear();
    m_heldButtons.clear();
    m_pressedButtons.clear();
    m_heldKeys.clear();
    m_pressedKeys.clear();
    m_taps.clear();
}

void ScriptedInput::Apply(const InputAction& a) {
    using K = InputAction::Kind;
    // Tells keys from buttons for press, hold and release; the parser guarantees a non-empty name
    // for buttons.
    const bool isKey = a.name.empty();
    switch (a.kind) {
        case K::Axis:
            SetAxis(a.name, a.value);
            break;
        case K::Press:
            isKey ? PressKey(a.key) : PressButton(a.name);
            break;
        case K::Hold:
            isKey ? HoldKey(a.key) : HoldButton(a.name);
            break;
        case K::Release:
            isKey ? ReleaseKey(a.key) : ReleaseButton(a.name);
            break;
        case K::Tap:
            Tap(a.name);
            break;
        case K::Gamepad:
            LogGamepadConnected(a.name);
            break;
        default:  // window and run events are not sampled
            break;
    }
}

void ScriptedInput::StartAt(long worldFrame) {
    if (m_started) return;
    m_started = true;
    // One less than the current frame, so counting starts at 1: started in world frame 500, the
    // base is 499 and 500 - 499 = 1.
    m_startFrame = worldFrame - 1;
}

void ScriptedInput::BeginFrame(long worldFrame) {
    StartAt(worldFrame);
    const long frame = worldFrame - m_startFrame;
    const auto& acts = m_timeline.actions;
    // Using <= also catches up on events whose frames were skipped.
    for (; m_windowCursor < m_window.size() && acts[m_window[m_windowCursor]].frame <= frame;
         ++m_windowCursor) {
        const InputAction& a = acts[m_window[m_windowCursor]];
        ++m_applied;
        if (m_windowHandler)
            m_windowHandler(a);
        else
            Log::Warning("scripted input: no window to take a window event at frame ", a.frame);
    }
}

bool ScriptedInput::DeliverTap(const std::string& path) {
    // The handler gets the first chance; a button found by path is tried only when there is no
    // handler or it declines.
    if (m_tapHandler && m_tapHandler(path)) return true;
    if (GameObject* go = FindByPath(path)) {
        if (auto* b = go->GetComponent<VirtualButton>()) {
            b->Tap();
            return true;
        }
    }
    Log::Warning("scripted input: no UI element at '", path, "'");
    return false;
}

void ScriptedInput::Sample(const InputClock& clock, InputFrame& out) {
    StartAt(clock.frame);
    // The time origin is set apart from the frame origin because BeginFrame may start the timeline
    // without a clock.
    if (!m_timeStarted) {
        m_timeStarted = true;
        m_startTime = clock.time;
    }
    m_frame = clock.frame - m_startFrame;
    m_time = clock.time - m_startTime;
    // Actions due now are applied in file order, frame- and time-placed ones interleaved.
    const auto& acts = m_timeline.actions;
    m_due.clear();
    for (; m_frameCursor < m_byFrame.size() && acts[m_byFrame[m_frameCursor]].frame <= m_frame;
         ++m_frameCursor)
        m_due.push_back(m_byFrame[m_frameCursor]);
    // The small tolerance absorbs rounding in summed frame times: an action at 0.5 is due when the
    // clock reads 0.4999995. A NaN time fails the comparison and never runs.
    for (; m_timeCursor < m_byTime.size() && acts[m_byTime[m_timeCursor]].time <= m_time + 1e-6;
         ++m_timeCursor)
        m_due.push_back(m_byTime[m_timeCursor]);
    std::sort(m_due.begin(), m_due.end());  // by index: file order
    // All actions apply before any state is written: a hold and its release due in one sample
    // cancel out, but a press survives a release, which touches only the held sets.
    for (size_t i : m_due) Apply(acts[i]);
    m_applied += m_due.size();

    std::vector<std::string> taps;
    // Swapped out first, so a tap queued during delivery waits for the next sample instead of
    // changing the list being walked.
    taps.swap(m_taps);
    for (auto& p : taps) DeliverTap(p);

    for (auto& [name, v] : m_axes)
        if (v != 0) out.SetAxis(name, v);
    for (auto& b : m_heldButtons) out.buttons.insert(b);
    for (auto& b : m_pressedButtons) out.buttons.insert(b);
    for (int k : m_heldKeys) out.keys.insert(k);
    for (int k : m_pressedKeys) out.keys.insert(k);
    // Presses last one sample; held keys, held buttons and axes carry over.
    m_pressedButtons.clear();
    m_pressedKeys.clear();
}

}  // namespace tf
