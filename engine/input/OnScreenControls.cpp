/*
 * Turns pointer events on a stick and on buttons into axes, buttons and keys. Controls join the
 * world's on-screen source when enabled and leave it when disabled. Pointer calls only update each
 * control's state; Contribute later writes that state into the frame being sampled.
 */
#include "engine/input/OnScreenControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace tf {

void OnScreenControl::OnEnable() {
    InputSystem::Install(World::Current()).onScreen().Add(this);
}

void OnScreenControl::OnDisable() {
    // Without this, a control disabled under a finger would still be pressed when enabled again.
    ReleaseAllPointers();
    if (InputSystem* s = InputSystem::Find()) s->onScreen().Remove(this);
}

// --- joystick --------------------------------------------------------------------------------

bool VirtualJoystick::PointerDown(int pointerId, Vector2 screenPos) {
    if (m_pointer >= 0 || !isActiveAndEnabled()) return false;
    if (glm::length(screenPos - center) > radius) return false;
    m_pointer = pointerId;
    Track(screenPos);
    return true;
}

void VirtualJoystick::PointerDrag(int pointerId, Vector2 screenPos) {
    if (pointerId == m_pointer) Track(screenPos);
}

void VirtualJoystick::PointerUp(int pointerId) {
    if (pointerId != m_pointer) return;
    m_pointer = -1;
    m_value = {0, 0};
}

void VirtualJoystick::Track(Vector2 screenPos) {
    // With center (150, 930) and radius 120, a touch at (210, 870) gives (0.5, -0.5), flipped to
    // (0.5, 0.5). The lower bound of 1 avoids dividing by a zero radius.
    Vector2 d = (screenPos - center) / std::max(radius, 1.f);
    d.y = -d.y;
    float len = glm::length(d);
    // A drag may leave the radius; the direction is kept and the length becomes 1.
    if (len > 1) d /= len;
    m_value = len < deadZone ? Vector2{0, 0} : d;
}

void VirtualJoystick::Contribute(InputFrame& out) {
    if (m_pointer < 0) return;
    if (!horizontalAxis.empty() && m_value.x != 0) out.SetAxis(horizontalAxis, m_value.x);
    if (!verticalAxis.empty() && m_value.y != 0) out.SetAxis(verticalAxis, m_value.y);
}

void VirtualJoystick::ReleaseAllPointers() {
    m_pointer = -1;
    m_value = {0, 0};
}

// --- button ----------------------------------------------------------------------------------

VirtualButton& VirtualButton::operator=(const VirtualButton& o) {
    // Presses and a pending tap are not copied: a new copy starts unpressed, and an existing
    // target keeps its own.
    OnScreenControl::operator=(o);
    buttonName = o.buttonName;
    keyCode = o.keyCode;
    axisName = o.axisName;
    axisValue = o.axisValue;
    m_bindingOn = o.m_bindingOn;
    return *this;
}

void VirtualButton::PointerDown(int pointerId) {
    if (!m_bindingOn || !isActiveAndEnabled()) return;
    // A repeated down must not add the pointer twice.
    if (std::find(m_pointers.begin(), m_pointers.end(), pointerId) != m_pointers.end()) return;
    m_pointers.push_back(pointerId);
    m_tapped = true;
}

void VirtualButton::PointerUp(int pointerId) {
    m_pointers.erase(std::remove(m_pointers.begin(), m_pointers.end(), pointerId),
                     m_pointers.end());
}

void VirtualButton::Tap() {
    if (m_bindingOn && isActiveAndEnabled()) m_tapped = true;
}

void VirtualButton::SetPressBindingEnabled(bool on) {
    m_bindingOn = on;
    if (!on) ReleaseAllPointers();
}

void VirtualButton::Contribute(InputFrame& out) {
    // A tap is used up even while the binding is off, so it cannot fire later.
    if (!m_bindingOn || (!m_tapped && m_pointers.empty())) {
        m_tapped = false;
        return;
    }
    m_tapped = false;
    if (!buttonName.empty()) out.buttons.insert(buttonName);
    if (keyCode > 0) out.keys.insert(keyCode);
    if (!axisName.empty()) out.SetAxis(axisName, axisValue);
}

void VirtualButton::ReleaseAllPointers() {
    m_pointers.clear();
    m_tapped = false;
}

}  // namespace tf
