/*
 * Plays pointer input against a single button and counts what reaches its listeners. Pointer
 * events are queued on the event system and handled in the next world step, where a hit test picks
 * the topmost element and a press and release on the same button become a click. The click then
 * runs two data-bound methods on a ClickCounter and one listener added in code, each with its own
 * trace, so a test can see which of them ran.
 */
#include "UiFixture.h"
#include "engine/core/Methods.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"

namespace tf::test {
namespace {

class ClickCounter : public Behaviour {
    TF_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    std::string lastArg;
    void Count() { ++clicks; }
    void Named(std::string s) { lastArg = std::move(s); }
};

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // SetUp runs before every test, but the static lets the methods be bound just once per
        // program run.
        static bool registered = [] {
            MethodRegistry::Bind<ClickCounter>("Count", &ClickCounter::Count);
            MethodRegistry::Bind<ClickCounter>("Named", &ClickCounter::Named);
            return true;
        }();
        (void)registered;
        // 300 by 100 around the centre (960, 540), so the button covers x from 810 to 1110 and y
        // from 490 to 590. The positions used in the tests follow from this.
        rt = Element("Play", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100}, {0, 0});
        image = rt->gameObject()->AddComponent<Image>();
        button = rt->gameObject()->AddComponent<Button>();
        counter = GameObject::Create("Listener")->AddComponent<ClickCounter>();
        button->onClick.bindings.push_back(
            {counter->gameObject(), "ClickCounter", "Count", {}, false});
        // The argument is stored with the binding, so each click calls Named with "play", whatever
        // the pointer did.
        button->onClick.bindings.push_back(
            {counter->gameObject(), "ClickCounter", "Named", Value(std::string("play")), false});
        button->onClick.AddListener([this] { ++runtimeClicks; });
    }
    const Vector2 centre{960, 540};
    RectTransform* rt = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
    ClickCounter* counter = nullptr;
    int runtimeClicks = 0;
};

TEST_F(ButtonTest, PointerClickReachesBoundAndRuntimeListeners) {
    int sounds = 0;
    // The event is shared by all buttons, so only clicks of this one are counted. The listener
    // refers to a local variable and has to be unsubscribed before the test ends.
    auto sub = Button::clickSound.Subscribe([&](Button* b) { sounds += b == button; });
    Click(centre);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->lastArg, "play");
    EXPECT_EQ(runtimeClicks, 1);
    EXPECT_EQ(sounds, 1);
    Button::clickSound.Unsubscribe(sub);

    button->onClick.RemoveAllListeners();
    Click(centre);
    EXPECT_EQ(counter->clicks, 2);  // data-bound binding stays
    EXPECT_EQ(runtimeClicks, 1);
}

TEST_F(ButtonTest, EventsArriveAtTheNextFrameInputStep) {
    // Press and release both arrive before a single step and must still add up to one click.
    // Nothing is called from within PointerUp.
    events.PointerDown(0, centre);
    events.PointerUp(0, centre);
    EXPECT_EQ(counter->clicks, 0);
    world.Step(0.02f);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ButtonTest, NoClickWhenNotInteractableDisabledOrReleasedElsewhere) {
    button->interactable = false;
    Click(centre);
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_EQ(image->tint(), button->colors.disabled);
    // Pressing from code obeys the same rule as the pointer and reports the refusal through its
    // result.
    EXPECT_FALSE(button->Press());

    button->interactable = true;
    button->SetEnabled(false);
    Click(centre);
    EXPECT_EQ(counter->clicks, 0);
    button->SetEnabled(true);

    // Pressed on the button, released outside it: no click.
    events.PointerDown(0, centre);
    events.PointerUp(0, {10, 10});
    world.Step(0.02f);
    EXPECT_EQ(counter->clicks, 0);
    // Outside the rectangle: nothing.
    Click({960 + 151, 540});
    // 960 + 151 is 1111, one unit beyond the right edge at 1110.
    EXPECT_EQ(counter->clicks, 0);
    Click(centre);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ButtonTest, PressedTintWhileHeldAndTopmostElementTakesTheHit) {
    events.PointerDown(0, centre);
    world.Step(0.02f);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->tint(), button->colors.pressed);
    events.PointerUp(0, centre);
    world.Step(0.02f);
    EXPECT_EQ(image->tint(), button->colors.normal);
    EXPECT_EQ(counter->clicks, 1);

    // A later sibling covering the button blocks it.
    RectTransform* cover = Element("Cover", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Anchored from corner to corner with no extra size, the cover fills its parent. It needs an
    // Image to be hit at all, and being added later puts it on top.
    cover->gameObject()->AddComponent<Image>();
    EXPECT_EQ(events.Raycast(centre), cover->gameObject());
    Click(centre);
    EXPECT_EQ(counter->clicks, 1);
    // A graphic that is no raycast target lets the pointer through.
    cover->gameObject()->GetComponent<Image>()->raycastTarget = false;
    Click(centre);
    EXPECT_EQ(counter->clicks, 2);
}

TEST_F(ButtonTest, PointerOverUiAndMasksClipHits) {
    events.PointerMove(EventSystem::kMousePointer, centre);
    world.Step(0.02f);
    EXPECT_TRUE(events.IsPointerOverUI(EventSystem::kMousePointer));
    EXPECT_TRUE(button->isHovered());
    events.PointerMove(EventSystem::kMousePointer, {5, 5});
    world.Step(0.02f);
    EXPECT_FALSE(events.IsPointerOverUI(EventSystem::kMousePointer));
    EXPECT_FALSE(button->isHovered());
    EXPECT_FALSE(events.IsPointerOverUI(3));  // a finger never seen

    // Inside a small masked viewport, the part of the button outside the mask takes no hits.
    RectTransform* view =
        Element("View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    view->gameObject()->AddComponent<RectMask2D>();
    // With false the button keeps its local placement, and being anchored to the middle it stays
    // centred on the same point inside the new parent.
    rt->transform()->SetParent(view->transform(), false);
    EXPECT_EQ(events.Raycast(centre), rt->gameObject());
    // The mask is 100 wide and ends at x 1010. The point at 1060 is still on the button, which
    // reaches 1110, so only the mask can make the result null.
    EXPECT_EQ(events.Raycast({960 + 100, 540}), nullptr);
}

TEST_F(ButtonTest, TapByObjectPathClicksInactiveNever) {
    // The result tells whether the path led to something that can be tapped. The click itself
    // still waits for the next step.
    EXPECT_TRUE(events.TapPath("Canvas/Play"));
    world.Step(0.02f);
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FALSE(events.TapPath("Canvas/Missing"));
    rt->gameObject()->SetActive(false);
    EXPECT_FALSE(events.TapPath("Canvas/Play"));
    world.Step(0.02f);
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(ButtonTest, DestroyedListenerTargetIsSkipped) {
    // The step lets the destruction take effect before the click. Both bindings then point at a
    // dead object and must be passed over without keeping the runtime listener from running. The
    // counter pointer must not be used after this.
    Destroy(counter->gameObject());
    world.Step(0.02f);
    Click(centre);
    EXPECT_EQ(runtimeClicks, 1);
}

}  // namespace
}  // namespace tf::test
