// Scene-data descriptions of the on-screen controls. Pointer events reach them through the UI
// bridge components (OnScreenStick / OnScreenButton in the kits).
#include "engine/input/InputReflect.h"

#include "engine/input/OnScreenControls.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

// The strings are the names scene data uses, so they must stay stable even if a member is renamed.
void VirtualJoystick::Reflect(TypeInfo& t) {
    t.Field("center", &VirtualJoystick::center);
    t.Field("radius", &VirtualJoystick::radius);
    t.Field("deadZone", &VirtualJoystick::deadZone);
    t.Field("horizontalAxis", &VirtualJoystick::horizontalAxis);
    t.Field("verticalAxis", &VirtualJoystick::verticalAxis);
    t.Method("ReleaseAllPointers", &VirtualJoystick::ReleaseAllPointers);
}

void VirtualButton::Reflect(TypeInfo& t) {
    t.Field("buttonName", &VirtualButton::buttonName);
    t.Field("keyCode", &VirtualButton::keyCode);
    t.Field("axisName", &VirtualButton::axisName);
    t.Field("axisValue", &VirtualButton::axisValue);
    // The described name differs from the member's: the private m_bindingOn appears as
    // pressBindingEnabled, next to the setter registered below.
    t.Field("pressBindingEnabled", &VirtualButton::m_bindingOn);
    t.Method("Tap", &VirtualButton::Tap);
    t.Method("SetPressBindingEnabled", &VirtualButton::SetPressBindingEnabled);
}

void RegisterInputTypes() {
    // A local static is initialised on the first call only, even when threads race to it, so each
    // type is registered once. The lambda returns a bool merely to give the static a value.
    static const bool once = [] {
        TypeRegistry::Register<VirtualJoystick>();
        TypeRegistry::Register<VirtualButton>();
        return true;
    }();
    (void)once;
}

}  // namespace tf
