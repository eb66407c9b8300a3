/*
 * Drives an Animator through world steps and checks which state it is in, which triggers are spent
 * and how poses mix during a fade. The fixture registers one shared controller under a name and
 * gives a robot a Receiver and an Animator; its tests set parameters, step the world and read the
 * state back. Parameter changes take effect on the next step, while Play takes effect at once. The
 * last two tests build their own world, one for a controller that cannot be loaded and one for a
 * timed cross-fade.
 */
#include <gtest/gtest.h>

#include "AnimFixtures.h"
#include "engine/anim/Animator.h"
#include "engine/scene/ContentRoot.h"

using namespace tf;
using namespace animtest;

namespace {

// At this step the 0.5 s jump clip lasts 25 frames.
constexpr float kStep = 0.02f;

// Idle <-> Walk on a bool, Jump on a trigger (and back at its end), Hurt from any state.
const char* kRobot = R"({
  "parameters": [
    {"name": "isWalking", "type": "bool"},
    {"name": "jump", "type": "trigger"},
    {"name": "hurt", "type": "trigger"},
    {"name": "Speed", "type": "float", "default": 0.5},
    {"name": "weaponType", "type": "int", "default": 2}
  ],
  "defaultState": "Idle",
  "clips": {
    "jumpClip": {"length": 0.5, "events": [{"time": 0.0, "function": "Say", "string": "up"}]}
  },
  "states": [
    {"name": "Idle"}, {"name": "Walk"}, {"name": "Jump", "clip": "jumpClip"}, {"name": "Hurt"},
    {"name": "Run"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "isWalking", "mode": "If"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "isWalking", "mode": "IfNot"}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.9}]},
    {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "jump", "mode": "If"}]},
    {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1.0},
    {"from": "Hurt", "to": "Idle", "conditions": [{"parameter": "jump", "mode": "If"}]}
  ],
  "anyState": [
    {"to": "Hurt", "conditions": [{"parameter": "hurt", "mode": "If"}]}
  ]
})";

struct AnimatorFixture : ::testing::Test {
    World world;
    LogCapture log;
    std::vector<Heard> heard;
    Animator* anim = nullptr;

    // The sink and the method bindings are static, so they are set again for each test. The
    // controller is registered first because the Animator refers to it only by name.
    void SetUp() override {
        Receiver::sink = &heard;
        Receiver::BindAll();
        AnimAssets::AddController("test/robot", Controller(kRobot));
        auto* go = GameObject::Create("Robot");
        go->AddComponent<Receiver>();
        anim = go->AddComponent<Animator>();
        anim->controller = "test/robot";
    }
    // Registered assets are static and would otherwise outlive this test's World.
    void TearDown() override { AnimAssets::Clear(); }
};

// No step runs here, so the getters themselves must make the controller available. isWalking has
// no default in the JSON and reads as false.
TEST_F(AnimatorFixture, StartsInDefaultStateWithDefaultParameters) {
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.5f);
    EXPECT_EQ(anim->GetInteger("weaponType"), 2);
    EXPECT_FALSE(anim->GetBool("isWalking"));
}

TEST_F(AnimatorFixture, TransitionOnABoolGoesAndComesBack) {
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->SetBool("isWalking", true);
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    // isWalking is still true and Speed is 0.5, not above the 0.9 that Walk -> Run asks for, so
    // neither way out of Walk opens.
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Walk");  // a float condition that does not hold
    anim->SetBool("isWalking", false);
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorFixture, TriggerIsConsumedByOneTransitionOnly) {
    anim->SetTrigger("jump");
    anim->SetTrigger("jump");  // setting twice is still one trigger
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_FALSE(anim->GetBool("jump"));
    // Jump returns to Idle at its end; with the trigger spent, Idle does not jump again.
    for (int i = 0; i < 30; ++i) world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // The event at time 0 fires in the same frame that enters Jump. A second jump within the 30
    // extra frames would add another entry.
    EXPECT_EQ(heard, (std::vector<Heard>{{"Say up", 1}}));
}

TEST_F(AnimatorFixture, TriggerWaitsUntilATransitionUsesIt) {
    anim->SetBool("isWalking", true);
    world.Step(kStep);
    // The rest only makes sense from Walk, so stop here if it was not reached.
    ASSERT_EQ(anim->currentStateName(), "Walk");
    anim->SetTrigger("jump");  // Walk has no jump transition: the trigger stays set
    world.Step(kStep);
    // GetBool also reads triggers, and reading does not spend them: the jump two steps later still
    // finds this one set.
    EXPECT_TRUE(anim->GetBool("jump"));
    anim->SetBool("isWalking", false);
    world.Step(kStep);  // Walk -> Idle
    world.Step(kStep);  // Idle -> Jump uses it
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_FALSE(anim->GetBool("jump"));
    // No step runs between set and reset, so only ResetTrigger can have cleared it.
    anim->SetTrigger("jump");
    anim->ResetTrigger("jump");
    EXPECT_FALSE(anim->GetBool("jump"));
}

