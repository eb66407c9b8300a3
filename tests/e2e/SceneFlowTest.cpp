// Plays the real scene flow headless from a fresh data folder, through the touch-control and UI
// layers: main menu, level selection, loading, the first play's tutorial, a level start, walking,
// and a death that fails the level; a scripted Escape that pauses a running level as the player's
// Escape does.
#include "engine/core/Time.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/AreaDamage.h"
#include "game/combat/HealthController.h"
#include "tests/e2e/ShippedGame.h"

namespace {

using triform::e2e::ShippedGame;

class SceneFlow : public ShippedGame {
protected:
    std::vector<std::string> loaded;
    tf::SubscriptionId loadedSub = 0;

    void SetUp() override {
        ShippedGame::SetUp();
        loadedSub = tf::SceneManager::sceneLoaded.Subscribe(
            [this](tf::Scene s, tf::LoadSceneMode) { loaded.push_back(s.name); });
        Boot();
    }
    void TearDown() override {
        tf::SceneManager::sceneLoaded.Unsubscribe(loadedSub);
        ShippedGame::TearDown();
    }

    void FromMenuToLevel(const std::string& hub) {
        Tap(hub + "/HubCanvas/MainMenuRoot/Buttons/Play");
        ASSERT_EQ(Scene(), "LevelSelection");
        Tap("Canvas/Career");
        tf::GameObject* lock0 = Find("Canvas/CareerPanel/Scroll/Viewport/Content/Level1/Lock");
        tf::GameObject* lock1 = Find("Canvas/CareerPanel/Scroll/Viewport/Content/Level2/Lock");
        ASSERT_NE(lock0, nullptr);
        ASSERT_NE(lock1, nullptr);
        EXPECT_FALSE(lock0->activeSelf());  // Career level 1 is the only one unlocked
        EXPECT_TRUE(lock1->activeSelf());
        Run(0.5f);
        Tap("Canvas/InsPnl/Play");
        ASSERT_EQ(Scene(), "Loading");
        EXPECT_EQ(Pref("CurrentLevel"), 0);
        EXPECT_EQ(Pref("LevelType"), 0);
        // The loading bar is a timer of about 9 s of game time.
        Run(8.0f);
        EXPECT_EQ(Scene(), "Loading");
        ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene"; }, 3.0f));
    }
};

TEST_F(SceneFlow, FirstPlayTutorialThenALevelThatEndsInDeath) {
    Run(0.2f);
    ASSERT_EQ(Scene(), "MainMenu");
    const std::string hub = "UIManager";
    ASSERT_NE(Find(hub + "/HubCanvas/MainMenuRoot/LanguagePnl"), nullptr);
    EXPECT_TRUE(Find(hub + "/HubCanvas/MainMenuRoot/LanguagePnl")->activeSelf());
    EXPECT_EQ(Pref("Lang"), 1);
    EXPECT_TRUE(Find(hub + "/HubCanvas/MainMenuRoot/PrivacyPanel")->activeSelf());
    Tap(hub + "/HubCanvas/MainMenuRoot/LanguagePnl/Dialog/English");
    Tap(hub + "/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
    EXPECT_EQ(Pref("Policy"), 2);
    EXPECT_FALSE(Find(hub + "/HubCanvas/MainMenuRoot/PrivacyPanel")->activeSelf());

    // First play: the tutorial is shown and the level is not started; skipping returns home.
    FromMenuToLevel(hub);
    Run(0.2f);
    tf::GameObject* tutorial = Find("CanvasHUD/TutorialPanel");
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->activeSelf());
    EXPECT_FALSE(log.Has("onGameStart"));
    Tap("CanvasHUD/TutorialPanel/Skip");
    EXPECT_EQ(Pref("Tutorial"), 1);
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainMenu"; }, 1.0f));

    // Second play: the level starts after the instruction is confirmed.
    FromMenuToLevel(hub);
    Run(0.5f);
    game::GameManager* gm = game::GameManager::ins.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(game::UIManager::ins);
    EXPECT_TRUE(Find(hub + "/HubCanvas/GameplayRoot/InstructionPanel")->activeSelf());
    Run(4);  // the briefing types out
    Tap(hub + "/HubCanvas/GameplayRoot/InstructionPanel/Ok");
    EXPECT_TRUE(log.Has("onGameStart"));
    EXPECT_FALSE(gm->timeStop);

    // The robot walks forward through the touch-control layer.
    tf::GameObject* robot = gm->Players[0].player.get();
    ASSERT_NE(robot, nullptr);
    const tf::Vector3 start = robot->transform()->position();
    scripted->SetAxis("Vertical", 1);
    Run(2);
    scripted->SetAxis("Vertical", 0);
    const tf::Vector3 walked = robot->transform()->position();
    EXPECT_GT(glm::length(walked - start), 3.0f);

    // It walks into a blast area and dies; the failure panel comes up and the score is paid.
    tf::PlayerPrefs::SetInt("Score", 40);
    tf::GameObject* blast = tf::GameObject::Create("Blast");
    blast->SetActive(false);
    blast->transform()->SetPosition(walked + robot->transform()->forward() * 1.5f +
                                    tf::Vector3(0, 1, 0));
    blast->AddComponent<tf::SphereCollider>()->SetIsTrigger(true);
    auto* area = blast->AddComponent<game::AreaDamage>();
    area->OpponentTag = "Player";
    area->DamageRadius = 1.0f;
    blast->SetActive(true);
    scripted->SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil([&] { return game::GameManager::levelFailInProgress; }, 5.0f));
    scripted->SetAxis("Vertical", 0);
    auto* health = robot->GetComponent<game::HealthController>();
    ASSERT_NE(health, nullptr);
    EXPECT_LE(health->CurrentHealth, 0);
    ASSERT_TRUE(game::UIManager::ins->imgHealthBar);
    EXPECT_FLOAT_EQ(game::UIManager::ins->imgHealthBar->fillAmount, 0);  // the HUD bar emptied
    Run(4);
    EXPECT_TRUE(Find(hub + "/HubCanvas/GameplayRoot/FailPanel")->activeSelf());
    const int levelScore = game::GameManager::levelScore;
    EXPECT_GE(levelScore, 100);  // the 100..249 end bonus on a level without kills
    EXPECT_LE(levelScore, 249);
    EXPECT_EQ(Pref("Score"), 40 + levelScore);
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"MainMenu", "LevelSelection", "Loading", "MainScene",
                                        "MainMenu", "LevelSelection", "Loading", "MainScene"}));
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Error), 0) << log.Lines(tf::LogLevel::Error).front();
}

