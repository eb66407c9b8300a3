// A small hidden window on SDL's offscreen driver, for tests that draw through the real OpenGL
// back end and read the pixels back. Null (with the reason) where no context can be made here,
// which the tests take as a reason to skip.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Window.h"

namespace tf::test {

inline std::unique_ptr<Window> OffscreenWindow(std::string* error, int width = 320,
                                               int height = 240) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.hidden = true;
    wo.vsync = false;
    return Window::Create(wo, error);
}

}  // namespace tf::test
