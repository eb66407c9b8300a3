/*
 * Plays clips on an object and checks two results: which events reach its components in which
 * frame, and what the curves do to the object and its descendants. The fixture creates the "Enemy"
 * root with a Receiver; a test then adds children and an animator and steps the world. Step sizes
 * are chosen so that events fall inside a frame, on its edge, or several to a frame. Two small
 * behaviours act on the animated object from inside an event. The last test covers the Animation
 * component, which plays clips by name without a controller.
 */
#include <gtest/gtest.h>

#include "AnimFixtures.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"

using namespace tf;
using namespace animtest;

namespace {

// Destroys its own object while the animator is still delivering that frame's events.
class Killer : public Behaviour {
    TF_COMPONENT(Killer)
public:
    void Hit() { Destroy(gameObject()); }
};

// Changes the animator's state from inside one of its own events.
class Switcher : public Behaviour {
    TF_COMPONENT(Switcher)
public:
    void GoIdle() { GetComponent<Animator>()->Play("Idle"); }
};

struct ClipFixture : ::testing::Test {
    World world;
    LogCapture log;
    std::vector<Heard> heard;
    GameObject* root = nullptr;

    void SetUp() override {
        Receiver::sink = &heard;
        Receiver::BindAll();
        root = GameObject::Create("Enemy");
        root->AddComponent<Receiver>();
    }
    // An animator with one state playing `clipJson`.
    Animator* PlayOnAnimator(const std::string& clipJson, float speed = 1) {
        // Built by hand without a default state or transitions, so the animator starts in S and
        // stays there. Clips whose JSON has no name show up as clip '' in the expected warnings.
        auto ctrl = std::make_shared<AnimatorController>();
        AnimatorState s;
        s.name = "S";
        s.clip = Clip(clipJson);
        ctrl->states.push_back(s);
        auto* a = root->AddComponent<Animator>();
        a->SetController(ctrl);
        a->speed = speed;
        return a;
    }
    // Curve paths are made of these names: Child("Arm", body) under "Body" is reached as Body/Arm.
    GameObject* Child(const std::string& name, GameObject* parent) {
        auto* g = GameObject::Create(name);
        g->transform()->SetParent(parent->transform(), false);
        return g;
    }
};

TEST_F(ClipFixture, EventsFireOnceEachInTheFrameThatPassesThem) {
    const char* clip = R"({"length": 1, "events": [
        {"time": 0.1, "function": "Hit"}, {"time": 0.2, "function": "Hit"},
        {"time": 0.3, "function": "OnAttack", "int": 3}, {"time": 1.0, "function": "Say", "string": "end"}]})";
    PlayOnAnimator(clip);
    // Frame 1 covers 0 to 0.25 and passes the first two events, frame 2 passes 0.3, and frame 4
    // reaches the end at 1.0. Frames 5 and 6 show that a clip that does not loop does not repeat
    // its end event.
    for (int i = 0; i < 6; ++i) world.Step(0.25f);  // one frame spans several events
    EXPECT_EQ(heard,
              (std::vector<Heard>{{"Hit", 1}, {"Hit", 1}, {"OnAttack 3", 2}, {"Say end", 4}}));
}

TEST_F(ClipFixture, EventsAtSmallStepsLandOnTheirFrames) {
    PlayOnAnimator(R"({"length": 1, "events": [
        {"time": 0.0, "function": "Say", "string": "start"}, {"time": 0.05, "function": "Hit"},
        {"time": 0.1, "function": "OnAttack", "int": 1}]})");
    // Ten steps reach only 0.2 s of a 1 s clip, so neither its end nor a loop plays a part.
    for (int i = 0; i < 10; ++i) world.Step(0.02f);
    // 0.05 lies inside frame 3 (0.04..0.06]; 0.1 is reached exactly by frame 5
    EXPECT_EQ(heard, (std::vector<Heard>{{"Say start", 1}, {"Hit", 3}, {"OnAttack 1", 5}}));
}

TEST_F(ClipFixture, LoopingClipFiresEachLoopsEventsOnceEvenWhenAFrameSpansLoops) {
    PlayOnAnimator(
        R"({"length": 0.5, "loop": true, "events": [{"time": 0.25, "function": "Hit"}]})");
    for (int i = 0; i < 5; ++i) world.Step(0.3f);  // 1.5 s: passes 0.25, 0.75, 1.25
    // Frame 1 covers 0 to 0.3, frame 3 covers 0.6 to 0.9 and frame 5 covers 1.2 to 1.5; frames 2
    // and 4 pass no event.
    EXPECT_EQ(heard, (std::vector<Heard>{{"Hit", 1}, {"Hit", 3}, {"Hit", 5}}));

    heard.clear();
    root->GetComponent<Animator>()->speed = 10;  // 3 s per frame: six loops
    world.Step(0.3f);
    // Playback goes from 1.5 s to 4.5 s in one frame, passing 1.75, 2.25, 2.75, 3.25, 3.75 and
    // 4.25.
    EXPECT_EQ(heard.size(), 6u);
}

TEST_F(ClipFixture, EventWithoutReceiverWarnsOnce) {
    PlayOnAnimator(
        R"({"length": 0.2, "loop": true, "events": [{"time": 0.1, "function": "Nobody"}]})");
    // One second is five loops, so the event comes due five times. The Receiver on the object has
    // no method bound as 'Nobody'.
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_EQ(log.Count("Animator on 'Enemy': animation event 'Nobody' of clip '' has no receiver"),
              1);
}

TEST_F(ClipFixture, CurvesMoveRotateScaleDescendantsByPath) {
    auto* body = Child("Body", root);
    auto* arm = Child("Arm", body);
    // Paths start at the animator's own object, and an empty path means that object itself.
    PlayOnAnimator(R"({"length": 1, "curves": [
        {"path": "Body/Arm", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [2, 4, 0]}]},
        {"path": "Body", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 180, 0]}]},
        {"path": "", "property": "scale", "interpolation": "smooth", "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 1, "v": [3, 3, 3]}]}
    ]})");
    // A quarter of the way, the linear curves give x = 2 * 0.25 = 0.5, y = 4 * 0.25 = 1 and 180 *
    // 0.25 = 45 degrees.
    world.Step(0.25f);
    EXPECT_NEAR(arm->transform()->localPosition().x, 0.5f, 1e-5);
    EXPECT_NEAR(arm->transform()->localPosition().y, 1.0f, 1e-5);
    EXPECT_NEAR(body->transform()->localEulerAngles().y, 45.f, 1e-3);
    // smoothstep(0.25) = 0.15625
    EXPECT_NEAR(root->transform()->localScale().x, 1 + 2 * 0.15625f, 1e-5);
    for (int i = 0; i < 4; ++i) world.Step(0.25f);  // past the end: holds the last keys
    EXPECT_NEAR(arm->transform()->localPosition().x, 2.f, 1e-5);
    EXPECT_NEAR(body->transform()->localEulerAngles().y, 180.f, 1e-3);
    EXPECT_NEAR(root->transform()->localScale().z, 3.f, 1e-5);
}

TEST_F(ClipFixture, ActiveFlagAndColourFollowTheirCurves) {
    auto* fx = Child("Flash", root);
    auto* tint = Child("Visor", root)->AddComponent<Tint>();
    // Switched off beforehand, so the path lookup must also find an inactive child.
    fx->SetActive(false);
    PlayOnAnimator(R"({"length": 1, "curves": [
        {"path": "Flash", "property": "active", "keys": [{"t": 0, "v": false}, {"t": 0.5, "v": true}, {"t": 0.8, "v": false}]},
        {"path": "Visor", "property": "color", "keys": [{"t": 0, "v": [1, 0, 0]}, {"t": 1, "v": [0, 0, 1, 0]}]}
    ]})");
    std::vector<bool> active;
    for (int i = 0; i < 5; ++i) {
        world.Step(0.2f);
        active.push_back(fx->activeSelf());
    }
    // The frames end at 0.2, 0.4, 0.6, 0.8 and 1.0. A flag holds its last key instead of blending:
    // it is still false at 0.4, true at 0.6, and false again once the key at 0.8 is reached.
    EXPECT_EQ(active, (std::vector<bool>{false, false, true, false, false}));
    // A colour key may have three or four numbers; the last one here gives alpha 0.
    EXPECT_EQ(tint->color, (Color{0, 0, 1, 0}));
}

