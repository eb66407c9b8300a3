// First connected game controller as an input source (SDL game controller API). Does nothing
// unless the window layer has initialised SDL's game-controller subsystem, so headless runs have
// no gamepad. Left stick: "Horizontal" / "Vertical"; right stick: "Mouse X" / "Mouse Y";
// south button: "Jump" (and "Handbrake"); left shoulder or trigger: "Sprint"; face and shoulder
// buttons emulate the attack keys (west K, north H, east P, right shoulder O), d-pad up / down
// emulate U / I.
#pragma once

#include <functional>
#include <string>

#include "engine/input/InputFrame.h"

namespace tf {

// The log line of a controller connecting, from the device or from a recording of one.
void LogGamepadConnected(const std::string& name);

class GamepadSource final : public InputSource {
public:
    GamepadSource() = default;
    ~GamepadSource() override;
    GamepadSource(const GamepadSource&) = delete;
    GamepadSource& operator=(const GamepadSource&) = delete;

    float deadZone = 0.2f;
    bool connected() const { return m_controller != nullptr; }
    // Told the name of each controller that connects (a session recorder).
    std::function<void(const std::string& name)> onConnected;
    void Sample(const InputClock& clock, InputFrame& out) override;

private:
    void* m_controller = nullptr;  // SDL_GameController*
};

}  // namespace tf
