/*
 * Turns SDL events into game input. DispatchWindowEvent sorts one event: quitting and F11 go back
 * to the caller as a request, keys go straight to the keyboard source, and focus, back and pointer
 * events become an InputAction that Deliver records and then hands on. DeliverWindowAction is the
 * common end of that path, so a scripted window event has the same effect as a live one. No state
 * is kept here between calls.
 */
#include "app/WindowEvents.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/AppEvents.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"

namespace tf::app {
namespace {

InputAction PointerAction(InputAction::Phase phase, int pointer, float x, float y) {
    InputAction a;
    a.kind = InputAction::Kind::Pointer;
    a.phase = phase;
    a.pointer = pointer;
    a.x = x;
    a.y = y;
    return a;
}

// The recorder hears of an action before its effects run. Key events do not pass through here, so
// record is not told of them.
void Deliver(const InputAction& a, const WindowDispatch& to) {
    if (to.record) to.record(a);
    DeliverWindowAction(a, to.events);
}

}  // namespace

void DeliverWindowAction(const InputAction& a, EventSystem* events) {
    using K = InputAction::Kind;
    switch (a.kind) {
        case K::Focus:
            // The sync runs before any listener hears of the loss, and the pause request follows
            // last. Regaining focus raises only onFocusChanged; nothing here asks to resume.
            if (!a.focused) PlayerPrefs::Sync();  // going to the background is a sync point
            AppEvents::onFocusChanged.Raise(a.focused);
            if (!a.focused) AppEvents::onPauseRequested.Raise(PauseReason::FocusLost);
            break;
        case K::Back:
            AppEvents::onPauseRequested.Raise(PauseReason::BackKey);
            break;
        case K::Screen:
            Screen::SetSize(a.width, a.height);
            break;
        case K::Pointer:
            // Without an event system only pointer events are dropped; the other kinds still work.
            if (!events) break;
            if (a.phase == InputAction::Phase::Down)
                events->PointerDown(a.pointer, {a.x, a.y});
            else if (a.phase == InputAction::Phase::Up)
                events->PointerUp(a.pointer, {a.x, a.y});
            else
                events->PointerMove(a.pointer, {a.x, a.y});
            break;
        default:
            break;
    }
}

void ConnectScriptedWindow(World& world) {
    EventSystem* events = &EventSystem::Install(world);
    // The handler holds a plain pointer, so the event system must outlive every call to it. It
    // bypasses Deliver, so scripted events are not reported to a WindowDispatch recorder.
    InputSystem::Install(world).scripted().SetWindowHandler(
        [events](const InputAction& a) { DeliverWindowAction(a, events); });
}

WindowRequest DispatchWindowEvent(const SDL_Event& e, const WindowDispatch& to) {
    using Phase = InputAction::Phase;
    if (e.type == SDL_QUIT) return WindowRequest::Quit;
    // Tested before toGame, so quitting and fullscreen still work while a replay plays. Skipping
    // repeats makes a held F11 toggle once.
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11)
        return WindowRequest::ToggleFullscreen;
    if (!to.toGame) return WindowRequest::None;
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                InputAction a;
                a.kind = InputAction::Kind::Focus;
                a.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                Deliver(a, to);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The first F11 press has already returned above; this stops its release and repeats
            // from reaching the game.
            if (e.key.repeat || e.key.keysym.sym == SDLK_F11) break;
            if (e.key.keysym.sym == SDLK_AC_BACK) {
                // Only the press asks for a pause, but the release is consumed too, so the
                // keyboard source sees neither.
                if (e.type == SDL_KEYDOWN) {
                    InputAction a;
                    a.kind = InputAction::Kind::Back;
                    Deliver(a, to);
                }
                break;
            }
            // Escape too: the input system turns it into the pause request, so a player's key
            // and a timeline's "escape" take the same path.
            if (to.input) to.input->keyboard().OnKey(int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report a touch as a mouse event. The finger cases below handle touches,
            // so letting these through would deliver one tap twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Mouse positions are in window units: with a 1280 wide window on a 2560 wide
            // drawable, scaleX is 2 and x = 100 becomes 200.
            Deliver(PointerAction(e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up,
                                  EventSystem::kMousePointer, float(e.button.x) * to.scaleX,
                                  float(e.button.y) * to.scaleY),
                    to);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Deliver(PointerAction(Phase::Move, EventSystem::kMousePointer,
                                  float(e.motion.x) * to.scaleX, float(e.motion.y) * to.scaleY),
                    to);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down
                                : e.type == SDL_FINGERUP ? Phase::Up
                                                         : Phase::Move;
            // Finger positions are fractions of the window, so 0.5 on a 1920 wide drawable gives
            // 960. The mask keeps the low 31 bits of the 64-bit finger id, which makes it a
            // non-negative int.
            Deliver(PointerAction(phase, int(e.tfinger.fingerId & 0x7fffffff),
                                  e.tfinger.x * float(to.drawableWidth),
                                  e.tfinger.y * float(to.drawableHeight)),
                    to);
            break;
        }
        default:
            break;
    }
    return WindowRequest::None;
}

}  // namespace tf::app
