// Physical keyboard as an input source. The window layer forwards key events (SDL key codes);
// arrows and WASD drive "Horizontal" / "Vertical", Space is the "Jump" button and axis and the
// "Handbrake" button, Shift is "Sprint", and every printable key is also reported as its emulated
// key code. A key pressed and released between two samples still counts as held for one frame.
#pragma once

#include <unordered_set>

#include "engine/input/InputFrame.h"

namespace tf {

class KeyboardSource final : public InputSource {
public:
    void OnKey(int sdlKeycode, bool down);
    // Forgets every held key (window focus lost).
    void ReleaseAll();
    void Sample(const InputClock& clock, InputFrame& out) override;

private:
    std::unordered_set<int> m_held;
    std::unordered_set<int> m_tapped;  // went down since the last sample
};

// Relative mouse motion as the "Mouse X" / "Mouse Y" axes: pixels moved since the last sample
// times `sensitivity`, clamped to -1..1. Screen Y grows downwards; "Mouse Y" is positive upwards.
class MouseSource final : public InputSource {
public:
    float sensitivity = 0.05f;
    void OnMotion(float dxPixels, float dyPixels);
    void Sample(const InputClock& clock, InputFrame& out) override;

private:
    float m_dx = 0, m_dy = 0;
};

}  // namespace tf
