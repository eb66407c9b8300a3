/*
 * Passes pointer events on to the control found on the same object. Each handler looks the control
 * up afresh and does nothing when there is none, so no reference is held between events. The
 * pointer id travels with each call, which lets the control tell several fingers apart.
 */
#include "engine/kits/OnScreenBridge.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/OnScreenControls.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/RectTransform.h"

namespace tf {

VirtualJoystick* OnScreenStick::Stick() const {
    return GetComponent<VirtualJoystick>();
}

void OnScreenStick::OnPointerDown(PointerEventData& e) {
    VirtualJoystick* stick = Stick();
    if (!stick) return;
    // Fitted before the press is passed on, so PointerDown already works with the current layout.
    // A 300 by 200 element gives a radius of 100; the floor of 1 keeps a collapsed element from
    // giving zero.
    if (auto* rt = GetComponent<RectTransform>(); rt && fitToRect) {
        const Rect r = rt->screenRect();
        stick->center = r.center();
        stick->radius = std::max(1.0f, 0.5f * std::min(r.width, r.height));
    }
    stick->PointerDown(e.pointerId, e.position);
}

void OnScreenStick::OnDrag(PointerEventData& e) {
    if (VirtualJoystick* stick = Stick()) stick->PointerDrag(e.pointerId, e.position);
}

void OnScreenStick::OnPointerUp(PointerEventData& e) {
    if (VirtualJoystick* stick = Stick()) stick->PointerUp(e.pointerId);
}

// A finger still down when the element is switched off must not leave the stick held.
void OnScreenStick::OnDisable() {
    if (VirtualJoystick* stick = Stick()) stick->ReleaseAllPointers();
}

void OnScreenStick::Reflect(TypeInfo& t) {
    t.Field("fitToRect", &OnScreenStick::fitToRect);
}

VirtualButton* OnScreenButton::Control() const {
    return GetComponent<VirtualButton>();
}

void OnScreenButton::OnPointerDown(PointerEventData& e) {
    if (VirtualButton* b = Control()) b->PointerDown(e.pointerId);
}

void OnScreenButton::OnPointerUp(PointerEventData& e) {
    if (VirtualButton* b = Control()) b->PointerUp(e.pointerId);
}

void OnScreenButton::OnDisable() {
    if (VirtualButton* b = Control()) b->ReleaseAllPointers();
}

void OnScreenButton::Reflect(TypeInfo&) {}

}  // namespace tf
