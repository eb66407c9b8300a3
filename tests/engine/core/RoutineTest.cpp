/*
 * Tests coroutines that are started on a behaviour and resumed by the world's frames. Waiter's
 * routines log a label with the frame number after each wait, and the fixture steps the world by a
 * fixed time, so the frame in which a wait ends can be computed by hand. The remaining tests cover
 * what ends a routine early: stopping it, or deactivating or destroying its object.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace tf;

namespace {

class Waiter : public Behaviour {
    TF_COMPONENT(Waiter)
public:
    std::vector<std::string> log;
    bool flag = false;

    Routine GameWait(float s) {
        log.push_back("begin");
        co_await WaitForSeconds{s};
        log.push_back("game@" + std::to_string(Time::frameCount()));
    }
    Routine RealWait(float s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("real@" + std::to_string(Time::frameCount()));
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            log.push_back("frame@" + std::to_string(Time::frameCount()));
        }
    }
    Routine UntilFlag() {
        // The predicate reads flag through this each time it is tested, so a change made between
        // frames is noticed by the next one.
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("flag@" + std::to_string(Time::frameCount()));
    }
    Routine Child() {
        co_await WaitForSeconds{0.05f};
        log.push_back("child done");
    }
    Routine Parent() {
        // Awaiting another routine suspends this one until the child has finished.
        co_await Child();
        log.push_back("parent resumed");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("eof@" + std::to_string(Time::frameCount()));
    }
    void LateUpdate() override { log.push_back("late@" + std::to_string(Time::frameCount())); }
};

struct RoutineFixture : ::testing::Test {
    World world;
    // Members are initialised in declaration order, so world has to stay above this line: objects
    // are created in it.
    GameObject* go = GameObject::Create("w");
    Waiter* w = go->AddComponent<Waiter>();
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    bool Has(const std::string& s) const {
        return std::find(w->log.begin(), w->log.end(), s) != w->log.end();
    }
};

TEST_F(RoutineFixture, RunsAtOnceToFirstWaitThenResumesWhenGameTimeIsOver) {
    w->StartCoroutine(w->GameWait(0.25f));
    // The body runs inside StartCoroutine up to its first wait, so "begin" is logged before any
    // frame.
    EXPECT_EQ(w->log, std::vector<std::string>{"begin"});
    Steps(3);  // t = 0.1, 0.2, 0.3
    EXPECT_TRUE(Has("game@3"));
}

TEST_F(RoutineFixture, TimeScaleZeroHoldsGameWaitsButNotRealtimeWaits) {
    w->StartCoroutine(w->GameWait(0.15f));
    w->StartCoroutine(w->RealWait(0.15f));
    // Game time stands still for five frames while real time goes on, so the real wait of 0.15
    // ends in frame 2 (0.1, then 0.2). The game wait starts counting in frame 6 and passes 0.15 in
    // frame 7.
    world.SetTimeScale(0);
    Steps(5);
    EXPECT_TRUE(Has("real@2"));
    EXPECT_FALSE(Has("game@2") || Has("game@5"));
    world.SetTimeScale(1);
    Steps(2);
    EXPECT_TRUE(Has("game@7"));
}

TEST_F(RoutineFixture, NextFrameResumesOncePerFrame) {
    w->StartCoroutine(w->Frames(3));
    Steps(4);
    std::vector<std::string> frames;
    for (auto& s : w->log)
        if (s.rfind("frame@", 0) == 0) frames.push_back(s);
    EXPECT_EQ(frames, (std::vector<std::string>{"frame@1", "frame@2", "frame@3"}));
}

TEST_F(RoutineFixture, PredicateChildAndEndOfFrameWaits) {
    w->StartCoroutine(w->UntilFlag());
    w->StartCoroutine(w->Parent());
    Steps(1);
    // The child's 0.05 second wait is shorter than this 0.1 second frame, yet the parent has not
    // resumed by its end; it has after the second frame.
    EXPECT_FALSE(Has("parent resumed"));
    w->flag = true;
    Steps(1);
    EXPECT_TRUE(Has("flag@2"));
    EXPECT_TRUE(Has("child done"));
    EXPECT_TRUE(Has("parent resumed"));
    w->log.clear();
    w->StartCoroutine(w->EndOfFrame());
    Steps(1);
    // The end-of-frame wait resumes after LateUpdate of the same frame.
    EXPECT_EQ(w->log, (std::vector<std::string>{"late@3", "eof@3"}));
}

TEST_F(RoutineFixture, DeactivationStopsRoutinesButDisablingTheBehaviourDoesNot) {
    w->StartCoroutine(w->Frames(100));
    Steps(2);
    // Disabling stops Update calls but not routines, so frames 3 and 4 are still logged.
    // Deactivating the object ends the routine for good, and reactivating it does not resume it.
    w->SetEnabled(false);
    Steps(2);
    EXPECT_TRUE(Has("frame@4"));
    EXPECT_EQ(w->runningRoutineCount(), 1);
    go->SetActive(false);
    EXPECT_EQ(w->runningRoutineCount(), 0);
    go->SetActive(true);
    Steps(2);
    EXPECT_FALSE(Has("frame@5") || Has("frame@6"));
}

TEST_F(RoutineFixture, DestroyStopsRoutinesAndStopCoroutineStopsOne) {
    RoutineHandle a = w->StartCoroutine(w->Frames(100));
    w->StartCoroutine(w->Frames(100));
    Steps(1);
    w->StopCoroutine(a);
    EXPECT_EQ(w->runningRoutineCount(), 1);
    // The world's count covers routines of all behaviours, here only the one left after the stop.
    // Destroying the object brings it to 0 once the step has carried out the destruction.
    EXPECT_EQ(world.routines().runningCount(), 1u);
    Destroy(go);
    Steps(1);
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, StartOnInactiveObjectWarnsAndDoesNothing) {
    LogCapture cap;
    go->SetActive(false);
    RoutineHandle h = w->StartCoroutine(w->Frames(1));
    // A refused start returns an empty handle, which converts to false, and logs one warning.
    EXPECT_FALSE(h);
    EXPECT_EQ(cap.CountContaining("is inactive"), 1);
}

class SelfStopper : public Behaviour {
    TF_COMPONENT(SelfStopper)
public:
    int after = 0;
    Routine Run() {
        co_await NextFrame{};
        gameObject()->SetActive(false);  // stops this very routine while it runs
        // Still runs, because a routine cannot be torn down in the middle of its own code. It ends
        // at the co_await that follows, so the second increment is never reached and after stays
        // 1.
        ++after;
        co_await NextFrame{};
        ++after;
    }
};

TEST(Routines, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    World world;
    auto* s = GameObject::Create("s")->AddComponent<SelfStopper>();
    s->StartCoroutine(s->Run());
    for (int i = 0; i < 4; ++i) world.Step(0.1f);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

}  // namespace
