/*
 * Runs the game, the demo or a replay in a window and returns the exit code. Setup goes from
 * window to renderer to world to first scene, since each needs the one before. Every frame then
 * drains the SDL events, refreshes the screen size, steps the world, saves the picture if it is
 * due and swaps buffers. The modes share this loop and differ in where the frame time, the frame
 * count and the screen size come from.
 */
#include "app/WindowedRun.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "app/DemoScene.h"
#include "app/FrameStats.h"
#include "app/GameSetup.h"
#include "app/Recording.h"
#include "app/Services.h"
#include "app/SessionFiles.h"
#include "app/StatsOverlay.h"
#include "app/WindowEvents.h"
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

}  // namespace

int RunWindowed(const Options& o, const AfterFrame& afterFrame, const WindowedReplay* replay) {
    std::string error;
    WindowOptions wo;
    wo.width = replay ? replay->width : Settings::Current().windowWidth;
    wo.height = replay ? replay->height : Settings::Current().windowHeight;
    auto window = Window::Create(wo, &error);
    if (!window) {
        std::fprintf(stderr,
                     "triform: %s (try --headless, or scripts/screenshot without a display)\n",
                     error.c_str());
        return 1;
    }
    // Needs the window's GL context, so it can only come after Window::Create.
    auto backend = GlRenderBackend::Create(window->isGles(), &error);
    if (!backend) {
        std::fprintf(stderr, "triform: renderer: %s\n", error.c_str());
        return 1;
    }
    // The one renderer of the process, for its whole run: pictures only drawn live in the driver.
    backend->SetReleaseUploadedPixels(true);
    // About the machine, not the session: on the console (and in a recording's header).
    std::fprintf(stderr, "[info] renderer: %s\n", window->glDescription().c_str());
    // Declared outside the block below, which ends the world, and with it the renderer moved into
    // it, while the window and its GL context still exist.
    int exitCode = 0;
    {
        World world;
        FrameStats stats;  // before the first scene, whose load it times
        const bool capture = !o.screenshot.empty();
        int dw = 0, dh = 0;
        window->GetDrawableSize(dw, dh);
        // A replay lays its UI out on the recorded screen, whatever the window got.
        if (replay)
            Screen::SetSize(replay->width, replay->height);
        else
            Screen::SetSize(dw, dh);
        // These pointers stay null where a mode has no use for them: the demo has no input system,
        // and neither the demo nor a replay has a recorder.
        SessionRecorder* recorder = nullptr;
        RenderSystem* render = nullptr;
        EventSystem* events = nullptr;
        InputSystem* input = nullptr;
        // Empty in the demo, which is why afterFrame is skipped there. Declared after the world,
        // so it is destroyed before it.
        std::optional<GameWorld> game;
        if (o.demo) {
            SetContentFolders(o);
            StartLocalization(o);
            // The backend is moved from here or in the other branch, never both; the local pointer
            // is empty afterwards.
            render = &world.AddSystem<RenderSystem>(std::move(backend));
            events = &EventSystem::Install(world);
            BuildDemoScene(world);
        } else {
            WorldOutputs out;
            out.renderer = std::move(backend);
            out.audioDevice = true;
            // Screenshots step a fixed time, so their loads finish at a fixed frame too; the
            // game itself loads in the background while the loading screen plays.
            out.lockstep = capture && !replay;
            game.emplace(AssembleGameWorld(world, o, std::move(out)));
            render = &game->render;
            events = &game->events;
            input = &game->input;
            if (replay) {
                // Takes the place of starting a recording, so a replay is not recorded again.
                replay->prepare(*game);
            } else {
                // Recording starts before the first scene is loaded, so the recorder already
                // exists during that load.
                if (!StartSessionRecording(world, *game, o, true, window->glDescription(),
                                           &error)) {
                    std::fprintf(stderr, "triform: %s\n", error.c_str());
                    return 1;
                }
                recorder = CurrentSessionRecorder();
            }
            if (!LoadFirstScene(world, o, &error)) {
                std::fprintf(stderr, "triform: %s\n", error.c_str());
                return 1;
            }
        }

        StatsOverlay overlay(stats, *render);
        // A replay runs exactly as many frames as it has frame times, whatever the options say.
        // Otherwise a given count wins, a screenshot defaults to 60 frames, and -1 means run until
        // something ends the loop.
        const long frames = replay          ? long(replay->frameTimes.size())
                            : o.frames >= 0 ? o.frames
                            : capture       ? 60
                                            : -1;
        // Taken after the scene load, so the load time does not end up in the first frame's dt.
        auto last = std::chrono::steady_clock::now();
        bool running = true;
        WindowDispatch dispatch;
        dispatch.events = events;
        dispatch.input = input;
        dispatch.toGame = !replay;
        if (recorder)
            dispatch.record = [recorder](const InputAction& a) { recorder->RecordWindowEvent(a); };
        for (long f = 0; running && (frames < 0 || f < frames) && !world.quitRequested(); ++f) {
            int ww = 1, wh = 1;
            // Both sizes are read again each frame because resizing or a fullscreen switch can
            // change their ratio. A zero window size is replaced by 1 to keep the division valid.
            SDL_GetWindowSize(static_cast<SDL_Window*>(window->sdlWindow()), &ww, &wh);
            window->GetDrawableSize(dw, dh);
            dispatch.scaleX = float(dw) / float(ww > 0 ? ww : 1);
            dispatch.scaleY = float(dh) / float(wh > 0 ? wh : 1);
            dispatch.drawableWidth = dw;
            dispatch.drawableHeight = dh;
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                // F3 belongs to the window (the statistics overlay), not to the game's controls.
                if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                    overlay.OnKeyDown(int(e.key.keysym.sym)))
                    continue;
                // Catches the release and the repeats of F3 as well, so the game never sees part
                // of a key press.
                if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == SDLK_F3)
                    continue;
                switch (DispatchWindowEvent(e, dispatch)) {
                    case WindowRequest::Quit:
                        // Does not leave the loop at once: the remaining events are handled and
                        // this frame is still stepped and shown.
                        running = false;
                        break;
                    case WindowRequest::ToggleFullscreen:
                        window->SetFullscreen(!window->fullscreen());
                        break;
                    case WindowRequest::None:
                        break;
                }
            }
            // The events just handled may have resized the window, so the size is read again
            // before the UI is laid out. A replay keeps the recorded size.
            window->GetDrawableSize(dw, dh);
            if (!replay) Screen::SetSize(dw, dh);

            // Taken after the events are drained; it ends the previous frame's dt and also starts
            // the time budget of the frame cap below.
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            stats.BeginFrame();
            // The replay's own times come first, even when a screenshot is wanted. Index f stays
            // in range because the frame count was taken from the same vector.
            world.Step(replay ? replay->frameTimes[size_t(f)] : capture ? kScreenshotStep : dt);
            stats.EndFrame(world);
            // Ending the run here still lets this frame be captured and shown.
            if (afterFrame && game && !afterFrame(*game)) running = false;

            // True on the last frame only: with 60 frames, at f = 59. The picture must be taken
            // before SwapBuffers, after which the back buffer's contents are undefined.
            if (capture && f + 1 == frames) {
                if (!render->SaveScreenshot(o.screenshot, &error)) {
                    std::fprintf(stderr, "triform: screenshot: %s\n", error.c_str());
                    // Only the exit code changes; the swap, the end of the recording and the
                    // statistics still follow.
                    exitCode = 1;
                } else {
                    Log::Info("screenshot written: ", o.screenshot, " (", dw, "x", dh, ", frame ",
                              world.frameCount(), ", ", render->stats().drawCalls, " draw calls)");
                }
            }
            window->SwapBuffers();
            // A plain screenshot run steps a fixed time, so it need not wait for the clock. A
            // replay is paced even when it takes a picture.
            if (!capture || replay) {
                // The cap holds when the driver ignores vsync (or it is off).
                const auto budget = std::chrono::duration<double>(1.0 / kFrameCap);
                const auto spent = std::chrono::steady_clock::now() - now;
                // The budget is 1/120 s, about 8.33 ms: a frame that took 5 ms sleeps about 3.33
                // ms, and one that took 10 ms does not sleep.
                if (spent < budget) std::this_thread::sleep_for(budget - spent);
            }
        }
        // Must happen inside this block, while the world still exists.
        if (recorder) FinishSessionRecording(world);
        if (o.stats) std::printf("%s\n", stats.FormatLine().c_str());
    }
    return exitCode;
}

}  // namespace tf::app
