// On-screen controls of the touch-control layer: a joystick and buttons that take pointer events
// (touch or mouse, several pointers at once) in screen pixels (origin top-left, Y down) and feed
// the same axes, buttons and keys as the keyboard. The UI layer does the hit testing against its
// rectangles and forwards pointer events; these classes hold only the control logic.
// A control contributes while it is enabled and its object is active.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/input/InputFrame.h"

namespace tf {

class TypeInfo;

class OnScreenControl : public Behaviour {
public:
    OnScreenControl() = default;
    OnScreenControl(const OnScreenControl& o) : Behaviour(o) {}
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    OnScreenControl& operator=(const OnScreenControl& o) {
        Behaviour::operator=(o);
        return *this;
    }

    virtual void Contribute(InputFrame& out) = 0;
    // Lets go of every pointer (the control was hidden or switched off).
    virtual void ReleaseAllPointers() = 0;

    void OnEnable() override;
    void OnDisable() override;
};

// Stick around `center` with `radius` pixels: the pointer's offset divided by the radius, clamped
// to the unit circle, gives the two axes (up on screen is positive vertical). The first pointer
// that goes down inside the radius owns the stick until it goes up.
class VirtualJoystick final : public OnScreenControl {
    TF_COMPONENT(VirtualJoystick)
public:
    static void Reflect(TypeInfo& t);
    Vector2 center{150, 930};
    float radius = 120;
    float deadZone = 0.05f;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    // True when this stick took the pointer.
    bool PointerDown(int pointerId, Vector2 screenPos);
    void PointerDrag(int pointerId, Vector2 screenPos);
    void PointerUp(int pointerId);

    Vector2 value() const { return m_value; }
    bool captured() const { return m_pointer >= 0; }

    void Contribute(InputFrame& out) override;
    void ReleaseAllPointers() override;

private:
    void Track(Vector2 screenPos);
    int m_pointer = -1;
    Vector2 m_value{0, 0};
};

// A button that holds a named button, an emulated key and/or an axis value while any pointer is
// down on it. A tap (down and up before the next sample) still counts as one held frame.
// Its press binding can be switched off (a cooling-down attack button): then pointers do not press
// it, and switching it off lets go of any press in progress.
class VirtualButton final : public OnScreenControl {
    TF_COMPONENT(VirtualButton)
public:
    static void Reflect(TypeInfo& t);
    std::string buttonName;  // e.g. "Jump"; empty: none
    int keyCode = 0;         // emulated key code; 0: none
    std::string axisName;    // e.g. "Jump"; empty: none
    float axisValue = 1;

    void PointerDown(int pointerId);
    void PointerUp(int pointerId);
    // A press lasting one sample, as a scripted tap or a click on the UI.
    void Tap();

    void SetPressBindingEnabled(bool on);
    bool pressBindingEnabled() const { return m_bindingOn; }
    bool held() const { return !m_pointers.empty(); }

    void Contribute(InputFrame& out) override;
    void ReleaseAllPointers() override;

    VirtualButton() = default;
    VirtualButton(const VirtualButton& o) : OnScreenControl(o) { *this = o; }
    VirtualButton& operator=(const VirtualButton& o);

private:
    std::vector<int> m_pointers;
    bool m_tapped = false;
    bool m_bindingOn = true;
};

}  // namespace tf
