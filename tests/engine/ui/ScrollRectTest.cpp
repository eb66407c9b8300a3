/*
 * Drives a scrolling list with simulated pointer input and reads the result from the content's
 * anchored y, which is 0 at the top and grows as the list moves up. The content is 1400 high in a
 * 400 high view, so the range is 1000. Pointer events are mixed with world steps, because
 * dragging, coasting and springing back play out over frames.
 */
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"

namespace tf::test {
namespace {

// A 400 x 400 viewport (screen x 760..1160, y 340..740) over a 400 x 1400 list, top-aligned.
class ScrollRectTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = Element("Scroll", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        content =
            Element("Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 1400}, {0, 0}, view->gameObject());
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
    }
    // Moves in equal parts with a 0.02 s frame after each, so fewer steps make a faster drag. The
    // last move lands exactly on `to`, and the release adds no further movement.
    void Drag(Vector2 from, Vector2 to, int steps = 5) {
        events.PointerDown(0, from);
        world.Step(0.02f);
        for (int i = 1; i <= steps; ++i) {
            events.PointerMove(0, from + (to - from) * (float(i) / float(steps)));
            world.Step(0.02f);
        }
        events.PointerUp(0, to);
        world.Step(0.02f);
    }
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, NormalizedPositionMapsTopToOneAndBottomToZero) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition.y, 1000, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition.y, 500, 1e-3f);
    // Content and view are both 400 wide, so there is no range to divide by, and the result is 0.
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0);  // content fits horizontally
}

TEST_F(ScrollRectTest, ClampedStopsAtTheEndsWhileDragging) {
    scroll->movementType = MovementType::Clamped;
    // Without inertia the content stays where the finger left it, which makes the exact positions
    // below possible.
    scroll->inertia = false;
    Drag({960, 700}, {960, 400});  // finger up 300 px: content up
    EXPECT_NEAR(content->anchoredPosition.y, 300, 1e-3f);
    // Each drag asks for 600: 300 goes to 900, then stops at 1000, and the third starts at the end
    // already.
    Drag({960, 700}, {960, 100});  // further up than the list is long
    Drag({960, 700}, {960, 100});
    Drag({960, 700}, {960, 100});
    EXPECT_NEAR(content->anchoredPosition.y, 1000, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    // Back down by 370 each time: 1000, 630, 260, then 0 instead of -110.
    Drag({960, 360}, {960, 730});
    Drag({960, 360}, {960, 730});
    Drag({960, 360}, {960, 730});
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3f);
}

TEST_F(ScrollRectTest, ElasticSpringsBackAndInertiaCoasts) {
    scroll->movementType = MovementType::Elastic;
    Drag({960, 400}, {960, 700});  // pull down past the top
    EXPECT_LT(content->anchoredPosition.y, 0);
    EXPECT_GT(content->anchoredPosition.y, -300);  // resisted, not 1:1
    // 60 frames are 1.2 s, time for the spring to bring the content back to the top.
    for (int i = 0; i < 60; ++i) world.Step(0.02f);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);

    // 200 px in two frames is 100 px per 0.02 s, so the content still has speed at the release.
    Drag({960, 700}, {960, 500}, 2);  // a quick flick upwards
    const float released = content->anchoredPosition.y;
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_GT(content->anchoredPosition.y, released);  // still moving
    for (int i = 0; i < 300; ++i) world.Step(0.02f);
    // Coasting has to end in a velocity of exactly zero within 6 s, not just fade towards it.
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    EXPECT_LE(content->anchoredPosition.y, 1000 + 0.5f);
}

TEST_F(ScrollRectTest, DraggingAButtonInTheListScrollsInsteadOfClicking) {
    RectTransform* item =
        Element("Item", {0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}, content->gameObject());
    item->gameObject()->AddComponent<Image>();
    int clicks = 0;
    item->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    scroll->movementType = MovementType::Clamped;
    // The press lands on the button, which covers screen y 340..440, but the movement turns it
    // into a scroll.
    Drag({960, 380}, {960, 300});
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(content->anchoredPosition.y, 0);
    // Scrolled up by 80 the button would cover y 260..360 and the click at 380 would miss it, so
    // the list is put back first.
    content->anchoredPosition.y = 0;
    Click({960, 380});
    // A still press does click, which proves the listener was connected when the drag gave 0.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tf::test
