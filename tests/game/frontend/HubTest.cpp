/*
 * Exercises the persistent UI hub together with scenes, preferences, the audio mixer, rewarded
 * videos and a running level. The tests load scenes, complete videos and raise pause requests,
 * then read the result from panel states, stored values, log lines and counts kept by event
 * listeners. Tests that pause or end something start a level first, because the level's phase
 * decides whether the hub reacts. The hub outlives scene changes, so a test that wants a new one
 * has to destroy the old one and let a frame pass.
 */
#include "engine/audio/AudioAssets.h"
#include "game/ads/AdsSequence.h"
#include "game/frontend/CharacterSelection.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

using Hub = GameFixture;

TEST_F(Hub, ASecondHubDestroysItselfAndTheLiveOneKeepsItsState) {
    EnterScene("MainMenu");
    UIManager* first = MakeHub();
    first->SkinTobuy = 7;
    tf::Ref<UIManager> live(first);
    UIManager* second = MakeHub();
    // The references turn false once their object is destroyed, so they can be tested after the
    // frame where a raw pointer to the second hub would dangle.
    tf::Ref<UIManager> copy(second);
    Step();
    EXPECT_TRUE(live);
    EXPECT_FALSE(copy);
    EXPECT_EQ(UIManager::ins.get(), first);
    EXPECT_EQ(first->SkinTobuy, 7);
    EXPECT_EQ(first->gameObject()->sceneHandle(), tf::GameObject::kPersistentScene);
}

TEST_F(Hub, LanguagePanelIsOfferedOncePerInstallation) {
    EnterScene("MainMenu");
    auto makeHubWithPanel = [&] {
        tf::GameObject* root = tf::GameObject::Create("UIManager");
        // The root is inactive until its panel is assigned, because the hub decides about the
        // panel as soon as it is activated: the checks follow with no frame in between. The panel
        // starts hidden, so an active one was shown by the hub.
        root->SetActive(false);
        auto* ui = root->AddComponent<UIManager>();
        tf::GameObject* panel = tf::GameObject::Create("LanguagePnl");
        panel->SetActive(false);
        ui->LanguagePnl = panel;
        root->SetActive(true);
        return panel;
    };
    tf::GameObject* panel = makeHubWithPanel();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Pref("Lang"), 1);
    // A later run: the hub is created again in the main menu.
    tf::Destroy(UIManager::ins->gameObject());
    // Without this frame the old hub would still be live, and the new one would give way to it.
    Step();
    tf::GameObject* again = makeHubWithPanel();
    EXPECT_FALSE(again->activeSelf());
}

TEST_F(Hub, ScreenRootsFollowTheLoadedScene) {
    EnterScene("MainMenu");
    UIManager* ui = MakeHub();
    EXPECT_TRUE(ui->rootMainMenu->activeSelf());
    EXPECT_FALSE(ui->rootGameplay->activeSelf());
    tf::SceneManager::LoadScene("MainScene");
    Step();
    EXPECT_TRUE(log.Has("UnloadedMainMenu"));
    EXPECT_TRUE(log.Has("loadedMainScene"));
    EXPECT_TRUE(ui->rootGameplay->activeSelf());
    EXPECT_FALSE(ui->rootMainMenu->activeSelf());
    tf::SceneManager::LoadScene("Loading");
    Step();
    EXPECT_FALSE(ui->rootGameplay->activeSelf());  // unloaded with the gameplay scene
    EXPECT_FALSE(ui->rootMainMenu->activeSelf());  // and nothing shown in other scenes
}

TEST_F(Hub, VolumeSlidersDriveTheMixerAndAreSaved) {
    EnterScene("MainMenu");
    // Saved before the hub exists, so that its start has a value to carry to both the slider and
    // the mixer.
    tf::PlayerPrefs::SetFloat("Music", -12);
    tf::GameObject* root = tf::GameObject::Create("UIManager");
    root->SetActive(false);
    auto* ui = root->AddComponent<UIManager>();
    ui->AudioMaster.Set("Master", tf::AudioMixer::CreateDefault());
    for (auto* slider : {&ui->musicSlider, &ui->soundSlider}) {
        auto* s = tf::GameObject::Create("slider")->AddComponent<tf::Slider>();
        // The range has to hold the saved -12, or the slider could not show it.
        s->minValue = -80;
        s->maxValue = 0;
        *slider = s;
    }
    root->SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(ui->musicSlider->value(), -12);
    float db = 0;
    ASSERT_TRUE(ui->AudioMaster->GetFloat("MusicVol", &db));
    EXPECT_FLOAT_EQ(db, -12);
    // The other direction: a change made by the player goes to the mixer and into the store in the
    // same call.
    ui->ChangeSoundVolume(-30);
    ASSERT_TRUE(ui->AudioMaster->GetFloat("SoundVol", &db));
    EXPECT_FLOAT_EQ(db, -30);
    EXPECT_FLOAT_EQ(tf::PlayerPrefs::GetFloat("Sound"), -30);
}

