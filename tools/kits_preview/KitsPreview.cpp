// kits_preview [out.png] [width height] [view]: a city with the three hero forms in front of
// the camera, drawn once through the real renderer and saved as PNG. view 0: street level
// close-up of the heroes, 1: overview of the city from above.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/HeroModels.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

int main(int argc, char** argv) {
    using namespace tf;
    const std::string out = argc > 1 ? argv[1] : "/tmp/kits_preview.png";
    // Width and height count only as a pair: with "out.png 800" argc is 3, so both keep their
    // defaults. The view can therefore be given only after a size.
    const int width = argc > 3 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 720;
    const int view = argc > 4 ? std::atoi(argv[4]) : 0;
    // The final 0 keeps a value already set in the environment. This has to come before the window
    // is created, when SDL picks its video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.hidden = true;
    wo.vsync = false;
    std::string error;
    auto window = Window::Create(wo, &error);
    if (!window) {
        std::fprintf(stderr, "kits_preview: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    // The backend draws through the window's OpenGL context, so the window must exist first.
    auto backend = GlRenderBackend::Create(window->isGles(), &error);
    if (!backend) {
        std::fprintf(stderr, "kits_preview: %s\n", error.c_str());
        return 1;
    }
    int w = 0, h = 0;
    // The drawable can differ in pixels from the size asked for, so Screen gets the real one.
    window->GetDrawableSize(w, h);
    Screen::SetSize(w, h);
    // Declared outside the block to carry the result past the end of the world.
    int rc = 0;
    {
        // The block ends the world while the window still exists, so its teardown happens before
        // the OpenGL context goes. `render` refers into the world and must not be used after the
        // block.
        World world;
        auto& render = world.AddSystem<RenderSystem>(std::move(backend));

        GameObject* city = GameObject::Create("City");
        city->AddComponent<CityGenerator>();
        CityGenerator* gen = city->GetComponent<CityGenerator>();

        // Heroes side by side on the street south of the first block row's middle.
        const Vector3 street = gen->BlockCenter(2, 2) + Vector3(25, 0, 0);
        // With the extra shifts below, the heroes stand at z offsets -5, 2.5 and 7 from `street`:
        // the bus adds 2.5 to 0 and the animal adds 1.5 to 5.5.
        const Vector3 spots[] = {street + Vector3(0, 0, -5), street + Vector3(0, 0, 0),
                                 street + Vector3(0, 0, 5.5f)};
        GameObject* robot = GameObject::Create("Robot");
        robot->transform()->SetPosition(spots[0]);
        // The middle one of the three yaws; the bus at -120 and the animal at -60 are turned 30
        // degrees either way from it.
        robot->transform()->SetEulerAngles(Vector3(0, -90, 0));
        robot->AddComponent<RobotModel>();
        GameObject* bus = GameObject::Create("Vehicle");
        bus->transform()->SetPosition(spots[1] + Vector3(0, 0, 2.5f));
        bus->transform()->SetEulerAngles(Vector3(0, -120, 0));
        bus->AddComponent<VehicleModel>();
        GameObject* cat = GameObject::Create("Animal");
        cat->transform()->SetPosition(spots[2] + Vector3(0, 0, 1.5f));
        cat->transform()->SetEulerAngles(Vector3(0, -60, 0));
        cat->AddComponent<AnimalModel>();

        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        // Only 1 selects the overview; any other number, or text that atoi reads as 0, gives the
        // street view.
        if (view == 1) {
            cam->transform()->SetPosition(Vector3(-150, 120, -150));
            cam->transform()->LookAt(Vector3(0, 0, 0));
        } else {
            // The camera and its target share z, so it looks straight along +x and drops 1.8 units
            // over 9, about 11 degrees downwards.
            cam->transform()->SetPosition(street + Vector3(-9, 3.2f, 0.5f));
            cam->transform()->LookAt(street + Vector3(0, 1.4f, 0.5f));
        }
        // The overview camera is about 244 units from the origin (the root of 150² + 120² + 150²),
        // so 600 still reaches well past the centre.
        cam->AddComponent<Camera>()->farClipPlane = 600;
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles(Vector3(50, -35, 0));
        sun->AddComponent<Light>();

        world.Step(1.0f / 60);
        world.Step(1.0f / 60);
        std::printf("kits_preview: batches=%d draws=%d visible=%d\n", render.stats().batches,
                    render.stats().drawCalls, render.stats().visibleRenderers);
        // Has to follow the steps above, which run the scene. A failed save sets the exit code and
        // lets the block close normally.
        if (!render.SaveScreenshot(out, &error)) {
            std::fprintf(stderr, "kits_preview: %s\n", error.c_str());
            rc = 1;
        } else {
            std::printf("kits_preview: wrote %s\n", out.c_str());
        }
    }
    return rc;
}
