// The touch-control layer's world system: at step 2 of every frame it samples every source
// (scripted, keyboard, mouse, gamepad, on-screen controls, any added ones) and merges them into the
// state that `Input` reads. Axes take the contribution of largest magnitude, clamped to -1..1;
// buttons and keys are held when any source holds them. "Down" / "up" compare this sample with
// the previous one, so each lasts exactly one frame. Escape going down, from any source, raises
// AppEvents::onPauseRequested.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/GamepadSource.h"
#include "engine/input/InputFrame.h"
#include "engine/input/KeyboardSource.h"
#include "engine/input/OnScreenSource.h"
#include "engine/input/ScriptedInput.h"

namespace tf {

class InputSystem final : public WorldSystem {
public:
    InputSystem();

    // The system of the current world, or null.
    static InputSystem* Find();
    // The system of `world`, added if it has none.
    static InputSystem& Install(World& world);
    // The system of `world`, which joined it up front (an error is logged, and one added, if
    // it has none).
    static InputSystem& Of(World& world);

    void OnFrameStart(World& world) override;
    void OnInput(World& world) override;
    // Samples now (for code that drives input outside a world frame).
    void SampleNow(const InputClock& clock);

    ScriptedInput& scripted() { return m_scripted; }
    KeyboardSource& keyboard() { return m_keyboard; }
    MouseSource& mouse() { return m_mouse; }
    GamepadSource& gamepad() { return m_gamepad; }
    OnScreenSource& onScreen() { return m_onScreen; }
    void AddSource(std::unique_ptr<InputSource> source) { m_extra.push_back(std::move(source)); }

    // Names game code may ask for; asking for another logs one warning per name.
    void RegisterAxis(const std::string& name) { m_axisNames.insert(name); }
    void RegisterButton(const std::string& name) { m_buttonNames.insert(name); }

    float GetAxis(const std::string& name);
    bool GetButton(const std::string& name);
    bool GetButtonDown(const std::string& name);
    bool GetButtonUp(const std::string& name);
    bool GetKey(int code) const { return m_now.keys.count(code) > 0; }
    bool GetKeyDown(int code) const { return GetKey(code) && !m_before.keys.count(code); }
    bool GetKeyUp(int code) const { return !GetKey(code) && m_before.keys.count(code); }
    bool anyKey() const { return !m_now.keys.empty() || !m_now.buttons.empty(); }
    const InputFrame& current() const { return m_now; }

private:
    bool KnownAxis(const std::string& name);
    bool KnownButton(const std::string& name);

    ScriptedInput m_scripted;
    KeyboardSource m_keyboard;
    MouseSource m_mouse;
    GamepadSource m_gamepad;
    OnScreenSource m_onScreen;
    std::vector<std::unique_ptr<InputSource>> m_extra;

    InputFrame m_now, m_before;
    std::unordered_set<std::string> m_axisNames, m_buttonNames, m_warned;
};

// Loads a timeline file into the current world's scripted input. False with `error` set when the
// file is missing or malformed.
bool LoadInputTimeline(const std::string& file, std::string* error);

}  // namespace tf
