// The shipped game played as a returning player does, from the main menu through two Career
// levels and back: what carries over from one scene to the next, the hub's names, typed texts in
// another language, and rewarded videos that never come.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/loc/Localization.h"
#include "game/ads/AdsSequence.h"
#include "game/frontend/Typewriter.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedFlow : public ShippedGame {
protected:
    std::vector<std::string> loads;  // every scene the scene manager switched to, in order
    tf::SubscriptionId loadedSub = 0;

    void SetUp() override {
        ShippedGame::SetUp();
        loadedSub = tf::SceneManager::sceneLoaded.Subscribe(
            [this](tf::Scene s, tf::LoadSceneMode) { loads.push_back(s.name); });
    }
    void TearDown() override {
        tf::SceneManager::sceneLoaded.Unsubscribe(loadedSub);
        ShippedGame::TearDown();
    }

    // Steps until `text` shows all of `full`, checking at every frame that it shows a start of it
    // that ends on a whole character. Returns how many times the shown text grew (one character
    // a time: as many as `full` has characters); -1 on a fault.
    int TypeOut(const tf::Ref<tf::Text>& text, const std::string& full, float limit) {
        const std::vector<size_t> ends = game::ui::Utf8PrefixLengths(full);
        std::string last;
        int grew = 0;
        for (int i = 0; i < int(limit / kStep); ++i) {
            const std::string shown = text ? text->text : std::string();
            if (full.compare(0, shown.size(), shown) != 0) {
                ADD_FAILURE() << "shows '" << shown << "', not a start of '" << full << "'";
                return -1;
            }
            if (!shown.empty() && std::find(ends.begin(), ends.end(), shown.size()) == ends.end()) {
                ADD_FAILURE() << "a character cut in two after " << shown.size() << " bytes";
                return -1;
            }
            if (shown != last) ++grew;
            last = shown;
            if (shown == full) return grew;
            Step();
        }
        ADD_FAILURE() << "not typed out within " << limit << " s";
        return -1;
    }
    void EnterLevelFromTheMenu() {
        Tap(Hub("MainMenuRoot/Buttons/Play"));
        ASSERT_EQ(Scene(), "LevelSelection");
        Tap("Canvas/Career");
        Run(0.5f);
        Tap("Canvas/InsPnl/Play");
        ASSERT_EQ(Scene(), "Loading");
        ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    }
    void Pause() {
        Tap("CanvasHUD/Pause");
        ASSERT_TRUE(Shown(Hub("GameplayRoot/PausePanel")));
    }
};

