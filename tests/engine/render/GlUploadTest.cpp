// Pictures the window's renderer holds itself: a texture only drawn gives up its CPU copy once
// uploaded (when the renderer is told to), and the picture on screen stays the same frame after
// frame. Through the real OpenGL back end (SDL's offscreen EGL driver, or DISPLAY).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/OffscreenWindow.h"

namespace tf {
namespace {

struct UploadCase {
    const char* name;
    bool release;    // the renderer releases uploaded pixels
    bool drawnOnly;  // the picture is marked as only drawn
    bool released;   // its CPU copy is gone after the first frame
};

class GlUpload : public ::testing::TestWithParam<UploadCase> {};

// Share of the pixels in a rectangle that are clearly red.
float RedShare(const std::vector<uint8_t>& px, int w, int x0, int y0, int x1, int y1) {
    int red = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
        }
    return all ? float(red) / float(all) : 0;
}

TEST_P(GlUpload, OnlyDrawnPicturesLeaveTheirPixelsToTheDriver) {
    const UploadCase& c = GetParam();
    std::string error;
    auto window = test::OffscreenWindow(&error);
    if (!window) GTEST_SKIP() << "no OpenGL context can be created here: " << error;
    auto backend = GlRenderBackend::Create(window->isGles(), &error);
    ASSERT_TRUE(backend) << error;
    backend->SetReleaseUploadedPixels(c.release);
    GlRenderBackend* gl = backend.get();
    int w = 0, h = 0;
    window->GetDrawableSize(w, h);
    Screen::SetSize(w, h);

    auto picture = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture->SetPixel(x, y, {1, 0, 0, 1});
    picture->drawnOnly = c.drawnOnly;
    // A font of this test's own, so that its atlases start unreleased.
    std::string ttf;
    {
        std::ifstream in(std::string(TRIFORM_CONTENT_DIR) + "/fonts/DejaVuSans.ttf",
                         std::ios::binary);
        ttf.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto font = Font::FromBytes(ttf, "DejaVuSans.ttf", &error);
    ASSERT_TRUE(font) << error;
    {
        World world;
        auto& render = world.AddSystem<RenderSystem>(std::move(backend));
        EventSystem::Install(world);
        GameObject::Create("Cam")->AddComponent<Camera>();
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* image = GameObject::Create("Picture");
        image->transform()->SetParent(canvas->transform(), false);
        auto* rt = image->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0.5f, 1};
        rt->sizeDelta = {0, 0};
        image->AddComponent<Image>()->sprite = picture;
        GameObject* label = GameObject::Create("Label");
        label->transform()->SetParent(canvas->transform(), false);
        label->AddComponent<RectTransform>()->StretchToParent();
        Text* text = label->AddComponent<Text>();
        text->text = "MEMORY";
        text->fontSize = 40;
        text->font = font;

        for (int frame = 0; frame < 3; ++frame) {
            world.Step(1.0f / 60);
            std::vector<uint8_t> px;
            int rw = 0, rh = 0;
            ASSERT_TRUE(render.backend().ReadPixels(rw, rh, px));
            // The left half shows the red picture, uploaded once and drawn from the GPU copy.
            EXPECT_GT(RedShare(px, rw, 4, 4, rw / 2 - 4, rh - 4), 0.9f) << "frame " << frame;
            EXPECT_LT(RedShare(px, rw, rw / 2 + 4, 4, rw - 4, rh - 4), 0.01f) << "frame " << frame;
        }
        EXPECT_EQ(picture->pixelsReleased(), c.released);
        EXPECT_EQ(picture->pixels().empty(), c.released);
        EXPECT_EQ(picture->width(), 8);
        // The text's glyph atlas is only drawn as well: it follows the same rule.
        const GlyphAtlas& atlas =
            font->AtlasFor(40 * label->GetComponent<RectTransform>()->scaleFactor());
        ASSERT_TRUE(atlas.texture);
        EXPECT_TRUE(atlas.texture->drawnOnly);
        EXPECT_EQ(atlas.texture->pixelsReleased(), c.release);
        EXPECT_EQ(gl->blankUploads(), 0);
    }
    // The renderer is gone: what it held comes back, as it was.
    EXPECT_FALSE(picture->pixelsReleased());
    ASSERT_EQ(picture->pixels().size(), size_t(8 * 8 * 4));
    EXPECT_EQ(picture->GetPixel(3, 5).r, 1.0f);
    EXPECT_EQ(picture->GetPixel(3, 5).g, 0.0f);
    // Editing a released picture starts it again from blank.
    picture->ReleasePixels();
    EXPECT_EQ(picture->EditPixels().size(), size_t(8 * 8 * 4));
    EXPECT_FALSE(picture->pixelsReleased());
    EXPECT_EQ(picture->GetPixel(3, 5).a, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(GlRender, GlUpload,
                         ::testing::Values(UploadCase{"DrawnOnlyReleased", true, true, true},
                                           UploadCase{"EditableKept", true, false, false},
                                           UploadCase{"ReleaseOffKeepsEverything", false, true,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf
