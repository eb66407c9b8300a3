// The windowed run: an SDL window with an OpenGL context, the event loop (mouse and touch into
// the UI, F11 fullscreen, pause on focus loss and Escape / back), vsync and a frame-rate cap,
// and --screenshot FILE --frames N.
#pragma once

#include <functional>

#include "app/CommandLine.h"

namespace tf::app {

struct GameWorld;

// Called after every frame of the game (not the demo); returning false ends the run.
using AfterFrame = std::function<bool(GameWorld&)>;

// Exit code: 0 normal, 1 when no window / GL context can be made or the screenshot fails.
int RunWindowed(const Options& options, const AfterFrame& afterFrame = {});

}  // namespace tf::app