TEST_F(ShippedFlow, TwoCareerLevelsInSpanishThenRestartAndBackToTheMenu) {
    tf::PlayerPrefs::SetInt("Tutorial", 1);  // a returning player
    Boot();
    Run(0.2f);
    ASSERT_EQ(Scene(), "MainMenu");
    Tap("UIManager/HubCanvas/MainMenuRoot/LanguagePnl/Dialog/Spanish");
    Tap("UIManager/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
    ASSERT_NO_FATAL_FAILURE(EnterLevelFromTheMenu());
    ASSERT_EQ(game::GameManager::levelNo, 0);

    // Career 1 opens with its instruction, typed one character every 0.025 s.
    const std::string ins = tf::Localization::Instance().Translate("Ins Career 1");
    const size_t insChars = game::ui::Utf8PrefixLengths(ins).size();
    ASSERT_LT(insChars, ins.size()) << "the Spanish instruction has accented letters";
    const double typingStart = world->time();
    EXPECT_EQ(TypeOut(GM()->txtIns, ins, 10), int(insChars));
    EXPECT_GE(world->time() - typingStart + kStep, (insChars - 1) * 0.025);
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    ASSERT_FALSE(GM()->timeStop);

    // Won through the level controller's reward (nothing to fight yet).
    tf::PlayerPrefs::SetInt("Score", 0);
    GM()->GiveReward(GM()->PointsToGain);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/SuccessPanel")); }, 6));
    const int score = Pref("Score");
    EXPECT_GE(score, GM()->PointsToGain + 100);

    // The shipped game has no ad network configured: the four-fold button shows nothing, and a
    // completion reported later grants nothing.
    ASSERT_TRUE(game::AdsSequence::instance);
    Tap(Hub("GameplayRoot/SuccessPanel/Coins4x"));
    EXPECT_FALSE(game::UIManager::ins->rewardPending());
    game::AdsSequence::instance->onRewardedVideoAdCompleted();
    Step();
    EXPECT_EQ(Pref("Score"), score);
    EXPECT_FALSE(log.Has("Coin4X"));
    EXPECT_TRUE(Shown(Hub("GameplayRoot/SuccessPanel/Coins4x")));

    // Next: Career 2 opens with its cut scene, whose briefing types one character every 0.05 s
    // and stays 5 s; then the level starts with its content and traffic, and no panel of level 1.
    Tap(Hub("GameplayRoot/SuccessPanel/Next"));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    Step();
    ASSERT_EQ(game::GameManager::levelNo, 1);
    ASSERT_TRUE(Shown("CutSceneCareer2"));
    for (const char* panel : {"PausePanel", "SuccessPanel", "FailPanel", "InstructionPanel"})
        EXPECT_FALSE(Shown(Hub(std::string("GameplayRoot/") + panel))) << panel;
    const std::string brief = tf::Localization::Instance().Translate("Level Ins 2");
    const size_t briefChars = game::ui::Utf8PrefixLengths(brief).size();
    ASSERT_LT(briefChars, brief.size());
    const double cutStart = world->time() - kStep;  // the cut scene began on the first frame
    EXPECT_EQ(TypeOut(GM()->txtDialogue, brief, 10), int(briefChars));
    ASSERT_TRUE(RunUntil([&] { return !GM()->timeStop; }, 10));
    EXPECT_NEAR(world->time() - cutStart, briefChars * 0.05 + 5, 3 * kStep)
        << briefChars << " characters";
    EXPECT_TRUE(Shown("LevelContent/Career2"));
    EXPECT_TRUE(Shown("Traffic"));
    EXPECT_FALSE(Shown(Hub("GameplayRoot/SuccessPanel")));

    // Pause, Restart: the same level again, clean; then pause and go home.
    ASSERT_NO_FATAL_FAILURE(Pause());
    Tap(Hub("GameplayRoot/PausePanel/Restart"));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 2));
    Step();
    EXPECT_EQ(game::GameManager::levelNo, 1);
    EXPECT_FALSE(Shown(Hub("GameplayRoot/PausePanel")));
    EXPECT_FLOAT_EQ(tf::Time::timeScale(), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return !GM()->timeStop; }, 15));
    ASSERT_NO_FATAL_FAILURE(Pause());
    Tap(Hub("GameplayRoot/PausePanel/MainMenu"));
    ASSERT_EQ(Scene(), "MainMenu");
    Step();
    EXPECT_TRUE(Shown(Hub("MainMenuRoot/Buttons/Play")));
    EXPECT_FALSE(Shown(Hub("GameplayRoot")));

    // Each switch is logged once, "loaded" and "Unloaded" alike, however often the hub came
    // back to the main menu.
    const std::vector<std::string> expected = {"MainMenu",  "LevelSelection", "Loading",
                                               "MainScene", "Loading",        "MainScene",
                                               "MainScene", "MainMenu"};
    EXPECT_EQ(loads, expected);
    for (const char* s : {"MainMenu", "LevelSelection", "Loading", "MainScene"}) {
        const int times = int(std::count(loads.begin(), loads.end(), std::string(s)));
        EXPECT_EQ(log.Count(std::string("loaded") + s), times) << s;
    }
    EXPECT_EQ(log.Count("UnloadedMainScene"), 3);
    EXPECT_EQ(log.Count("UnloadedMainMenu"), 1);
    // The same hub all along, under the name the scenes' paths use.
    EXPECT_EQ(game::UIManager::ins->gameObject()->name, "UIManager");
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Error), 0) << ::testing::PrintToString(log.Lines());
}

// A second trip home and back: the hub copy of the main menu scene answers nothing.
TEST_F(ShippedFlow, EveryLoadIsLoggedOnceOverTwoRoundTrips) {
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    tf::PlayerPrefs::SetInt("Lang", 1);
    tf::PlayerPrefs::SetInt("Policy", 2);
    Boot();
    Run(0.2f);
    for (int trip = 0; trip < 2; ++trip) {
        ASSERT_NO_FATAL_FAILURE(EnterLevelFromTheMenu());
        Run(1);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        ASSERT_NO_FATAL_FAILURE(Pause());
        Tap(Hub("GameplayRoot/PausePanel/MainMenu"));
        ASSERT_EQ(Scene(), "MainMenu");
    }
    Step();
    for (const char* s : {"MainMenu", "LevelSelection", "Loading", "MainScene"}) {
        SCOPED_TRACE(s);
        const int times = int(std::count(loads.begin(), loads.end(), std::string(s)));
        EXPECT_EQ(log.Count(std::string("loaded") + s), times);
        EXPECT_EQ(log.Count(std::string("Unloaded") + s), 2);
    }
    EXPECT_EQ(int(loads.size()), 9);
}

// Started straight in the gameplay scene, the hub comes from its template under the same name
// as in the menu, so the same tap paths reach it.
TEST_F(ShippedFlow, TheHubHasOneNameWhicheverSceneCreatedIt) {
    OpenLevel(game::LevelType::Career, 0);
    Run(1);
    ASSERT_TRUE(game::UIManager::ins);
    EXPECT_EQ(game::UIManager::ins->gameObject()->name, "UIManager");
    Tap("UIManager/HubCanvas/GameplayRoot/InstructionPanel/Ok");
    EXPECT_FALSE(GM()->timeStop);
}

}  // namespace
}  // namespace triform::e2e
