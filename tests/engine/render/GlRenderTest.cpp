// Draws a small scene through the real OpenGL back end (SDL's offscreen EGL driver, or the X
// server in DISPLAY) and checks statistics of the read-back pixels, not a golden image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/OffscreenWindow.h"

namespace tf {
namespace {

// Counts of pixels by rough colour class. The classes need not add up to count: a pixel may fit
// none, or two, as (0, 0, 50) is both dark and skyish.
struct Stats {
    int count = 0, red = 0, dark = 0, white = 0, skyish = 0;
};

// The rectangle leaves out column x1 and row y1, and w is the width of the whole picture, not of
// the rectangle. Nothing is clipped, so callers must stay inside the picture; an empty rectangle
// gives all zeros.
Stats Measure(const std::vector<uint8_t>& px, int w, int x0, int y0, int x1, int y1) {
    Stats s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Four bytes a pixel, rows without padding: with w = 320, pixel (2, 1) starts at byte
            // (320 + 2) * 4 = 1288.
            const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            ++s.count;
            // Red is judged by ratio, so that shaded faces still count: (100, 40, 40) is red,
            // (100, 60, 60) is not.
            if (p[0] > 90 && p[0] > p[1] * 2 && p[0] > p[2] * 2) ++s.red;
            if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++s.dark;
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++s.white;
            if (p[2] > p[0] + 20) ++s.skyish;
        }
    return s;
}

TEST(GlRender, LitCubeAndUiButtonShowInTheScreenshot) {
    std::string error;
    auto window = test::OffscreenWindow(&error);
    // Without a context the machine cannot run the test, so it is skipped; once there is a window,
    // a back end that fails to start is a failure.
    if (!window) GTEST_SKIP() << "no OpenGL context can be created here: " << error;
    auto backend = GlRenderBackend::Create(window->isGles(), &error);
    ASSERT_TRUE(backend) << error;
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    ASSERT_GT(w, 0);
    // The UI is laid out against this size, so it must equal the drawable's for screenRect() to
    // match the pixels read back.
    Screen::SetSize(w, h);
    {
        // The block ends the world, and the back end moved into it, before the window they draw
        // to.
        World world;
        auto& render = world.AddSystem<RenderSystem>(std::move(backend));
        EventSystem::Install(world);

        GameObject* cam = GameObject::Create("Cam");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition(Vector3(0, 0, -4));
        cam->AddComponent<Camera>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles(Vector3(30, 20, 0));
        sun->AddComponent<Light>();
        GameObject* cube = GameObject::Create("Cube");
        cube->transform()->SetEulerAngles(Vector3(20, 35, 0));
        cube->AddComponent<MeshFilter>()->mesh = Primitives::Box(Vector3(1.4f));
        cube->AddComponent<MeshRenderer>()->SetSharedMaterial(
            Material::Create({0.9f, 0.1f, 0.1f, 1}));

        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* button = GameObject::Create("Button");
        button->transform()->SetParent(canvas->transform(), false);
        auto* brt = button->AddComponent<RectTransform>();
        // Both anchors sit at the middle of the bottom edge, so sizeDelta is the full size, and
        // the pivot makes the button stand 20 units above that edge. These are canvas units;
        // screenRect() later gives the pixels.
        brt->anchorMin = brt->anchorMax = {0.5f, 0};
        brt->pivot = {0.5f, 0};
        brt->sizeDelta = {600, 200};
        brt->anchoredPosition = {0, 20};
        button->AddComponent<Image>();
        button->AddComponent<Button>();
        GameObject* label = GameObject::Create("Label");
        label->transform()->SetParent(button->transform(), false);
        label->AddComponent<RectTransform>()->StretchToParent();
        Text* text = label->AddComponent<Text>();
        text->text = "OK";
        text->fontSize = 150;
        text->color = {0, 0, 0, 1};

        world.Step(1.0f / 60);
        std::vector<uint8_t> px;
        int rw = 0, rh = 0;
        // The checks below take row 0 as the top of the picture.
        ASSERT_TRUE(render.backend().ReadPixels(rw, rh, px));
        ASSERT_EQ(rw, w);
        ASSERT_EQ(rh, h);
        // The picture is left in the temp folder, so that the path in a failure message can be
        // opened.
        const std::string shot =
            (std::filesystem::temp_directory_path() / "tf_gl_render_test.png").string();
        ASSERT_TRUE(render.SaveScreenshot(shot, &error)) << error;

        // The cube fills the middle of the picture in its red, shaded but clearly red.
        const Stats middle = Measure(px, w, w / 2 - 15, h / 2 - 25, w / 2 + 15, h / 2 + 5);
        // The sample is 30 by 30 pixels, so more than 810 of 900 must be red.
        EXPECT_GT(middle.red, middle.count * 9 / 10) << "see " << shot;
        // The top corners show the sky, bluer than red.
        const Stats corner = Measure(px, w, 0, 0, 20, 20);
        EXPECT_GT(corner.skyish, corner.count * 9 / 10) << "see " << shot;
        // The button is white, its label dark: both present in its rectangle.
        const Rect r = brt->screenRect();
        // The inset of two pixels keeps the button's edges, where rounding may let the background
        // in, out of the counts.
        const Stats btn =
            Measure(px, w, int(r.x) + 2, int(r.y) + 2, int(r.xMax()) - 2, int(r.yMax()) - 2);
        EXPECT_GT(btn.white, btn.count / 3) << "see " << shot;
        EXPECT_GT(btn.dark, btn.count / 50) << "label pixels missing, see " << shot;
        // Dark pixels are bounded on both sides: over a fiftieth shows that the label is there,
        // under half that it has not swamped the button.
        EXPECT_LT(btn.dark, btn.count / 2) << "see " << shot;
        // No red leaks into the lower band where only the button and ground are.
        EXPECT_EQ(Measure(px, w, 0, h - 10, w, h).red, 0);
        EXPECT_GE(render.stats().drawCalls, 3);
    }
}

}  // namespace
}  // namespace tf
