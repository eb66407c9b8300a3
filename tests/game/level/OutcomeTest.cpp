/*
 * Plays levels to their end and checks what is won, lost and stored: goals, stars, tips, coins and
 * the next level. Rewards and deaths are sent straight to the GameManager, then Run carries the
 * world past the delays before the hub's events fire. The level's score and progress flags are
 * static fields of GameManager, while coins and progress are read back from PlayerPrefs. In the
 * rewarded tests the hub opens a request, the ads controller says whether a video shows, and its
 * completed and closed callbacks grant or end that request.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "engine/kits/Traffic.h"
#include "game/ads/AdsSequence.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using Outcome = GameFixture;

// Reaching the goal exactly is enough: 600 + 400 meets 1000. The runs end at 2.4, 2.6 and 3.6 s,
// around the delays of 2.5 s for the HUD and 3.5 s for the panel. The extra 500 arrives while the
// sequence is running and must not cause a second event.
TEST_F(Outcome, CareerGoalStartsTheSuccessSequenceOnceWithItsDelays) {
    StartLevel({.target = 1000});
    int levelUp = 0;
    hub->EventLevelUp.AddListener([&] { ++levelUp; });
    gm->GiveReward(600);
    EXPECT_FALSE(GameManager::levelUpInProgress);
    gm->GiveReward(400);  // reaches the goal
    EXPECT_TRUE(GameManager::levelUpInProgress);
    EXPECT_TRUE(gm->timeStop);
    gm->GiveReward(500);  // later rewards do not start it again
    Run(2.4f);
    EXPECT_TRUE(hub->MainPnl->activeSelf());
    Run(0.2f);  // 2.5 s: HUD hidden
    EXPECT_FALSE(hub->MainPnl->activeSelf());
    EXPECT_EQ(levelUp, 0);
    Run(1.0f);  // 3.5 s: success panel
    EXPECT_EQ(levelUp, 1);
    Run(5);
    EXPECT_EQ(levelUp, 1);
}

// A reward of 0 leaves the score at 0, which already meets a target of 0, so GiveReward has to
// compare with the goal even when nothing is added.
TEST_F(Outcome, RewardShowsFloatingTextAndZeroStillTestsTheGoal) {
    StartLevel({.target = 0});
    gm->GiveReward(0);
    EXPECT_EQ(Text(hub->FloatingScoreText), "+0");
    EXPECT_TRUE(GameManager::levelUpInProgress);
}

// An unset floating text drops the whole reward, not just its display: the score stays at 0
// although 500 was given.
TEST_F(Outcome, WithoutFloatingTextRewardsAreIgnored) {
    StartLevel({.target = 100});
    gm->FloatingScoreText.reset();
    gm->GiveReward(500);
    EXPECT_EQ(GameManager::levelScore, 0);
}

// One reward takes the score from 2400 to 5100 and moves the counter by two, yet a single tip is
// shown. Time stands still at scale 0 until SurvivalOk closes the panel. Survival has no goal, so
// the points text is the bare score.
TEST_F(Outcome, SurvivalRewardFrom2400To5100AdvancesTheTipCounterTwice) {
    StartLevel({.mode = LevelType::Survival});
    GameManager::levelScore = 2400;
    gm->GiveReward(2700);
    EXPECT_EQ(gm->counter, 2);
    EXPECT_EQ(Text(hub->txtPoints), "5100");
    EXPECT_TRUE(hub->SurvivalPnl->activeSelf());
    EXPECT_EQ(tf::Time::timeScale(), 0);
    int shown = 0;
    for (auto& t : hub->SurvivalInfos) shown += t->gameObject()->activeSelf();
    EXPECT_EQ(shown, 1);
    hub->SurvivalOk();
    EXPECT_EQ(tf::Time::timeScale(), 1);
    EXPECT_FALSE(hub->SurvivalPnl->activeSelf());
}

// A level score and the number of stars that must be lit for it.
struct StarCase {
    int score;
    int stars;
};

// GameFixture already is a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Stars : public GameFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(Stars, ThresholdsAreStrictlyAbove) {
    // The huge target keeps the tested scores below the goal, so the success sequence stays out of
    // the way.
    StartLevel({.target = 100000});
    auto* traffic = tf::GameObject::Create("Traffic")->AddComponent<tf::TrafficManager>();
    GameManager::levelScore = GetParam().score;
    gm->SetPoints();
    // The second call repeats the update at the same score. Traffic must go from 10 to 13 vehicles
    // once; a raise on each call would end at 16.
    gm->SetPoints();
    int active = 0;
    for (auto& s : gm->Stars) active += s->gameObject()->activeSelf();
    EXPECT_EQ(active, GetParam().stars);
    EXPECT_EQ(traffic->maxVehicles, GetParam().stars > 0 ? 13 : 10);  // raised once only
}

// Each threshold is tested at its exact value and one above: 1500 still gives no star, 1501 gives
// the first.
INSTANTIATE_TEST_SUITE_P(Cases, Stars,
                         ::testing::Values(StarCase{1500, 0}, StarCase{1501, 1}, StarCase{3500, 1},
                                           StarCase{3501, 2}, StarCase{6000, 2},
                                           StarCase{6001, 3}));

// The bonus varies between 100 and 249, so it is worked out from the final level score. With a
// bonus of 120 the level is worth 420, the fail panel shows 420, and the saved 100 becomes 520.
// The game-over event falls between 3.4 and 3.6 s.
TEST_F(Outcome, FailedLevelStillAddsItsScoreAndTheBonus) {
    StartLevel({.target = 5000});
    tf::PlayerPrefs::SetInt("Score", 100);
    int over = 0;
    hub->EventGameOver.AddListener([&] { ++over; });
    gm->GiveReward(300);
    gm->OnPlayerDead();
    EXPECT_FALSE(hub->MainPnl->activeSelf());  // hidden at once
    Run(3.4f);
    EXPECT_EQ(over, 0);
    Run(0.2f);
    EXPECT_EQ(over, 1);
    const int bonus = GameManager::levelScore - 300;
    EXPECT_GE(bonus, 100);
    EXPECT_LE(bonus, 249);
    EXPECT_EQ(Pref("Score"), 100 + GameManager::levelScore);
    EXPECT_EQ(Text(hub->txtFailCash), std::to_string(GameManager::levelScore));
}

TEST_F(Outcome, LevelCoinsAddToSavedCoinsOutOfRangeWithoutOverflow) {
    // Saved coins -> coins after the level: negative counts start from 0, and the total stops
    // at the largest count instead of wrapping around.
    for (const int saved : {-500, INT_MAX - 50, INT_MAX}) {
        // No reward is given here, so the level pays its bonus alone. That is at least 100, which
        // is enough to push a saved INT_MAX - 50 over the limit.
        SCOPED_TRACE(saved);
        StartLevel({.target = 5000});
        tf::PlayerPrefs::SetInt("Score", saved);
        gm->OnPlayerDead();
        Run(3.6f);
        // The sum is made in 64 bits so that the expectation itself cannot overflow before it is
        // cut to INT_MAX.
        const int64_t expected =
            std::min<int64_t>(int64_t(std::max(saved, 0)) + GameManager::levelScore, INT_MAX);
        EXPECT_EQ(Pref("Score"), expected);
    }
}

// The second arrival comes while the first is still waiting for its delay, and must not raise a
// second level-up. The HUD goes at once and the event follows within 1.6 s.
TEST_F(Outcome, TransportDeliverySucceedsOnceAndOnlyInTransport) {
    StartLevel({.mode = LevelType::Transport});
    int levelUp = 0;
    hub->EventLevelUp.AddListener([&] { ++levelUp; });
    gm->OnDestinationReached();
    gm->OnDestinationReached();
    EXPECT_FALSE(hub->MainPnl->activeSelf());
    Run(1.6f);
    EXPECT_EQ(levelUp, 1);
}

// The rewarded flow: the hub asks the ads controller, an adapter reports completion.
struct Rewards : GameFixture {
    // Null until SetUpAds has run, and Complete uses it unchecked, so each test calls SetUpAds
    // first.
    AdsSequence* ads = nullptr;
    void SetUpAds() {
        ads = tf::GameObject::Create("Ads")->AddComponent<AdsSequence>();
        ads->configured = true;
        ads->rewardedShow = [](int) { return true; };  // a network that always has a video
    }
    // The network reports the reward, then the video closes.
    void Complete() {
        // The order matters: closing ends the pending request, and a completion after that would
        // grant nothing.
        ads->onRewardedVideoAdCompleted();
        ads->onRewardedVideoAdClosed();
    }
};

// The level first pays its own score L. The video then raises levelScore to 4L and adds that to
// the saved coins, 5L in total: for L = 1200 the bank goes from 1200 to 6000. L is read after the
// run because the payout may include a bonus.
TEST_F(Rewards, FourFoldCoinsPayFiveTimesTheLevelScoreOnce) {
    StartLevel({.target = 1000});
    SetUpAds();
    tf::PlayerPrefs::SetInt("Score", 0);
    gm->GiveReward(1000);
    Run(4);
    const int level = GameManager::levelScore;
    EXPECT_EQ(Pref("Score"), level);
    hub->Coin2XWatchVideo();
    Complete();
    EXPECT_FALSE(hub->btn2xCoins->activeSelf());
    EXPECT_TRUE(log.Has("Coin4X"));
    EXPECT_TRUE(log.Has("onCoins2X"));
    EXPECT_EQ(GameManager::levelScore, 4 * level);
    EXPECT_EQ(Text(hub->txtSuccessTotalCash), std::to_string(4 * level));
    EXPECT_EQ(Pref("Score"), 5 * level);
    // A duplicate report, and a second request in the same level, grant nothing more.
    Complete();
    hub->Coin2XWatchVideo();
    Complete();
    EXPECT_EQ(Pref("Score"), 5 * level);
    EXPECT_EQ(GameManager::levelScore, 4 * level);
    EXPECT_EQ(log.CountContaining("already taken"), 1);
}

// A newer request replaces the pending one. Coins are asked for first and the skin second, so the
// single completion unlocks skin 2, stored as "Player (2)", and pays no coins.
TEST_F(Rewards, CompletionGrantsTheReasonOfTheLatestRequestAndUnrequestedGrantNothing) {
    StartLevel({});
    SetUpAds();
    Complete();  // nobody asked
    EXPECT_EQ(log.CountContaining("without a pending request"), 1);
    hub->SkinTobuy = 2;
    hub->WatchRewardedVideo(int(WatchVideoType::Coins));
    hub->ClaimSkin();
    Complete();
    EXPECT_TRUE(log.Has("Claimed Skin"));
    EXPECT_TRUE(log.Has("claim skin"));
    EXPECT_EQ(Pref("Player (2)"), 1);
    EXPECT_FALSE(log.Has("Coin"));
}

// A request ends when its video closes, when the scene changes, or at once when no video shows;
// a completion that comes after that grants nothing.
TEST_F(Rewards, AnEndedRequestIsNotGrantedByALaterCompletion) {
    struct Case {
        const char* name;
        std::function<void()> end;  // null: the network has no video to show
    };
    const std::vector<Case> cases = {
        {"closed without reward", [this] { ads->onRewardedVideoAdClosed(); }},
        {"scene changed",
         [this] {
             tf::SceneManager::LoadScene("Loading");
             Step();
         }},
        {"nothing to show", nullptr},
    };
    // Each case plays a whole new level. The old ads and hub objects are destroyed and the log
    // cleared at the end, so the next case meets neither a second hub nor old entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLevel({.target = 1000});
        SetUpAds();
        if (!c.end) ads->rewardedShow = [](int) { return false; };
        gm->GiveReward(1000);
        Run(4);
        // Read after the level's own payout, so that a later change could come only from the
        // video.
        const int score = Pref("Score");
        hub->Coin2XWatchVideo();
        // With no video to show, the request is already over when Coin2XWatchVideo returns, so a
        // pending state is expected just for the other two cases.
        if (c.end) {
            EXPECT_TRUE(hub->rewardPending());
            c.end();
        }
        EXPECT_FALSE(hub->rewardPending());
        ads->onRewardedVideoAdCompleted();
        EXPECT_EQ(Pref("Score"), score);
        EXPECT_FALSE(log.Has("Coin4X"));
        tf::Destroy(ads->gameObject());
        tf::Destroy(hub->gameObject());
        Step();
        log.Clear();
    }
}

// The skip video, watched to its end, skips the level: the next one is stored and loaded.
TEST_F(Rewards, SkipLevelVideoSkipsToTheNextLevel) {
    StartLevel({}, 1);
    SetUpAds();
    std::string loaded;
    // The handler writes to a local string, so it has to be unsubscribed before the test returns.
    auto id = tf::SceneManager::sceneLoaded.Subscribe(
        [&](tf::Scene s, tf::LoadSceneMode) { loaded = s.name; });
    hub->SkipLevel();
    Complete();
    // The load asked for by the skip is carried out during the next step, which is when
    // sceneLoaded reports the name.
    Step();
    tf::SceneManager::sceneLoaded.Unsubscribe(id);
    EXPECT_TRUE(log.Has("onLevelSkip"));
    EXPECT_EQ(Pref("CurrentLevel"), 2);
    EXPECT_EQ(loaded, "Loading");
    EXPECT_EQ(log.CountContaining("out of range"), 0);
    EXPECT_TRUE(log.Has("Sample: Event received : Rewarded Videos Complete"));
}

// Next level and level skip: what is stored.
TEST_F(Outcome, NextLevelAfterCareerLevel4Stores5AndLoadsLoading) {
    // Six levels make index 5 a valid one; with the usual five, the step from 4 would be clamped.
    StartLevel({.careerLevels = 6}, 4);
    std::string loaded;
    auto id = tf::SceneManager::sceneLoaded.Subscribe(
        [&](tf::Scene s, tf::LoadSceneMode) { loaded = s.name; });
    hub->NextLevel();
    // Both preferences are written by NextLevel itself, before the scene has changed.
    EXPECT_EQ(Pref("Career"), 5);
    EXPECT_EQ(Pref("CurrentLevel"), 5);
    Step();
    tf::SceneManager::sceneLoaded.Unsubscribe(id);
    EXPECT_EQ(loaded, "Loading");
}

// There is no index 5 to go to, so both the progress and the level to play stay at 4.
TEST_F(Outcome, NextLevelOnTheLastLevelStaysInsideTheCatalogue) {
    StartLevel({}, 4);  // the last of 5 Career levels
    hub->NextLevel();
    EXPECT_EQ(Pref("Career"), 4);
    EXPECT_EQ(Pref("CurrentLevel"), 4);
}

// "Career" keeps the furthest level reached and "CurrentLevel" the one to play next. After
// replaying level 1 the next is 2, while the progress remains at the larger value, 4.
TEST_F(Outcome, ReplayingAnEarlierLevelNeverLowersProgress) {
    tf::PlayerPrefs::SetInt("Career", 4);
    StartLevel({}, 1);
    hub->NextLevel();
    EXPECT_EQ(Pref("Career"), 4);
    EXPECT_EQ(Pref("CurrentLevel"), 2);
}

// Progress is stored under the name of the mode, here "Transport", next to the shared
// "CurrentLevel".
TEST_F(Outcome, LevelSkipAdvancesAndLoadsLoading) {
    StartLevel({.mode = LevelType::Transport}, 0);
    gm->onLevelSkip();
    EXPECT_TRUE(log.Has("onLevelSkip"));
    EXPECT_EQ(Pref("Transport"), 1);
    EXPECT_EQ(Pref("CurrentLevel"), 1);
}

}  // namespace
}  // namespace game::test
