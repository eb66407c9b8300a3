/*
 * Opens an SDL window with an OpenGL context and wraps the calls made on the pair. Create tries
 * each context profile in turn with a window of its own, keeps the first pair that works, makes
 * its context current and then applies vsync. The other methods use the window handle without a
 * check, which holds because Create returns an object only when both window and context exist.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace tf {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    bool fullscreen = false;
};

Window::Window() : m(std::make_unique<Impl>()) {}

Window::~Window() {
    // The context goes first because it was created for this window.
    if (m->context) SDL_GL_DeleteContext(m->context);
    if (m->window) SDL_DestroyWindow(m->window);
    // The video subsystem and the GL driver stay loaded for the life of the process: unloading
    // Mesa's driver and loading it again (tests, a recreated window) costs time and leaves the
    // driver's own allocations without a module to attribute them to.
}

std::unique_ptr<Window> Window::Create(const WindowOptions& o, std::string* error) {
    // The caller may pass a null `error` when it does not want the reason.
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start SDL video: ") + SDL_GetError());
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;

    struct Profile {
        int mask, major, minor;
        bool gles;
    };
    const Profile profiles[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    std::string lastError;
    // The attributes must be set before SDL_CreateWindow, which picks the pixel format from them,
    // so a second profile needs a second window. The reset keeps the previous attempt's settings
    // from carrying over.
    for (const Profile& p : profiles) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, p.mask);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, p.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, p.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        w->m->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!w->m->window) {
            lastError = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        w->m->context = SDL_GL_CreateContext(w->m->window);
        if (w->m->context) {
            w->m->gles = p.gles;
            break;
        }
        // The message is read before the window is destroyed, since later SDL calls may replace
        // it.
        lastError = std::string("cannot create an OpenGL context: ") + SDL_GetError();
        SDL_DestroyWindow(w->m->window);
        w->m->window = nullptr;
    }
    // Returning here destroys `w`; its destructor skips the handles that are still null.
    // `lastError` holds the reason from the last profile tried.
    if (!w->m->context) return fail(lastError);
    SDL_GL_MakeCurrent(w->m->window, w->m->context);
    // The static initializer runs once per process, and no matching unload follows, so closing the
    // last window does not drop the library.
    static const bool pinned = SDL_GL_LoadLibrary(nullptr) == 0;  // one extra reference
    (void)pinned;
    w->m->fullscreen = o.fullscreen;
    w->SetVsync(o.vsync);
    return w;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(m->window);
}

void Window::GetDrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(m->window, &width, &height);
}

void Window::SetFullscreen(bool on) {
    // The flag changes only when SDL accepts the switch, so fullscreen() keeps reporting the
    // actual mode after a refusal.
    if (SDL_SetWindowFullscreen(m->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        m->fullscreen = on;
}

bool Window::fullscreen() const {
    return m->fullscreen;
}

void Window::SetVsync(bool on) {
    // Adaptive sync first, then plain; either may be refused by the driver.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

bool Window::isGles() const {
    return m->gles;
}

std::string Window::glDescription() const {
    auto str = [](GLenum e) {
        // glGetString returns null on an error, and building a std::string from null is undefined,
        // hence the "?".
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + ", " + str(GL_RENDERER);
}

void* Window::sdlWindow() const {
    return m->window;
}

}  // namespace tf
