#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/KeyCodes.h"
#include "engine/render/AppEvents.h"

namespace tf {

InputSystem::InputSystem() {
    for (const char* a : {"Horizontal", "Vertical", "Jump", "Mouse X", "Mouse Y"}) RegisterAxis(a);
    for (const char* b : {"Jump", "Sprint", "Handbrake"}) RegisterButton(b);
}

InputSystem* InputSystem::Find() {
    return World::HasCurrent() ? World::Current().GetSystem<InputSystem>() : nullptr;
}

InputSystem& InputSystem::Install(World& world) {
    if (auto* s = world.GetSystem<InputSystem>()) return *s;
    return world.AddSystem<InputSystem>();
}

InputSystem& InputSystem::Of(World& world) {
    InputSystem* s = world.GetSystem<InputSystem>();
    if (!s) {
        Log::Error("InputSystem::Of: this world has no input system; adding one");
        return Install(world);
    }
    return *s;
}

void InputSystem::OnFrameStart(World& world) {
    m_scripted.BeginFrame(world.frameCount() + 1);
}

void InputSystem::OnInput(World& world) {
    SampleNow({world.frameCount(), world.time()});
}

void InputSystem::SampleNow(const InputClock& clock) {
    std::swap(m_before, m_now);
    // Axes keep their entries from frame to frame at zero, so a held stick allocates nothing per
    // frame; an axis no source sets reads 0 either way. Buttons and keys count by presence.
    for (auto& [name, v] : m_now.axes) v = 0;
    m_now.buttons.clear();
    m_now.keys.clear();
    // Scripted taps may press on-screen buttons, so the script goes before them.
    m_scripted.Sample(clock, m_now);
    m_keyboard.Sample(clock, m_now);
    m_mouse.Sample(clock, m_now);
    m_gamepad.Sample(clock, m_now);
    m_onScreen.Sample(clock, m_now);
    for (auto& s : m_extra) s->Sample(clock, m_now);
    for (auto& [name, v] : m_now.axes) v = std::clamp(v, -1.f, 1.f);
    // Escape asks for a pause whichever source pressed it (the window's keyboard, a gamepad's
    // Start, a timeline), so scripted runs reach the pause exactly as a player does.
    if (GetKeyDown(KeyCode::Escape)) AppEvents::onPauseRequested.Raise(PauseReason::EscapeKey);
}

bool InputSystem::KnownAxis(const std::string& name) {
    if (m_axisNames.count(name)) return true;
    if (m_warned.insert("axis:" + name).second)
        Log::Warning("Input: axis '", name, "' is not set up");
    return false;
}

bool InputSystem::KnownButton(const std::string& name) {
    if (m_buttonNames.count(name)) return true;
    if (m_warned.insert("button:" + name).second)
        Log::Warning("Input: button '", name, "' is not set up");
    return false;
}

float InputSystem::GetAxis(const std::string& name) {
    if (!KnownAxis(name)) return 0;
    auto it = m_now.axes.find(name);
    return it == m_now.axes.end() ? 0.f : it->second;
}

bool InputSystem::GetButton(const std::string& name) {
    return KnownButton(name) && m_now.buttons.count(name);
}

bool InputSystem::GetButtonDown(const std::string& name) {
    return KnownButton(name) && m_now.buttons.count(name) && !m_before.buttons.count(name);
}

bool InputSystem::GetButtonUp(const std::string& name) {
    return KnownButton(name) && !m_now.buttons.count(name) && m_before.buttons.count(name);
}

bool LoadInputTimeline(const std::string& file, std::string* error) {
    auto t = InputTimeline::LoadFile(file, error);
    if (!t) return false;
    InputSystem::Of(World::Current()).scripted().SetTimeline(std::move(*t));
    return true;
}

}  // namespace tf