TEST_F(Hub, CoinsVideoPaysTheCharacterScreen) {
    EnterScene("MainMenu");
    MakeHub();
    auto* ads = tf::GameObject::Create("Ads")->AddComponent<AdsSequence>();
    ads->configured = true;
    // Accepts no slot but 3, the one that a coins video has to ask for.
    ads->rewardedShow = [](int slot) { return slot == 3; };
    tf::PlayerPrefs::SetInt("Score", 250);
    // The screen must exist before the video completes, since it takes the payment: 250 coins plus
    // 1000 make 1250.
    auto* cs = tf::GameObject::Create("Characters")->AddComponent<CharacterSelection>();
    hub->WatchRewardedVideo(int(WatchVideoType::Coins));
    ads->onRewardedVideoAdCompleted();
    EXPECT_TRUE(log.Has("Coin"));
    EXPECT_EQ(Pref("Score"), 1250);
    EXPECT_EQ(cs->scorecount(), 1250);
}

TEST_F(Hub, CloseNativeRateBringsTheSuccessPanelBackOnlyDuringASuccess) {
    StartLevel({});
    int levelUp = 0;
    hub->EventLevelUp.AddListener([&] { ++levelUp; });
    hub->CloseNativeRate();
    EXPECT_EQ(levelUp, 0);
    // Set by hand in place of a real success; closing the rating then raises the event once.
    GameManager::levelUpInProgress = true;
    hub->CloseNativeRate();
    EXPECT_EQ(levelUp, 1);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(Hub, LosingTheFocusPausesOnlyARunningLevel) {
    StartLevel({});
    int paused = 0;
    hub->EventGamePause.AddListener([&] { ++paused; });
    tf::AppEvents::onPauseRequested.Raise(tf::PauseReason::FocusLost);
    EXPECT_EQ(paused, 1);
    EXPECT_TRUE(gm->timeStop);
    tf::AppEvents::onPauseRequested.Raise(tf::PauseReason::EscapeKey);  // already paused
    EXPECT_EQ(paused, 1);
}

// The level's phase through one level, and which phases a focus loss pauses.
TEST_F(Hub, ThePhaseFollowsTheLevelAndOnlyARunningLevelPausesOnFocusLoss) {
    // The instruction holds the level in its first phase until `Ok`, and the target of 500 lets a
    // single reward end it later.
    StartLevel({.target = 500, .instruction = "Ins Career 1", .hasIns = true});
    int paused = 0;
    hub->EventGamePause.AddListener([&] { ++paused; });
    auto focusLost = [] { tf::AppEvents::onPauseRequested.Raise(tf::PauseReason::FocusLost); };
    EXPECT_EQ(gm->phase(), LevelPhase::BeforeStart);  // the instruction is up
    focusLost();
    EXPECT_EQ(paused, 0);
    hub->Ok();
    EXPECT_EQ(gm->phase(), LevelPhase::Running);
    hub->ShowLevelInfo();  // a Survival tip holds the game: no pause over it
    focusLost();
    EXPECT_EQ(paused, 0);
    hub->SurvivalOk();
    focusLost();
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(gm->phase(), LevelPhase::Paused);
    hub->Resume();
    EXPECT_EQ(gm->phase(), LevelPhase::Running);
    // Reaches the target exactly, which moves the level to Ending within the call. The count stays
    // at 1 from here on, as neither Ending nor Ended may be paused.
    gm->GiveReward(500);
    EXPECT_EQ(gm->phase(), LevelPhase::Ending);
    focusLost();
    EXPECT_EQ(paused, 1);
    // Long enough for the ending to run out and the phase to move on to Ended.
    Run(3.6f);
    EXPECT_EQ(gm->phase(), LevelPhase::Ended);
    focusLost();
    EXPECT_EQ(paused, 1);
}

}  // namespace
}  // namespace game::test
