// The minimap drawn through the real OpenGL back end (SDL's offscreen EGL driver, or the X
// server in DISPLAY): the read-back pixels show the streets inside the disc, a red marker where
// its object lies, nothing of a hidden one, the arrow pointing along the heading and nothing of
// the map outside its disc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/MinimapView.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/render/OffscreenWindow.h"

namespace tf {
namespace {

struct Count {
    int all = 0, green = 0, red = 0, blue = 0, white = 0;
};

Count Measure(const std::vector<uint8_t>& px, int w, Vector2 centre, int half) {
    Count c;
    for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y)
        for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x) {
            const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            ++c.all;
            if (p[1] > 180 && p[0] < 60 && p[2] < 60) ++c.green;
            if (p[0] > 180 && p[1] < 60 && p[2] < 60) ++c.red;
            if (p[2] > 180 && p[0] < 60 && p[1] < 60) ++c.blue;
            if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++c.white;
        }
    return c;
}

TEST(MinimapDraw, StreetsMarkersAndArrowShowInsideTheDisc) {
    std::string error;
    auto window = test::OffscreenWindow(&error);
    if (!window) GTEST_SKIP() << "no OpenGL context can be created here: " << error;
    auto backend = GlRenderBackend::Create(window->isGles(), &error);
    ASSERT_TRUE(backend) << error;
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    ASSERT_GE(w, 220);
    ASSERT_GE(h, 220);
    Screen::SetSize(w, h);
    World world;
    auto& render = world.AddSystem<RenderSystem>(std::move(backend));
    EventSystem::Install(world);

    auto* city = GameObject::Create("City")->AddComponent<CityGenerator>();
    city->props = false;
    city->colliders = false;
    // The player stands on the crossing at the city's centre, facing east.
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetEulerAngles({0, 90, 0});
    auto* map = GameObject::Create("Minimap")->AddComponent<Minimap>();
    map->radius = 60;
    map->SetTarget(player->transform());
    GameObject* red = GameObject::Create("Enemy");
    red->transform()->SetPosition({30, 0, 0});
    red->AddComponent<MinimapMarker>()->color = {1, 0, 0, 1};
    GameObject* blue = GameObject::Create("Gone");
    blue->transform()->SetPosition({0, 0, 30});
    auto* gone = blue->AddComponent<MinimapMarker>();
    gone->color = {0, 0, 1, 1};
    gone->Hide();

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* v = GameObject::Create("Map");
    v->transform()->SetParent(canvas->transform(), false);
    auto* rt = v->AddComponent<RectTransform>();
    rt->sizeDelta = {200, 200};
    auto* view = v->AddComponent<MinimapView>();
    view->colors.street = {0, 1, 0, 1};
    view->colors.block = {0.3f, 0.3f, 0.3f, 1};
    view->colors.building = {0.4f, 0.4f, 0.4f, 1};
    view->colors.ground = {0.2f, 0.2f, 0.2f, 1};

    world.Step(1.0f / 60);
    std::vector<uint8_t> px;
    int rw = 0, rh = 0;
    ASSERT_TRUE(render.backend().ReadPixels(rw, rh, px));
    ASSERT_EQ(rw, w);
    const std::string shot =
        (std::filesystem::temp_directory_path() / "tf_minimap_draw_test.png").string();
    ASSERT_TRUE(render.SaveScreenshot(shot, &error)) << error;

    const Vector2 c = view->windowCentre();
    const float r = view->windowRadius();  // 94 pixels: 60 m
    ASSERT_NEAR(r, 94, 0.5f);
    // The street running north-south through the crossing, below the arrow.
    EXPECT_GT(Measure(px, w, c + Vector2(0, 0.6f * r), 3).green, 40) << "see " << shot;
    // Inside a block, away from the streets (its buildings and pavements), no street colour.
    EXPECT_EQ(Measure(px, w, c + Vector2(0.42f * r, -0.42f * r), 3).green, 0) << "see " << shot;
    // The red marker 30 m east, half way to the rim.
    EXPECT_GT(Measure(px, w, c + Vector2(0.5f * r, 0), 3).red, 40) << "see " << shot;
    // The hidden marker 30 m north: not drawn.
    EXPECT_EQ(Measure(px, w, c + Vector2(0, -0.5f * r), 8).blue, 0) << "see " << shot;
    // The arrow points east: white ahead of the centre, none behind its notched tail.
    EXPECT_GT(Measure(px, w, c + Vector2(12, 0), 2).white, 20) << "see " << shot;
    EXPECT_EQ(Measure(px, w, c + Vector2(-18, 0), 2).white, 0) << "see " << shot;
    // The rectangle's corners lie outside the disc: nothing of the map there.
    const Count corner = Measure(px, w, c + Vector2(-92, -92), 4);
    EXPECT_EQ(corner.green + corner.red + corner.white, 0) << "see " << shot;
}

}  // namespace
}  // namespace tf