TEST_F(AnimatorFixture, AnyStateTransitionInterruptsButNotItself) {
    anim->SetBool("isWalking", true);
    world.Step(kStep);
    anim->SetTrigger("hurt");
    // Walk lists no transition to Hurt, so only the anyState entry can lead there.
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Hurt");
    anim->SetTrigger("hurt");
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Hurt");
    EXPECT_TRUE(anim->GetBool("hurt"));  // no self-transition, so not consumed
}

TEST_F(AnimatorFixture, PlayJumpsAtOnce) {
    world.Step(kStep);
    anim->Play("Jump", 0.5f);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);
    world.Step(kStep);
    // One step adds 0.02 s of a 0.5 s clip, which is 0.04 in normalized time: 0.5 becomes 0.54.
    EXPECT_NEAR(anim->normalizedTime(), 0.54f, 1e-5);
    EXPECT_TRUE(heard.empty());  // started past its event at 0
    anim->Play("Nowhere");
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_TRUE(log.Has("Animator on 'Robot': state 'Nowhere' does not exist"));
}

// Each wrong call is made twice to show that the warning is not repeated. The final step shows
// that the mistyped trigger did not set the bool and open Idle -> Walk.
TEST_F(AnimatorFixture, UnknownOrMistypedParameterIsIgnoredWithOneWarning) {
    anim->SetFloat("Speeed", 1);
    anim->SetFloat("Speeed", 2);
    anim->SetTrigger("isWalking");
    anim->SetTrigger("isWalking");
    EXPECT_EQ(log.Count("Animator on 'Robot': parameter 'Speeed' does not exist"), 1);
    EXPECT_EQ(log.Count("Animator on 'Robot': parameter 'isWalking' is a bool, not a trigger"), 1);
    EXPECT_FALSE(anim->GetBool("isWalking"));
    world.Step(kStep);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorFixture, InstantiatedCopyHasItsOwnState) {
    anim->SetBool("isWalking", true);
    world.Step(kStep);
    GameObject* copy = Instantiate(anim->gameObject());
    auto* other = copy->GetComponent<Animator>();
    // An Animator without a controller reports an empty state name, so "Idle" also shows that the
    // copy kept its controller while the state and parameters started afresh.
    EXPECT_EQ(other->currentStateName(), "Idle");
    EXPECT_FALSE(other->GetBool("isWalking"));
    EXPECT_EQ(anim->currentStateName(), "Walk");
}

TEST(AnimatorMissingController, LogsOnceAndDoesNothing) {
    World world;
    LogCapture log;
    // The directory must not exist, so that looking up 'cat/cat' fails. The calls before and after
    // the step show that neither the load error nor the warning is repeated.
    ContentRoot::SetDirectory(::testing::TempDir() + "/no-such-content");
    auto* a = GameObject::Create("Cat")->AddComponent<Animator>();
    a->controller = "cat/cat";
    a->SetBool("Walk", true);
    world.Step(kStep);
    a->SetBool("Walk", true);
    EXPECT_EQ(
        log.CountContaining("cat/cat.controller.json: cannot read animator controller 'cat/cat'"),
        1);
    EXPECT_EQ(log.Count("Animator on 'Cat' has no controller; parameter 'Walk' ignored"), 1);
    EXPECT_EQ(a->currentStateName(), "");
    // The content root is global, so it is put back for the tests that run later.
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
}

// --- exit time and cross-fade -------------------------------------------------------------------

TEST(AnimatorCrossFade, BlendsPosesOverTheDurationAfterExitTime) {
    World world;
    // Both clips hold a constant pose, x = 0 in A and x = 10 in B, so the arm's x divided by 10 is
    // B's weight in the blend. There is no defaultState, and the animator starts in the first
    // state, A.
    auto ctrl = Controller(R"({
      "clips": {
        "a": {"curves": [{"path": "Arm", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}]}], "length": 0.1},
        "b": {"curves": [{"path": "Arm", "property": "position", "keys": [{"t": 0, "v": [10, 0, 0]}]}], "length": 1}
      },
      "states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}],
      "transitions": [{"from": "A", "to": "B", "hasExitTime": true, "exitTime": 1, "duration": 0.1}]
    })");
    auto* root = GameObject::Create("Root");
    auto* arm = GameObject::Create("Arm");
    // The curve path "Arm" is looked up below the Animator's object, so the arm must be its child.
    arm->transform()->SetParent(root->transform());
    auto* a = root->AddComponent<Animator>();
    a->SetController(ctrl);
    std::vector<float> xs;
    std::vector<bool> fading;
    for (int i = 0; i < 12; ++i) {
        world.Step(kStep);
        xs.push_back(arm->transform()->localPosition().x);
        fading.push_back(a->inTransition());
    }
    // A reaches its exit time after 5 frames; the next frame starts a 5-frame fade to B.
    const std::vector<float> want{0, 0, 0, 0, 0, 2, 4, 6, 8, 10, 10, 10};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], want[i], 1e-4) << "frame " << i + 1;
    // Each fade frame adds 0.02 / 0.1 = 0.2 of weight, so frame 6 gives x = 2 and frame 10 gives
    // 10. The fade counts as over in the frame that reaches full weight, which is why frame 10 is
    // already false.
    EXPECT_EQ(fading, (std::vector<bool>{0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(a->currentStateName(), "B");
}

}  // namespace
