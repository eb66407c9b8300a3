// The game window with its OpenGL context (SDL2): OpenGL 3.3 core, or OpenGL ES 3.0 when the
// desktop profile is not available. Works on X11 / Wayland and under SDL's offscreen driver (EGL,
// no display server). SDL stays inside the .cpp; the app's event loop gets the SDL window as an
// opaque pointer.
#pragma once

#include <memory>
#include <string>

namespace tf {

struct WindowOptions {
    std::string title = "Triform";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;
};

class Window {
public:
    // Null with `error` set when no window or no GL context can be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SwapBuffers();
    // Drawable size in pixels (may differ from the window size on high-density screens).
    void GetDrawableSize(int& width, int& height) const;
    void SetFullscreen(bool on);
    bool fullscreen() const;
    void SetVsync(bool on);
    bool isGles() const;
    // "OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe" etc.
    std::string glDescription() const;
    void* sdlWindow() const;  // SDL_Window*

private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tf
