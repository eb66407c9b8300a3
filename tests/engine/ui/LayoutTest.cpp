/*
 * Checks how anchors, pivot, size and position become screen rectangles, and how the canvas scale
 * enters into it. Elements are placed in canvas units with y pointing up, while the expected
 * rectangles are in screen pixels with y pointing down. Rectangles are read again after the screen
 * size or a parent changes, without rebuilding anything, so they must follow the current state.
 */
#include "UiFixture.h"

namespace tf::test {
namespace {

using LayoutTest = UiTest;

TEST_F(LayoutTest, AnchorsAndPivotGiveTheExpectedScreenRects) {
    const struct {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, size, pos;
        Rect at1080p;  // screen pixels, top-left origin
        Rect at720p;
    } cases[] = {
        // Top-left corner, 200x100, 20 in from both edges.
        {"top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {200, 100},
         {20, -20},
         {20, 20, 200, 100},
         {13.333f, 13.333f, 133.333f, 66.667f}},
        // Centred, pivot in the middle.
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {400, 200},
         {0, 0},
         {760, 440, 400, 200},
         {506.667f, 293.333f, 266.667f, 133.333f}},
        // Bottom-right, pivot bottom-right.
        {"bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {300, 150},
         {-10, 10},
         {1610, 920, 300, 150},
         {1073.333f, 613.333f, 200, 100}},
        // Stretched across the top with 50 margins and a 120 high bar.
        {"top bar",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {-100, 120},
         {0, 0},
         {50, 0, 1820, 120},
         {33.333f, 0, 1213.333f, 80}},
        // Fills the parent.
        {"fill",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0, 1920, 1080},
         {0, 0, 1280, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Element(c.name, c.anchorMin, c.anchorMax, c.pivot, c.size, c.pos);
        // One element is measured at both sizes. 1280 / 1920 and 720 / 1080 are both 2/3, so each
        // 720p value is the 1080p one times 2/3: 200 becomes 133.333.
        for (int pass = 0; pass < 2; ++pass) {
            Screen::SetSize(pass == 0 ? 1920 : 1280, pass == 0 ? 1080 : 720);
            const Rect want = pass == 0 ? c.at1080p : c.at720p;
            const Rect got = rt->screenRect();
            EXPECT_NEAR(got.x, want.x, 0.01f);
            EXPECT_NEAR(got.y, want.y, 0.01f);
            EXPECT_NEAR(got.width, want.width, 0.01f);
            EXPECT_NEAR(got.height, want.height, 0.01f);
        }
        Screen::SetSize(1920, 1080);
    }
}

TEST_F(LayoutTest, ChildrenLayOutInsideTheirParentAndCornersFollow) {
    RectTransform* panel = Element("Panel", {0, 0}, {0, 0}, {0, 0}, {800, 600}, {100, 100});
    RectTransform* child =
        Element("Child", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {0, 0}, panel->gameObject());
    // Panel: x 100..900, canvas y 100..700, so on screen y from 380 to 980.
    EXPECT_EQ(panel->screenRect(), (Rect{100, 380, 800, 600}));
    // The child's top-right corner sits on the panel's, at (900, 380), so it starts at x 900 - 100
    // = 800.
    EXPECT_EQ(child->screenRect(), (Rect{800, 380, 100, 50}));
    // rect() is relative to the pivot with y up. The pivot is the top-right corner, so the
    // rectangle reaches 100 to the left and 50 down.
    EXPECT_EQ(child->rect(), (Rect{-100, -50, 100, 50}));
    Vector2 corners[4];
    child->GetWorldCorners(corners);
    // On screen the bottom has the larger y: 380 + 50 = 430.
    EXPECT_EQ(corners[0], Vector2(800, 430));  // bottom-left
    EXPECT_EQ(corners[2], Vector2(900, 380));  // top-right
    // Only the panel moves, 100 left and 100 down. The child must follow from (800, 380) to (700,
    // 480).
    panel->anchoredPosition = {0, 0};
    EXPECT_EQ(child->screenRect(), (Rect{700, 480, 100, 50}));
}

TEST_F(LayoutTest, CanvasScaleBlendsWidthAndHeight) {
    Canvas* c = canvas->GetComponent<Canvas>();
    Screen::SetSize(1920, 1080);
    EXPECT_FLOAT_EQ(c->scaleFactor(), 1);
    Screen::SetSize(3840, 1080);  // twice as wide, same height
    // 0 follows the width alone, 3840 / 1920 = 2; 1 follows the height alone, 1080 / 1080 = 1.
    c->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(c->scaleFactor(), 2);
    c->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(c->scaleFactor(), 1);
    c->matchWidthOrHeight = 0.5f;
    // Halfway is the geometric mean, sqrt(2 * 1) = 1.414; a plain average would give 1.5.
    EXPECT_NEAR(c->scaleFactor(), std::sqrt(2.0f), 1e-5f);
    // In this mode the scale stays 1 although the screen is still twice as wide.
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(c->scaleFactor(), 1);
}

}  // namespace
}  // namespace tf::test