TEST_F(ClipFixture, MissingPathWarnsOnceAndTheRestStillPlays) {
    auto* arm = Child("Arm", root);
    // The missing object comes first in the list, so the Arm curve shows that the loop carries on
    // after it.
    PlayOnAnimator(R"({"length": 1, "curves": [
        {"path": "Leg", "property": "position", "keys": [{"t": 0, "v": [1, 1, 1]}]},
        {"path": "Arm", "property": "position", "keys": [{"t": 0, "v": [5, 0, 0]}]}]})");
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(log.Count("Animator on 'Enemy': clip '' animates missing object 'Leg'"), 1);
    EXPECT_FLOAT_EQ(arm->transform()->localPosition().x, 5.f);
}

TEST_F(ClipFixture, ReceiverThatDestroysTheObjectIsSafe) {
    // Receiver has its own "Hit" binding. Both components are on the object and both get the
    // event, so the Receiver's entry for it still appears.
    MethodRegistry::Bind<Killer>("Hit", &Killer::Hit);
    root->AddComponent<Killer>();
    PlayOnAnimator(
        R"({"length": 1, "events": [{"time": 0.1, "function": "Hit"}, {"time": 0.2, "function": "OnAttack", "int": 1}]})");
    world.Step(0.3f);  // both in one frame; the object is gone only at the frame's end
    world.Step(0.3f);
    EXPECT_EQ(heard.size(), 2u);  // Receiver still hears both: destruction is deferred
    // Enemy was the only object in the world.
    EXPECT_EQ(world.stats().objects, 0u);
}

TEST_F(ClipFixture, ReceiverThatSwitchesStateDropsTheOldStatesLaterEvents) {
    MethodRegistry::Bind<Switcher>("GoIdle", &Switcher::GoIdle);
    root->AddComponent<Switcher>();
    auto ctrl = Controller(R"({
      "clips": {"attack": {"length": 1, "events": [
          {"time": 0.1, "function": "Hit"}, {"time": 0.2, "function": "GoIdle"}, {"time": 0.3, "function": "Hit"}]}},
      "states": [{"name": "Attack", "clip": "attack"}, {"name": "Idle"}]
    })");
    auto* a = root->AddComponent<Animator>();
    a->SetController(ctrl);
    // All three events fall due in this one frame. GoIdle changes the state at 0.2, so the Hit at
    // 0.3 must be dropped although the frame reaches it. Idle has no clip, so the next step adds
    // nothing.
    world.Step(0.3f);
    EXPECT_EQ(a->currentStateName(), "Idle");
    world.Step(0.3f);
    EXPECT_EQ(heard, (std::vector<Heard>{{"Hit", 1}}));
}

// --- legacy Animation ---------------------------------------------------------------------------

TEST_F(ClipFixture, LegacyAnimationPlaysNamedClipsUntilTheirEnd) {
    auto* anim = root->AddComponent<Animation>();
    // AddClip takes no name, so the "name" in the JSON is what Play and IsPlaying match.
    auto walk = Clip(R"({"name": "walk", "loop": true, "length": 0.4,
        "curves": [{"path": "", "property": "position", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 0.4, "v": [0,0,4]}]}]})");
    auto wave =
        Clip(R"({"name": "wave", "length": 0.3, "events": [{"time": 0.3, "function": "Hit"}]})");
    anim->AddClip(walk);
    anim->AddClip(wave);
    EXPECT_TRUE(anim->Play("walk"));
    world.Step(0.1f);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_TRUE(anim->IsPlaying("walk"));
    // z rises by 4 in 0.4 s, so three steps of 0.1 s give 3.
    EXPECT_NEAR(root->transform()->localPosition().z, 3.f, 1e-4);
    EXPECT_TRUE(anim->Play("wave"));
    EXPECT_TRUE(anim->isPlaying());
    for (int i = 0; i < 4; ++i) world.Step(0.1f);
    EXPECT_FALSE(anim->isPlaying());
    // wave starts after frame 3 and lasts three frames, so its event at the very end fires in
    // frame 6. The fourth step goes past the end and playback has stopped.
    EXPECT_EQ(heard, (std::vector<Heard>{{"Hit", 6}}));
    EXPECT_FALSE(anim->Play("run"));
    EXPECT_TRUE(log.Has("Animation on 'Enemy': no clip named 'run'"));
}

}  // namespace
