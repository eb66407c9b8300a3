// On-screen controls in a loaded scene: pointer drags on the stick's UI element move the input
// axes, a press on the button element holds its button, and scripted taps by object path reach
// UI elements through the event system.
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControls.h"
#include "engine/kits/ScriptedTaps.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "tests/engine/kits/KitsFixture.h"

namespace tf::test {
namespace {

// A 200 x 200 stick in the lower left corner and a jump button in the lower right.
const char* kControls = R"({"objects": [
  {"name": "HUD", "components": [{"type": "RectTransform"}, {"type": "Canvas", "scaleMode": "ConstantPixelSize"}],
   "children": [
    {"name": "Stick", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [200, 200]},
      {"type": "Image", "color": "#FFFFFF40"},
      {"type": "VirtualJoystick", "deadZone": 0},
      {"type": "OnScreenStick"}]},
    {"name": "Jump", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
       "anchoredPosition": [-100, 100], "sizeDelta": [150, 150]},
      {"type": "Image"},
      {"type": "VirtualButton", "buttonName": "Jump"},
      {"type": "OnScreenButton"}]},
    {"name": "Music", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 40]},
      {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 2}]}
  ]}
]})";

class OnScreenBridge : public KitsTest {
protected:
    void SetUp() override {
        KitsTest::SetUp();
        files["scenes/Controls.json"] = kControls;
        ASSERT_TRUE(Load("Controls"));
        InputSystem::Install(*world);
        events = &EventSystem::Install(*world);
        Settle();
    }
    // Two frames, so that the result does not depend on whether the UI or the input system
    // takes its turn first within the input step.
    void Settle() {
        world->Step(0.02f);
        world->Step(0.02f);
    }
    Vector2 CentreOf(const std::string& name) {
        return GameObject::Find(name)->GetComponent<RectTransform>()->screenRect().center();
    }
    EventSystem* events = nullptr;
};

TEST_F(OnScreenBridge, DragsOnTheStickMoveTheAxes) {
    const Vector2 c = CentreOf("Stick");
    struct Case {
        const char* what;
        Vector2 offset;  // screen pixels, Y down
        float x, y;
    };
    const Case cases[] = {
        {"full right", {100, 0}, 1, 0},
        {"half left", {-50, 0}, -0.5f, 0},
        {"up is positive", {0, -100}, 0, 1},
        {"beyond the rim clamps to the circle", {0, 300}, 0, -1},
    };
    events->PointerDown(3, c);
    Settle();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
    for (const Case& k : cases) {
        events->PointerMove(3, c + k.offset);
        Settle();
        EXPECT_NEAR(Input::GetAxis("Horizontal"), k.x, 1e-3f) << k.what;
        EXPECT_NEAR(Input::GetAxis("Vertical"), k.y, 1e-3f) << k.what;
    }
    events->PointerUp(3, c + Vector2(0, 300));
    Settle();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0) << "letting go recentres the stick";
}

TEST_F(OnScreenBridge, PressOnTheButtonElementHoldsItsButton) {
    const Vector2 c = CentreOf("Jump");
    events->PointerDown(1, c);
    Settle();
    EXPECT_TRUE(Input::GetButton("Jump"));
    events->PointerUp(1, c);
    Settle();
    EXPECT_FALSE(Input::GetButton("Jump"));

    // A drag elsewhere does not press it.
    events->PointerDown(2, CentreOf("Stick"));
    Settle();
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(OnScreenBridge, ScriptedTapsReachUiElementsByPath) {
    ConnectScriptedTaps(*world);
    InputSystem* input = InputSystem::Find();
    ASSERT_TRUE(input);
    bool sawJump = false;
    input->scripted().Tap("HUD/Jump");
    for (int i = 0; i < 3; ++i) {
        world->Step(0.02f);
        sawJump = sawJump || Input::GetButton("Jump");
    }
    EXPECT_TRUE(sawJump) << "a tap holds the button for one sampled frame";
    Settle();
    EXPECT_FALSE(Input::GetButton("Jump"));
}

}  // namespace
}  // namespace tf::test
