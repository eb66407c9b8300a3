/*
 * The setters only edit a wanted state; nothing reaches the scripted input until Commit compares
 * that state with the applied one and sends the differences. A caller therefore has to go on
 * calling Commit, since a change refused for coming too early stays wanted until a later call.
 */
#include "game/autoplay/Hands.h"

#include <algorithm>

#include "engine/input/ScriptedInput.h"

namespace game::autoplay {

void Hands::Axis(const std::string& name, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    // Rest is stored as absence, so an axis set back to 0 compares equal to one never touched and
    // leaves nothing pending.
    if (value == 0)
        m_wanted.axes.erase(name);
    else
        m_wanted.axes[name] = value;
}

void Hands::Key(int code, bool held) {
    if (held)
        m_wanted.keys.insert(code);
    else
        m_wanted.keys.erase(code);
}

void Hands::Button(const std::string& name, bool held) {
    if (held)
        m_wanted.buttons.insert(name);
    else
        m_wanted.buttons.erase(name);
}

void Hands::Tap(const std::string& path) {
    m_tap = path;
}

void Hands::LetGo() {
    // A waiting tap is not part of State, so it survives this and still goes out.
    m_wanted = State{};
}

bool Hands::pending() const {
    return !m_tap.empty() || !(m_wanted == m_applied);
}

bool Hands::Commit(double now) {
    if (!pending()) return false;
    // The slack absorbs rounding: 0.3 - 0.2 gives slightly less than 0.1 and would otherwise miss
    // its turn.
    if (m_lastChange >= 0 && now - m_lastChange < m_minInterval - 1e-9) return false;
    for (const auto& [name, value] : m_applied.axes)
        if (!m_wanted.axes.count(name)) m_input.SetAxis(name, 0);
    for (const auto& [name, value] : m_wanted.axes) {
        auto was = m_applied.axes.find(name);
        if (was == m_applied.axes.end() || was->second != value) m_input.SetAxis(name, value);
    }
    for (int k : m_applied.keys)
        if (!m_wanted.keys.count(k)) m_input.ReleaseKey(k);
    for (int k : m_wanted.keys)
        if (!m_applied.keys.count(k)) m_input.HoldKey(k);
    for (const std::string& b : m_applied.buttons)
        if (!m_wanted.buttons.count(b)) m_input.ReleaseButton(b);
    for (const std::string& b : m_wanted.buttons)
        if (!m_applied.buttons.count(b)) m_input.HoldButton(b);
    if (!m_tap.empty()) m_input.Tap(m_tap);
    m_tap.clear();
    m_applied = m_wanted;
    m_lastChange = now;
    ++m_changes;
    return true;
}

}  // namespace game::autoplay
