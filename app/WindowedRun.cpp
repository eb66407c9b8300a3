#include "app/WindowedRun.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/DemoScene.h"
#include "app/FrameStats.h"
#include "app/GameSetup.h"
#include "app/Services.h"
#include "app/StatsOverlay.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/AppEvents.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/scene/ContentRoot.h"
#include "engine/ui/EventSystem.h"

namespace tf::app {
namespace {

constexpr double kFrameCap = 120.0;  // frames per second when vsync does not hold us back
constexpr float kScreenshotStep = 1.0f / 60.0f;  // screenshots step fixed time: repeatable pictures

// Mouse and fingers into the UI's pointer queue, in drawable pixels.
void ForwardPointer(const SDL_Event& e, Window& window, EventSystem& events) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window.sdlWindow()), &ww, &wh);
    window.GetDrawableSize(dw, dh);
    const float sx = float(dw) / float(ww > 0 ? ww : 1), sy = float(dh) / float(wh > 0 ? wh : 1);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            events.PointerDown(EventSystem::kMousePointer,
                               {float(e.button.x) * sx, float(e.button.y) * sy});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            events.PointerUp(EventSystem::kMousePointer,
                             {float(e.button.x) * sx, float(e.button.y) * sy});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            events.PointerMove(EventSystem::kMousePointer,
                               {float(e.motion.x) * sx, float(e.motion.y) * sy});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const int id = int(e.tfinger.fingerId & 0x7fffffff);
            const Vector2 p(e.tfinger.x * float(dw), e.tfinger.y * float(dh));
            if (e.type == SDL_FINGERDOWN)
                events.PointerDown(id, p);
            else if (e.type == SDL_FINGERUP)
                events.PointerUp(id, p);
            else
                events.PointerMove(id, p);
            break;
        }
        default:
            break;
    }
}

}  // namespace

int RunWindowed(const Options& o, const AfterFrame& afterFrame) {
    std::string error;
    WindowOptions wo;
    wo.width = Settings::Current().windowWidth;
    wo.height = Settings::Current().windowHeight;
    auto window = Window::Create(wo, &error);
    if (!window) {
        std::fprintf(stderr,
                     "triform: %s (try --headless, or scripts/screenshot without a display)\n",
                     error.c_str());
        return 1;
    }
    auto backend = GlRenderBackend::Create(window->isGles(), &error);
    if (!backend) {
        std::fprintf(stderr, "triform: renderer: %s\n", error.c_str());
        return 1;
    }
    Log::Info("renderer: ", window->glDescription());
    int exitCode = 0;
    {
        World world;
        FrameStats stats;  // before the first scene, whose load it times
        const bool capture = !o.screenshot.empty();
        int dw = 0, dh = 0;
        window->GetDrawableSize(dw, dh);
        Screen::SetSize(dw, dh);
        RenderSystem* render = nullptr;
        EventSystem* events = nullptr;
        InputSystem* input = nullptr;
        std::optional<GameWorld> game;
        if (o.demo) {
            SetContentFolders(o);
            StartLocalization(o);
            render = &world.AddSystem<RenderSystem>(std::move(backend));
            events = &EventSystem::Install(world);
            BuildDemoScene(world);
        } else {
            WorldOutputs out;
            out.renderer = std::move(backend);
            out.audioDevice = true;
            // Screenshots step a fixed time, so their loads finish at a fixed frame too; the
            // game itself loads in the background while the loading screen plays.
            out.lockstep = capture;
            game.emplace(AssembleGameWorld(world, o, std::move(out)));
            render = &game->render;
            events = &game->events;
            input = &game->input;
            if (!LoadFirstScene(world, o, &error)) {
                std::fprintf(stderr, "triform: %s\n", error.c_str());
                return 1;
            }
        }

        StatsOverlay overlay(stats, *render);
        const long frames = o.frames >= 0 ? o.frames : (capture ? 60 : -1);
        auto last = std::chrono::steady_clock::now();
        bool running = true;
        for (long f = 0; running && (frames < 0 || f < frames) && !world.quitRequested(); ++f) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) {
                    running = false;
                } else if (e.type == SDL_WINDOWEVENT) {
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        PlayerPrefs::Sync();  // going to the background is a sync point
                        AppEvents::onFocusChanged.Raise(false);
                        AppEvents::onPauseRequested.Raise(PauseReason::FocusLost);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                        AppEvents::onFocusChanged.Raise(true);
                    }
                } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                           overlay.OnKeyDown(int(e.key.keysym.sym))) {
                    // F3 belongs to the window, not to the game's controls.
                } else if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat &&
                           e.key.keysym.sym != SDLK_F11 && e.key.keysym.sym != SDLK_AC_BACK &&
                           e.key.keysym.sym != SDLK_F3) {
                    // Escape too: the input system turns it into the pause request, so a
                    // player's key and a timeline's "escape" take the same path.
                    if (input)
                        input->keyboard().OnKey(int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                    if (e.key.keysym.sym == SDLK_F11)
                        window->SetFullscreen(!window->fullscreen());
                    else if (e.key.keysym.sym == SDLK_AC_BACK)
                        AppEvents::onPauseRequested.Raise(PauseReason::BackKey);
                } else {
                    ForwardPointer(e, *window, *events);
                }
            }
            window->GetDrawableSize(dw, dh);
            Screen::SetSize(dw, dh);

            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            stats.BeginFrame();
            world.Step(capture ? kScreenshotStep : dt);
            stats.EndFrame(world);
            if (afterFrame && game && !afterFrame(*game)) running = false;

            if (capture && f + 1 == frames) {
                if (!render->SaveScreenshot(o.screenshot, &error)) {
                    std::fprintf(stderr, "triform: screenshot: %s\n", error.c_str());
                    exitCode = 1;
                } else {
                    Log::Info("screenshot written: ", o.screenshot, " (", dw, "x", dh, ", frame ",
                              world.frameCount(), ", ", render->stats().drawCalls, " draw calls)");
                }
            }
            window->SwapBuffers();
            if (!capture) {
                // The cap holds when the driver ignores vsync (or it is off).
                const auto budget = std::chrono::duration<double>(1.0 / kFrameCap);
                const auto spent = std::chrono::steady_clock::now() - now;
                if (spent < budget) std::this_thread::sleep_for(budget - spent);
            }
        }
        if (o.stats) std::printf("%s\n", stats.FormatLine().c_str());
    }
    return exitCode;
}

}  // namespace tf::app
