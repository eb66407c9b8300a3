/*
 * Forwards each static query to the InputSystem of the current world, looked up afresh on every
 * call, so answers follow a change of world.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace tf {

float Input::GetAxis(const std::string& name) {
    auto* s = InputSystem::Find();
    return s ? s->GetAxis(name) : 0.f;
}
bool Input::GetButton(const std::string& name) {
    auto* s = InputSystem::Find();
    return s && s->GetButton(name);
}
// Compares the two latest samples, so repeated calls agree until the next sample is taken. A name
// that was never registered reads as false.
bool Input::GetButtonDown(const std::string& name) {
    auto* s = InputSystem::Find();
    return s && s->GetButtonDown(name);
}
bool Input::GetButtonUp(const std::string& name) {
    auto* s = InputSystem::Find();
    return s && s->GetButtonUp(name);
}
bool Input::GetKey(int code) {
    auto* s = InputSystem::Find();
    return s && s->GetKey(code);
}
bool Input::GetKeyDown(int code) {
    auto* s = InputSystem::Find();
    return s && s->GetKeyDown(code);
}
bool Input::GetKeyUp(int code) {
    auto* s = InputSystem::Find();
    return s && s->GetKeyUp(code);
}
bool Input::anyKey() {
    auto* s = InputSystem::Find();
    return s && s->anyKey();
}

}  // namespace tf
