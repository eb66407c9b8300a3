// Application-level happenings raised by the window loop for the game to act on: a pause request
// (focus lost, Escape or the Android back key) and focus changes. Nothing here knows the game.
#pragma once

#include "engine/core/StaticEvent.h"

namespace tf {

enum class PauseReason { FocusLost, EscapeKey, BackKey };

struct AppEvents {
    static inline StaticEvent<PauseReason> onPauseRequested;
    static inline StaticEvent<bool> onFocusChanged;  // true: the window has the focus
};

}  // namespace tf
