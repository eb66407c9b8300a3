// Frame cost of a city: 5,000 static parts, 50 moving characters of 8 parts, 200 particles, at
// 1280 x 720. Reports draw calls and the renderer's CPU milliseconds per frame (gathering,
// culling, batching and GL submission). On the offscreen GL driver when one can be made
// (software GL here: a report, not a gate), and on the null renderer for the CPU side alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace tf {
namespace {

// Each frame this writes only the character root's transform; the eight pieces that BuildCity
// parents to the root follow it, so 50 writes move 400 rendered parts.
class Walker : public Behaviour {
    TF_COMPONENT(Walker)
public:
    float phase = 0;
    void Update() override {
        phase += Time::deltaTime();
        // x follows cos(0.3 * phase) and z follows sin(1.3 * phase), so the path is no plain
        // circle, yet each coordinate stays within 60 of the origin. BuildCity starts character c
        // at phase c, which spreads the walkers out.
        transform()->SetPosition(
            Vector3(std::cos(phase * 0.3f) * 60, 0, std::sin(phase * 0.3f + phase) * 60));
        transform()->SetEulerAngles(Vector3(0, phase * 40, 0));
    }
};

// Fills the current world, so the benchmark must have constructed its World before calling this.
void BuildCity() {
    GameObject* cam = GameObject::Create("Cam");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition(Vector3(0, 40, -140));
    cam->transform()->LookAt(Vector3(0, 0, 0));
    // The farthest part stands at x = 210, z = 210, about 410 units from the camera, so the far
    // plane at 600 cuts nothing off. The camera stands inside the grid, which leaves the rows
    // behind it to culling.
    cam->AddComponent<Camera>()->farClipPlane = 600;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles(Vector3(50, -30, 0));
    sun->AddComponent<Light>();

    const MeshPtr meshes[] = {Primitives::Box(), Primitives::RoundedBox(Vector3(1), 0.1f, 1),
                              Primitives::Cylinder(0.5f, 1, 12), Primitives::Cone(0.5f, 1, 12)};
    MaterialPtr mats[8];
    for (int i = 0; i < 8; ++i)
        mats[i] = Material::Create({0.5f + 0.05f * float(i), 0.55f, 0.5f, 1});
    for (int i = 0; i < 5000; ++i) {
        GameObject* g = GameObject::Create("Part");
        // 71 columns make a nearly square grid, as 71 * 71 = 5041. Part 100 gets bx = 29 and bz =
        // 1, so x = -36 and z = -204.
        const int bx = i % 71, bz = i / 71;
        // Heights run from 2 to 24. Part 100 gives 3700 % 23 = 20, so h = 22 and its centre goes
        // to y = 11.
        const float h = 2 + float((i * 37) % 23);
        g->transform()->SetPosition(Vector3(float(bx) * 6 - 210, h / 2, float(bz) * 6 - 210));
        g->transform()->SetLocalScale(Vector3(4, h, 4));
        // Since 4 divides 8, the material index fixes the mesh index: there are 8 mesh and
        // material pairs here, not 32. Changing either count changes what batching can merge.
        g->AddComponent<MeshFilter>()->mesh = meshes[i % 4];
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[i % 8]);
    }
    // One mesh and one material serve all 400 character pieces, so they differ only in their
    // transforms.
    const MeshPtr part = Primitives::RoundedBox(Vector3(0.5f), 0.08f, 1);
    const MaterialPtr body = Material::Create({0.3f, 0.45f, 0.8f, 1});
    for (int c = 0; c < 50; ++c) {
        GameObject* root = GameObject::Create("Character");
        root->AddComponent<Walker>()->phase = float(c);
        for (int p = 0; p < 8; ++p) {
            GameObject* g = GameObject::Create("Piece");
            g->transform()->SetParent(root->transform(), false);
            // Two columns of four pieces: p = 5 gives x = 0.6 and y = 0.4 + 2 * 0.5 = 1.4,
            // relative to the root.
            g->transform()->SetLocalPosition(
                Vector3(float(p % 2) * 0.6f, 0.4f + float(p / 2) * 0.5f, 0));
            g->AddComponent<MeshFilter>()->mesh = part;
            g->AddComponent<MeshRenderer>()->SetSharedMaterial(body);
        }
    }
    for (int s = 0; s < 2; ++s) {
        GameObject* fx = GameObject::Create("Fx");
        fx->transform()->SetPosition(Vector3(float(s) * 20 - 10, 2, 0));
        auto* ps = fx->AddComponent<ParticleSystem>();
        // 100 particles per second living 1 second make 100 at a time, which is also the cap; the
        // two systems together give the 200.
        ps->emissionRate = 100;
        ps->startLifetime = 1;
        ps->maxParticles = 100;
    }
}

void RunFrames(benchmark::State& state, RenderSystem& render, World& world) {
    // 60 steps are one second, a full particle lifetime, and they stay outside the measured loop.
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);  // particles reach their steady count
    double cpu = 0;
    long frames = 0;
    for (auto _ : state) {
        world.Step(1.0f / 60);
        // The CPU time is summed over all measured frames, while the counts reported below are
        // those of the last frame.
        cpu += render.stats().cpuMilliseconds;
        ++frames;
    }
    state.counters["draw_calls"] = render.stats().drawCalls;
    state.counters["visible"] = render.stats().visibleRenderers;
    state.counters["particles"] = render.stats().particles;
    state.counters["render_cpu_ms"] = frames ? cpu / double(frames) : 0;
}

void BM_CityFrameGl(benchmark::State& state) {
    // The final 0 keeps a driver already set in the environment. This has to come before the
    // window is created, because SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.vsync = false;
    wo.hidden = true;
    std::string error;
    auto window = Window::Create(wo, &error);
    auto backend = window ? GlRenderBackend::Create(window->isGles(), &error) : nullptr;
    if (!backend) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    // The drawable can differ from the size asked for, so Screen takes the real one.
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    Screen::SetSize(w, h);
    // The description is read before the backend is moved into the render system.
    state.SetLabel(backend->description());
    // Declared after the window, so the world and the render system that owns the backend are
    // destroyed while the window still exists.
    World world;
    auto& render = world.AddSystem<RenderSystem>(std::move(backend));
    BuildCity();
    RunFrames(state, render, world);
}
BENCHMARK(BM_CityFrameGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_CityFrameNull(benchmark::State& state) {
    // The same size as the window requested in the GL run, so both runs cull for the same aspect
    // ratio.
    Screen::SetSize(1280, 720);
    World world;
    auto& render = world.AddSystem<RenderSystem>();
    BuildCity();
    RunFrames(state, render, world);
}
BENCHMARK(BM_CityFrameNull)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf

BENCHMARK_MAIN();
