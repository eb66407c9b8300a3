#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/OnScreenControls.h"

namespace tf {
namespace {

// The object at a slash path whose first part names an active object ("Canvas/HUD/Jump").
GameObject* FindByPath(const std::string& path) {
    const size_t slash = path.find('/');
    GameObject* root = GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

}  // namespace

void ScriptedInput::SetTimeline(InputTimeline timeline) {
    m_timeline = std::move(timeline);
    m_next = 0;
    m_started = false;
    m_frame = 0;
    m_time = 0;
}

void ScriptedInput::Schedule(const InputAction& action) {
    m_timeline.actions.push_back(action);
}

void ScriptedInput::SetAxis(const std::string& name, float value) {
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
    }
}

bool ScriptedInput::DeliverTap(const std::string& path) {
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
    if (!m_started) {
        m_started = true;
        m_startFrame = clock.frame - 1;
        m_startTime = clock.time;
    }
    m_frame = clock.frame - m_startFrame;
    m_time = clock.time - m_startTime;
    // Actions due now are applied in timeline order; frame- and time-placed ones may interleave.
    auto due = [&](const InputAction& a) {
        return a.frame >= 0 ? a.frame <= m_frame : a.time <= m_time + 1e-6;
    };
    auto& acts = m_timeline.actions;
    for (size_t i = m_next; i < acts.size(); ++i) {
        if (!due(acts[i])) continue;
        Apply(acts[i]);
        // Keep the applied ones ahead of m_next, in order, so later scans skip them.
        std::rotate(acts.begin() + long(m_next), acts.begin() + long(i),
                    acts.begin() + long(i) + 1);
        ++m_next;
    }

    std::vector<std::string> taps;
    taps.swap(m_taps);
    for (auto& p : taps) DeliverTap(p);

    for (auto& [name, v] : m_axes)
        if (v != 0) out.SetAxis(name, v);
    for (auto& b : m_heldButtons) out.buttons.insert(b);
    for (auto& b : m_pressedButtons) out.buttons.insert(b);
    for (int k : m_heldKeys) out.keys.insert(k);
    for (int k : m_pressedKeys) out.keys.insert(k);
    m_pressedButtons.clear();
    m_pressedKeys.clear();
}

}  // namespace tf
