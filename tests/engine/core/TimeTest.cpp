/*
 * Drives a World frame by frame with chosen frame lengths and time scales and checks how many
 * fixed steps result, how delta time is capped and scaled, and which World is current. The step
 * tests are tables of cases: each case builds a fresh World, sets the scale, calls Step in a loop
 * and compares the counts. A World has to exist before GameObject::Create, which takes no world
 * and puts the object into the current one. Random is checked separately for repeatable seeds and
 * for the ends of its ranges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/World.h"

using namespace tf;

namespace {

class FixedCounter : public Behaviour {
    TF_COMPONENT(FixedCounter)
public:
    int fixed = 0;
    float fixedDt = 0;
    void FixedUpdate() override {
        ++fixed;
        // Read inside FixedUpdate, the delta time is the fixed step of 0.02 s and not the frame's
        // own length.
        fixedDt = Time::deltaTime();
    }
};

struct StepCount {
    float dt;
    float scale;
    int frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<StepCount> {};

// Counts the steps twice, through a component's FixedUpdate and through a system's OnFixedStep, so
// that neither path can skip or repeat a step unnoticed.
TEST_P(FixedSteps, StepsFollowAccumulatedScaledTime) {
    const StepCount c = GetParam();
    World world;
    auto* f = GameObject::Create("f")->AddComponent<FixedCounter>();
    struct Hook : WorldSystem {
        int steps = 0;
        void OnFixedStep(World&, float) override { ++steps; }
    };
    Hook& hook = world.AddSystem<Hook>();
    world.SetTimeScale(c.scale);
    for (int i = 0; i < c.frames; ++i) world.Step(c.dt);
    EXPECT_EQ(f->fixed, c.expectedSteps);
    EXPECT_EQ(hook.steps, c.expectedSteps);
    // With no step expected FixedUpdate never runs, fixedDt keeps its initial 0 and the comparison
    // would fail.
    if (c.expectedSteps) {
        EXPECT_FLOAT_EQ(f->fixedDt, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedSteps,
    ::testing::Values(StepCount{0.02f, 1, 50, 50},      // one step per frame
                      StepCount{1.0f / 60, 1, 60, 50},  // 60 fps: 1 s holds 50 steps
                      StepCount{0.05f, 1, 10, 25},      // 2.5 steps per frame on average
                      StepCount{0.02f, 0, 100, 0},      // frozen: no step at all
                      StepCount{0.02f, 0.5f, 100, 50},  // half speed
                      StepCount{1.0f, 1, 3, 49}));      // dt capped at 0.333 s: 0.999 s in all

// However long a frame takes and whatever the time scale, one frame runs at most
// Time::kMaximumFixedStepsPerFrame physics steps; the counters name each frame's steps.
struct FrameSchedule {
    const char* name;
    float dt;               // every frame's unscaled time
    float hitch;            // one frame of this long in the middle; 0: none
    float scale;            // time scale
    int mostLow, mostHigh;  // the most steps a frame runs lies in [mostLow, mostHigh]
};

class StepsPerFrame : public ::testing::TestWithParam<FrameSchedule> {};

TEST_P(StepsPerFrame, AFrameRunsAtMostTheCappedNumberOfSteps) {
    const FrameSchedule c = GetParam();
    World world;
    world.SetTimeScale(c.scale);
    long counted = 0;
    int most = 0;
    for (int i = 0; i < 240; ++i) {
        // The long frame comes at index 120, so ordinary frames run both before and after it.
        world.Step(i == 120 && c.hitch > 0 ? c.hitch : c.dt);
        EXPECT_LE(world.fixedStepsThisFrame(), Time::kMaximumFixedStepsPerFrame) << "frame " << i;
        counted += world.fixedStepsThisFrame();
        most = std::max(most, world.fixedStepsThisFrame());
    }
    // The world's own totals must match the sums kept here, which works because the world is new
    // and has run no other frames.
    EXPECT_EQ(world.fixedStepCount(), counted);
    EXPECT_EQ(world.mostFixedStepsInAFrame(), most);
    EXPECT_GE(most, c.mostLow);
    EXPECT_LE(most, c.mostHigh);
}

// At 1/30 s a frame holds 1.67 steps, so some frames run 2. In "fastForward" 0.25 s at scale 4 is
// 1 s of game time, worth 50 steps, yet at most 17 may run in a frame.
INSTANTIATE_TEST_SUITE_P(Cases, StepsPerFrame,
                         ::testing::Values(FrameSchedule{"thirty", 1.0f / 30, 0, 1, 2, 2},
                                           FrameSchedule{"sixty", 1.0f / 60, 0, 1, 1, 1},
                                           FrameSchedule{"hundredtwenty", 1.0f / 120, 0, 1, 1, 1},
                                           // 0.333 s of game time and what the last frame left over
                                           FrameSchedule{"hitch", 1.0f / 60, 2.0f, 1, 16, 17},
                                           FrameSchedule{"everyFrameLong", 2.0f, 0, 1, 17, 17},
                                           FrameSchedule{"fastForwardHitch", 1.0f / 60, 2.0f, 3, 17,
                                                         17},
                                           FrameSchedule{"fastForward", 0.25f, 0, 4, 17, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Time, DeltaTimeIsCappedAndScaledWhileUnscaledIsNot) {
    World world;
    world.SetTimeScale(0.5f);
    world.Step(1.0f);
    // The cap comes before the scale: 1 s becomes 0.333 s, then 0.1665 s. Scaling first would give
    // 0.5 s, capped to 0.333 s.
    EXPECT_FLOAT_EQ(world.deltaTime(), 0.333f * 0.5f);
    EXPECT_FLOAT_EQ(world.unscaledDeltaTime(), 1.0f);
    EXPECT_EQ(world.frameCount(), 1);
    // A negative scale is clamped to 0, so time can stop but not run backwards.
    world.SetTimeScale(-3);
    EXPECT_EQ(world.timeScale(), 0);
    // A very small scale must not be rounded to zero: 0.1 s becomes 0.000099 s, hence the tight
    // tolerance.
    world.SetTimeScale(0.00099f);
    world.Step(0.1f);
    EXPECT_NEAR(Time::deltaTime(), 0.1f * 0.00099f, 1e-9);
}

TEST(Random, SeedRepeatsAndRangesHoldTheirBounds) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[size_t(i)]);
    bool sawMin = false;
    for (int i = 0; i < 10000; ++i) {
        // The int range leaves out its upper bound, giving 3, 4 or 5, while the float range below
        // may return both ends.
        int v = Random::Range(3, 6);
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 6);
        sawMin |= v == 3;
        float f = Random::Range(-1.5f, 2.5f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.5f);
        EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
        Vector3 e = Random::eulerAngles();
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
    }
    EXPECT_TRUE(sawMin);
    // An empty or reversed int range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

}  // namespace

namespace {

TEST(WorldLifetime, DestroyingAnOlderWorldKeepsTheNewestCurrent) {
    // Allocated on the heap because the older world has to go first; two local variables would be
    // destroyed newest first.
    auto* a = new tf::World();
    auto* b = new tf::World();
    delete a;
    EXPECT_EQ(&tf::World::Current(), b);
    tf::GameObject::Create("in b");
    // The object count shows that Create used b after a was deleted.
    EXPECT_EQ(b->objects().size(), 1u);
    delete b;
    EXPECT_FALSE(tf::World::HasCurrent());
}

}  // namespace
