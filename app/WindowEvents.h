// What the window hands the game between two frames, in one place: the window loop dispatches
// SDL's events here, a recorded session's window events are delivered here again when it is
// played, and tests that play the window's part send their SDL events here.
// Keys go to the keyboard source; mouse buttons and fingers become pointer events for the UI;
// focus changes, the back key and the drawing surface's size reach the game as the window's own.
#pragma once

#include <SDL_events.h>

#include <functional>

#include "engine/input/ScriptedInput.h"

namespace tf {
class World;
class EventSystem;
class InputSystem;
}  // namespace tf

namespace tf::app {

// Focus changes (a loss is a sync point of the preference store and asks for a pause), the back
// key (asks for a pause), pointer events (queued for the UI's next input step) and the screen's
// size.
void DeliverWindowAction(const InputAction& action, EventSystem* events);
// Lets the world's scripted input deliver a timeline's window events as the window would.
void ConnectScriptedWindow(World& world);

struct WindowDispatch {
    EventSystem* events = nullptr;
    InputSystem* input = nullptr;  // null: keys go nowhere (the demo, a replay being watched)
    // Drawable pixels per window unit (mouse coordinates), and the drawable size (fingers).
    float scaleX = 1, scaleY = 1;
    int drawableWidth = 1, drawableHeight = 1;
    // Told every window event delivered to the game (a session recorder).
    std::function<void(const InputAction&)> record;
    // False: only quitting and fullscreen are acted on; nothing reaches the game.
    bool toGame = true;
};

enum class WindowRequest { None, Quit, ToggleFullscreen };

// Acts on one SDL event as the window loop does; what the window itself must do is returned.
WindowRequest DispatchWindowEvent(const SDL_Event& e, const WindowDispatch& to);

}  // namespace tf::app
