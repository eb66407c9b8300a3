// The windowed run: an SDL window with an OpenGL context, the event loop (mouse and touch into
// the UI, F11 fullscreen, pause on focus loss and Escape / back), vsync and a frame-rate cap,
// and --screenshot FILE --frames N.
#pragma once

#include <functional>
#include <vector>

#include "app/CommandLine.h"

namespace tf::app {

struct GameWorld;

// Called after every frame of the game (not the demo); returning false ends the run.
using AfterFrame = std::function<bool(GameWorld&)>;

// A recorded session played in the window: its frame times, its screen, and what to set up in
// the world before its first scene (the timeline, the background loads' frames). The window's
// own input is not given to the game.
struct WindowedReplay {
    std::vector<float> frameTimes;  // [f]: the duration of frame f + 1
    int width = 0, height = 0;
    std::function<void(GameWorld&)> prepare;
};

// Exit code: 0 normal, 1 when no window / GL context can be made or the screenshot fails.
// The game's session is recorded as the options and settings say (StartSessionRecording).
int RunWindowed(const Options& options, const AfterFrame& afterFrame = {},
                const WindowedReplay* replay = nullptr);

}  // namespace tf::app
