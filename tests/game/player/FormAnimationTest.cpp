#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/ContentRoot.h"
#include "game/GameTypes.h"
#include "game/combat/HitSounds.h"

namespace game::test {
namespace {

// The forms' shipped animation: each controller loads, knows the parameters the game's
// behaviours set, reaches its states from them, and its clips animate the part names that the
// content builder uses (an unknown part would be warned about).
struct FormCase {
    std::string form;
    std::vector<std::string> parts;
    std::string forward;  // the float that walks it
    bool runsOnSpeed;     // runs on a faster forward float instead of the "isRunning" flag
    std::string hurt;     // the trigger that plays the hurt
    bool jumpsByName;     // its animation driver plays "Jump" by name; no trigger leads there
    bool jumps = true;    // has the jump trigger (the bus does not jump)
};

class FormAnimation : public ::testing::TestWithParam<FormCase> {
protected:
    tf::World world;
    tf::LogCapture log;
    FormAnimation() {
        RegisterGameTypes();
        tf::ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    }
};

TEST_P(FormAnimation, ControllerDrivesEveryStateOverTheNamedParts) {
    const FormCase& c = GetParam();
    tf::GameObject* root = tf::GameObject::Create(c.form);
    for (const std::string& p : c.parts) {
        // "Body/Head" is a part under another part.
        const size_t slash = p.rfind('/');
        tf::Transform* parent = slash == std::string::npos
                                    ? root->transform()
                                    : root->transform()->Find(p.substr(0, slash));
        ASSERT_TRUE(parent) << p;
        tf::GameObject::Create(p.substr(slash + 1))->transform()->SetParent(parent);
    }
    // The walking forms' steps are clip events for their sound receiver, as on the shipped forms.
    if (c.jumps) root->AddComponent<HitSounds>();
    auto* a = root->AddComponent<tf::Animator>();
    a->controller = "anim/" + c.form + "/" + c.form;
    ASSERT_TRUE(a->runtimeController()) << c.form;
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    };
    step(2);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->SetFloat(c.forward, 1);
    step(15);  // past the cross-fade, after which a state's own transitions are tested
    EXPECT_EQ(a->currentStateName(), "Walk");
    if (c.runsOnSpeed)
        a->SetFloat(c.forward, 2);
    else
        a->SetBool("isRunning", true);
    step(15);
    EXPECT_EQ(a->currentStateName(), "Run");
    a->SetTrigger(c.hurt);
    step(2);
    EXPECT_EQ(a->currentStateName(), "Hurt");
    step(40);
    if (!c.jumps) {
        EXPECT_FALSE(a->HasParameter("jump")) << "nothing would set it";
    } else {
        if (c.jumpsByName)
            a->Play("Jump");
        else
            a->SetTrigger("jump");
        step(2);
        EXPECT_EQ(a->currentStateName(), "Jump");
        step(40);
    }
    a->SetTrigger("Dead");
    step(2);
    EXPECT_EQ(a->currentStateName(), "Death");
    for (const char* s : {"Jump", "Idle"}) {
        a->Play(s);
        step(5);
    }
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0) << ::testing::PrintToString(log.Lines());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormAnimation,
    ::testing::Values(FormCase{"robot",
                               {"Body", "Body/Head", "Body/ArmL", "Body/ArmR", "LegL", "LegR"},
                               "Vertical",
                               false,
                               "Hit",
                               true},
                      FormCase{
                          "animal",
                          {"Body", "Body/Head", "Body/Tail", "LegFL", "LegFR", "LegBL", "LegBR"},
                          "Speed",
                          true,
                          "hurt",
                          false},
                      FormCase{"vehicle",
                               {"Body", "WheelFL", "WheelFR", "WheelBL", "WheelBR"},
                               "Vertical",
                               false,
                               "hurt",
                               false,
                               false}),
    [](const auto& info) { return info.param.form; });

// The flight controller's "Fly" bool takes the robot into Fly from its walking states and back
// to Idle; the state holds the pose; "Die" plays the death.
TEST(RobotAnimation, TheFlyStateHoldsTheFlightPose) {
    tf::World world;
    tf::ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    tf::GameObject* root = tf::GameObject::Create("robot");
    for (const char* p : {"Body", "LegL", "LegR"})
        tf::GameObject::Create(p)->transform()->SetParent(root->transform());
    for (const char* p : {"Head", "ArmL", "ArmR"})
        tf::GameObject::Create(p)->transform()->SetParent(root->transform()->Find("Body"));
    auto* a = root->AddComponent<tf::Animator>();
    a->controller = "anim/robot/robot";
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    };
    step(1);
    for (bool running : {false, true}) {
        a->SetFloat("Vertical", 1);
        a->SetBool("isRunning", running);
        step(30);
        ASSERT_EQ(a->currentStateName(), running ? "Run" : "Walk");
        a->SetBool("Fly", true);
        step(30);
        EXPECT_EQ(a->currentStateName(), "Fly");
        EXPECT_GT(root->transform()->Find("Body")->localEulerAngles().x, 50);
        a->SetBool("Fly", false);
        a->SetFloat("Vertical", 0);
        step(30);
        EXPECT_EQ(a->currentStateName(), "Idle");
    }
    a->SetBool("Fly", true);
    step(30);
    a->SetTrigger("Die");
    step(2);
    EXPECT_EQ(a->currentStateName(), "Death");
}

}  // namespace
}  // namespace game::test
