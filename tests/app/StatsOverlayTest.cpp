// The frame statistics overlay, headless: F3 switches it on and off (other keys pass), it draws
// only while on, and the frames it reads are the ones the run measured.
#include <gtest/gtest.h>

#include "app/FrameStats.h"
#include "app/StatsOverlay.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ContentRoot.h"

namespace tf::app {
namespace {

TEST(StatsOverlay, F3TogglesItAndOnlyAVisibleOverlayDraws) {
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    World world;
    RenderSystem& render = world.AddSystem<RenderSystem>();
    FrameStats stats;
    StatsOverlay overlay(stats, render);
    for (int f = 0; f < 10; ++f) {
        stats.BeginFrame();
        world.Step(1.0f / 60);
        stats.EndFrame(world);
    }
    EXPECT_EQ(stats.frames(), 10);
    EXPECT_EQ(stats.recentCount(), 10);

    struct Step {
        int key;
        bool consumed;
        bool visibleAfter;
    };
    const Step steps[] = {
        {'k', false, false},
        {StatsOverlay::kToggleKey, true, true},
        {(1 << 30) | 61, false, true},  // F4
        {StatsOverlay::kToggleKey, true, false},
        {StatsOverlay::kToggleKey, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(overlay.OnKeyDown(s.key), s.consumed);
        EXPECT_EQ(overlay.visible(), s.visibleAfter);
        OverlayList out;
        overlay.Build(out);
        if (s.visibleAfter) {
            // The panel and graph (untextured) and the text (the font's atlas).
            ASSERT_EQ(out.commands.size(), 2u);
            EXPECT_EQ(out.commands[0].texture, nullptr);
            EXPECT_NE(out.commands[1].texture, nullptr);
            // Panel, 60 fps line, two bars per measured frame; then at least a glyph per word.
            EXPECT_EQ(out.commands[0].indexCount, 6u * (2 + 2 * 10));
            EXPECT_GT(out.commands[1].indexCount, 6u * 20);
            EXPECT_EQ(out.indices.size(),
                      size_t(out.commands[0].indexCount) + out.commands[1].indexCount);
        } else {
            EXPECT_TRUE(out.commands.empty());
            EXPECT_TRUE(out.vertices.empty());
        }
    }
    // The null renderer builds no overlay geometry, visible or not.
    world.Step(1.0f / 60);
    EXPECT_TRUE(render.lastFrame().overlay.commands.empty());
}

}  // namespace
}  // namespace tf::app
