// What the screenshot tours share: a world stepped at 60 frames per second in an offscreen
// window, taps by object path, and pictures saved into the output folder. Failures are counted
// and said on stderr, so a tour goes on and reports them all at its end.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"

namespace tf::tools {

struct Tour {
    static constexpr float kStep = 1.0f / 60.0f;

    World& world;
    RenderSystem& render;
    Window& window;
    std::string outDir;
    std::string label;  // the tour's name in what it prints
    int failures = 0;

    void Run(float seconds) {
        for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) {
            world.Step(kStep);
            window.SwapBuffers();
        }
    }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds / kStep) && !done(); ++i) Run(kStep);
        return done();
    }
    void Tap(const std::string& path) {
        if (!EventSystem::Find()->TapPath(path)) Fail("no active element " + path);
        Run(3 * kStep);
    }
    void Shot(const std::string& name) {
        std::string error;
        const std::string path = outDir + "/" + name + ".png";
        if (render.SaveScreenshot(path, &error)) {
            std::printf("%s: %s (%s, %d draw calls)\n", label.c_str(), path.c_str(),
                        Scene().c_str(), render.stats().drawCalls);
        } else {
            Fail(path + ": " + error);
        }
    }
    void Fail(const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", label.c_str(), what.c_str());
        ++failures;
    }
    static std::string Scene() { return SceneManager::GetActiveScene().name; }
};

}  // namespace tf::tools
