// First connected game controller as an input source (SDL game controller API). Does nothing
// unless the window layer has initialised SDL's game-controller subsystem, so headless runs have
// no gamepad. Left stick: "Horizontal" / "Vertical"; right stick: "Mouse X" / "Mouse Y";
// south button: "Jump" (and "Handbrake"); left shoulder or trigger: "Sprint"; face and shoulder
// buttons emulate the attack keys (west K, north H, east P, right shoulder O), d-pad up / down
// emulate U / I.
#pragma once

#include "engine/input/InputFrame.h"

namespace tf {

class GamepadSource final : public InputSource {
public:
    GamepadSource() = default;
    ~GamepadSource() override;
    GamepadSource(const GamepadSource&) = delete;
    GamepadSource& operator=(const GamepadSource&) = delete;

    float deadZone = 0.2f;
    bool connected() const { return m_controller != nullptr; }
    void Sample(const InputClock& clock, InputFrame& out) override;

private:
    void* m_controller = nullptr;  // SDL_GameController*
};

}  // namespace tf
