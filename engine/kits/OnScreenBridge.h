// Bridges from the UI's pointer events to the on-screen controls of the input layer: put one on
// a UI element (a RectTransform with a raycast-target graphic) beside the VirtualJoystick or
// VirtualButton it drives. The input layer sits below the UI, so the handlers live here.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace tf {

class TypeInfo;
class VirtualJoystick;
class VirtualButton;

// Feeds presses, drags and releases on its element to the VirtualJoystick on the same object.
class OnScreenStick final : public Behaviour,
                            public IPointerDownHandler,
                            public IDragHandler,
                            public IPointerUpHandler {
    TF_COMPONENT(OnScreenStick)
public:
    static void Reflect(TypeInfo& t);
    // At each press, centre the stick on the element and make its radius half the element's
    // smaller side, so the stick follows the layout at any screen size.
    bool fitToRect = true;

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    VirtualJoystick* Stick() const;
};

// Holds the VirtualButton on the same object while a pointer is down on its element; a scripted
// tap on the element (press and release in one frame) counts as one held frame.
class OnScreenButton final : public Behaviour,
                             public IPointerDownHandler,
                             public IPointerUpHandler {
    TF_COMPONENT(OnScreenButton)
public:
    static void Reflect(TypeInfo& t);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    VirtualButton* Control() const;
};

}  // namespace tf
