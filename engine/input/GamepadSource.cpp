/*
 * Polls one controller per sample and turns its state into axis, button and key contributions.
 * Sample keeps the open handle in m_controller between calls, drops it once the subsystem is down
 * or the device is detached, and scans for a replacement in the same call. Each analogue reading
 * passes through Stick before it is used.
 */
#include "engine/input/GamepadSource.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/KeyCodes.h"

namespace tf {
namespace {

// With a dead zone of 0.2, a raw 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and full deflection still
// gives 1. The dead zone must stay below 1, or the division breaks down.
float Stick(SDL_GameController* c, SDL_GameControllerAxis axis, float deadZone) {
    float v = float(SDL_GameControllerGetAxis(c, axis)) / 32767.f;
    // The axis range is lopsided: -32768 / 32767 falls just under -1.
    if (v < -1) v = -1;
    if (std::fabs(v) < deadZone) return 0;
    // Rescale so the value leaves the dead zone at 0 rather than jumping to deadZone.
    return (v - std::copysign(deadZone, v)) / (1 - deadZone);
}

}  // namespace

void LogGamepadConnected(const std::string& name) {
    Log::Info("gamepad connected: ", name);
}

GamepadSource::~GamepadSource() {
    // Shutting the subsystem down closes its controllers, so the handle may be closed here only
    // while SDL still runs it.
    if (m_controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
}

void GamepadSource::Sample(const InputClock&, InputFrame& out) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // The handle went with the subsystem, so it is forgotten without a close.
        m_controller = nullptr;
        return;
    }
    auto* c = static_cast<SDL_GameController*>(m_controller);
    if (c && !SDL_GameControllerGetAttached(c)) {
        SDL_GameControllerClose(c);
        c = nullptr;
        m_controller = nullptr;
    }
    if (!c) {
        for (int i = 0; i < SDL_NumJoysticks() && !c; ++i)
            if (SDL_IsGameController(i)) c = SDL_GameControllerOpen(i);
        if (!c) return;
        m_controller = c;
        const std::string name = SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?";
        LogGamepadConnected(name);
        // m_controller is already set, so connected() is true inside the callback.
        if (onConnected) onConnected(name);
    }
    auto axis = [&](const char* name, float v) {
        if (v != 0) out.SetAxis(name, v);
    };
    axis("Horizontal", Stick(c, SDL_CONTROLLER_AXIS_LEFTX, deadZone));
    // SDL's Y axes grow downwards; the sign flip makes up positive.
    axis("Vertical", -Stick(c, SDL_CONTROLLER_AXIS_LEFTY, deadZone));
    axis("Mouse X", Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, deadZone));
    axis("Mouse Y", -Stick(c, SDL_CONTROLLER_AXIS_RIGHTY, deadZone));
    auto button = [&](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(c, b) != 0;
    };
    if (button(SDL_CONTROLLER_BUTTON_A)) {
        out.buttons.insert("Jump");
        out.buttons.insert("Handbrake");  // the vehicle's; the walking forms jump
        out.SetAxis("Jump", 1);
    }
    if (button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
        Stick(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT, deadZone) > 0.5f)
        out.buttons.insert("Sprint");
    if (button(SDL_CONTROLLER_BUTTON_X)) out.keys.insert(KeyCode::K);
    if (button(SDL_CONTROLLER_BUTTON_Y)) out.keys.insert(KeyCode::H);
    if (button(SDL_CONTROLLER_BUTTON_B)) out.keys.insert(KeyCode::P);
    if (button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) out.keys.insert(KeyCode::O);
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP)) out.keys.insert(KeyCode::U);
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.keys.insert(KeyCode::I);
    if (button(SDL_CONTROLLER_BUTTON_START)) out.keys.insert(KeyCode::Escape);
}

}  // namespace tf