// A timeline's "escape" takes the player's path to the pause: not before the level starts, and
// once it runs, the pause panel comes up and game time all but stops.
TEST_F(SceneFlow, ScriptedEscapePausesARunningLevelOnly) {
    tf::PlayerPrefs::SetInt("Tutorial", 1);
    Run(0.2f);
    const std::string hub = "UIManager";
    Tap(hub + "/HubCanvas/MainMenuRoot/LanguagePnl/Dialog/English");
    Tap(hub + "/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
    scripted->PressKey(tf::KeyCode::Escape);  // at the menu: nothing to pause
    Run(0.1f);
    FromMenuToLevel(hub);
    Run(4.5f);
    scripted->PressKey(tf::KeyCode::Escape);  // the instruction is up: the level has not started
    Run(0.1f);
    EXPECT_FALSE(log.Has("onPause"));
    Tap(hub + "/HubCanvas/GameplayRoot/InstructionPanel/Ok");
    ASSERT_TRUE(log.Has("onGameStart"));
    tf::GameObject* pausePanel = Find(hub + "/HubCanvas/GameplayRoot/PausePanel");
    ASSERT_NE(pausePanel, nullptr);
    EXPECT_FALSE(pausePanel->activeSelf());

    scripted->PressKey(tf::KeyCode::Escape);
    world->Step(kStep);
    EXPECT_EQ(log.Count("onPause"), 1);
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_LT(tf::Time::timeScale(), 0.01f);
    scripted->PressKey(tf::KeyCode::Escape);  // already paused: no second pause
    Run(0.1f);
    EXPECT_EQ(log.Count("onPause"), 1);
    Tap(hub + "/HubCanvas/GameplayRoot/PausePanel/Resume");
    EXPECT_FLOAT_EQ(tf::Time::timeScale(), 1.0f);
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Error), 0) << log.Lines(tf::LogLevel::Error).front();
}

}  // namespace
