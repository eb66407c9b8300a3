/*
 * Checks a slider's value when set from code and when set by the pointer. Both ways end in the
 * same three results: the stored value, the width of the fill element and the notifications, which
 * the fixture collects in order in `values`.
 */
#include "UiFixture.h"
#include "engine/ui/Slider.h"

namespace tf::test {
namespace {

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // 1000 px wide track from x 460 to 1460, centred vertically.
        RectTransform* rt =
            Element("Volume", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 40}, {0, 0});
        rt->gameObject()->AddComponent<Image>();
        fill = Element("Fill", {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0}, rt->gameObject());
        slider = rt->gameObject()->AddComponent<Slider>();
        slider->fillRect = fill;
        slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, SetValueClampsAndNotifiesOnlyOnChange) {
    slider->SetValue(0.25f);
    slider->SetValue(0.25f);
    // 5 is clamped to the maximum of 1, so the list gets 1.0 and not 5.
    slider->SetValue(5);
    // The value and the fill change, but the list does not grow.
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);

    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // 3.6 rounds to 4, and (4 - 0) / 10 gives the normalized 0.4.
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_FLOAT_EQ(values.back(), 4);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
}

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
    // The track starts at x 460 and is 1000 wide, so 250 px in means 0.25.
    events.PointerDown(0, {460 + 250, 540});
    world.Step(0.02f);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    events.PointerMove(0, {460 + 800, 545});
    world.Step(0.02f);
    EXPECT_NEAR(slider->value(), 0.8f, 1e-4f);
    events.PointerMove(0, {3000, 545});  // past the end: clamped
    events.PointerUp(0, {3000, 545});
    world.Step(0.02f);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // One notification each for the press and the two moves; the release leaves the value at 1 and
    // adds none.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(fill->screenRect().width, 1000, 1e-3f);

    slider->interactable = false;
    // A press at the left end would set 0 if the slider still reacted.
    events.PointerDown(0, {460, 540});
    events.PointerUp(0, {460, 540});
    world.Step(0.02f);
    EXPECT_FLOAT_EQ(slider->value(), 1);
}

}  // namespace
}  // namespace tf::test
