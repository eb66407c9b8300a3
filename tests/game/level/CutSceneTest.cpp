/*
 * Counts how often a cut scene reports its start and its completion when it ends by timer, by
 * being switched off or on request. Make attaches the counters before activating the object, so
 * that no event is missed.
 */
#include "game/level/CutSceneManager.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

struct CutScenes : GameFixture {
    int completed = 0, started = 0;
    CutSceneManager* Make(bool timeBased, float time, bool onDisable) {
        tf::GameObject* g = tf::GameObject::Create("cut");
        g->SetActive(false);
        auto* c = g->AddComponent<CutSceneManager>();
        c->timeBased = timeBased;
        c->time = time;
        c->completeOnDisable = onDisable;
        c->OnStart.AddListener([this] { ++started; });
        c->OnComplete.AddListener([this] { ++completed; });
        g->SetActive(true);
        return c;
    }
};

TEST_F(CutScenes, TimedCompletionOnDisableSwitchesTheObjectOffOnceInRealTime) {
    CutSceneManager* c = Make(true, 3, true);
    tf::Time::SetTimeScale(0);  // real time: runs even while game time is frozen
    Step(1, 0.1f);
    EXPECT_EQ(started, 1);
    // The timer is set to 3 s: 2.9 s is still too early, and the two frames that follow bring it
    // to 3.1 s.
    Step(29, 0.1f);  // 2.9 s after the first frame
    EXPECT_EQ(completed, 0);
    Step(2, 0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    Step(40, 0.1f);
    EXPECT_EQ(completed, 1);
}

TEST_F(CutScenes, SwitchedOffEarlyCompletesAtOnceAndTheTimerRaisesNothingLater) {
    CutSceneManager* c = Make(true, 3, true);
    Step(10, 0.1f);
    c->gameObject()->SetActive(false);
    EXPECT_EQ(completed, 1);
    // Five more seconds take the original 3 s timer well past its end.
    Step(50, 0.1f);
    EXPECT_EQ(completed, 1);
}

TEST_F(CutScenes, WithoutCompleteOnDisableEachRequestCompletes) {
    CutSceneManager* c = Make(false, 0, false);
    Step();
    // Both requests are pending together; 60 frames of 0.02 s make 1.2 s, enough for each to fire.
    c->Complete(0.5f);
    c->Complete(1.0f);
    Step(60, 0.02f);
    EXPECT_EQ(completed, 2);
    c->gameObject()->SetActive(false);
    EXPECT_EQ(completed, 2);
}

}  // namespace
}  // namespace game::test
