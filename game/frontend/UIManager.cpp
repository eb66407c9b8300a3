/*
 * Acts as the one UI hub shared by the menu and gameplay scenes. The first instance claims ins and
 * subscribes to scene, ad, pause and click notifications; later copies remove themselves. Scene
 * changes switch the root panels, while button handlers play the click, change the time scale or
 * load a scene, and raise events for the rest of the game. Rewarded videos take two steps:
 * WatchRewardedVideo records the type and a pending flag, and the completion handler grants the
 * reward only while that flag is set.
 */
#include "game/frontend/UIManager.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsSequence.h"
#include "game/analytics/FbAnalytics.h"
#include "game/frontend/CharacterSelection.h"
#include "game/frontend/UiText.h"
#include "game/level/GameManager.h"
#include "game/persist/SavedValue.h"

using tf::PlayerPrefs;

namespace game {

void UIManager::Reflect(tf::TypeInfo& t) {
    t.Field("watchVideoType", &UIManager::watchVideoType);
    t.Field("rootMainMenu", &UIManager::rootMainMenu);
    t.Field("rootGameplay", &UIManager::rootGameplay);
    t.Field("rootCharacterSelection", &UIManager::rootCharacterSelection);
    t.Field("LanguagePnl", &UIManager::LanguagePnl);
    t.Field("Buttonsound", &UIManager::Buttonsound);
    t.Field("SurvivalPnl", &UIManager::SurvivalPnl);
    t.Field("SurvivalInfos", &UIManager::SurvivalInfos);
    t.Field("musicSlider", &UIManager::musicSlider);
    t.Field("soundSlider", &UIManager::soundSlider);
    t.Field("levelToLoad", &UIManager::levelToLoad);
    t.Field("imgHealthBar", &UIManager::imgHealthBar);
    t.Field("imgStaminaBar", &UIManager::imgStaminaBar);
    t.Field("btn2xCoins", &UIManager::btn2xCoins);
    t.Field("MainPnl", &UIManager::MainPnl);
    t.Field("txtSuccessTotalCash", &UIManager::txtSuccessTotalCash);
    t.Field("txtFailCash", &UIManager::txtFailCash);
    t.Field("txtIns", &UIManager::txtIns);
    t.Field("txtTime", &UIManager::txtTime);
    t.Field("txtPoints", &UIManager::txtPoints);
    t.Field("FloatingScoreText", &UIManager::FloatingScoreText);
    t.Field("EventBeforeStart", &UIManager::EventBeforeStart);
    t.Field("EventInstruction", &UIManager::EventInstruction);
    t.Field("EventGameStart", &UIManager::EventGameStart);
    t.Field("EventGamePause", &UIManager::EventGamePause);
    t.Field("EventGameResume", &UIManager::EventGameResume);
    t.Field("EventGameOver", &UIManager::EventGameOver);
    t.Field("EventLevelUp", &UIManager::EventLevelUp);
    t.Field("EventSkinClaimed", &UIManager::EventSkinClaimed);
    t.Field("SkinTobuy", &UIManager::SkinTobuy);
    t.Field("AudioMaster", &UIManager::AudioMaster);
    t.Method("ButtonSound", &UIManager::ButtonSound);
    t.Method("MainMenu", &UIManager::MainMenu);
    t.Method("More", &UIManager::More);
    t.Method("Exit", &UIManager::Exit);
    t.Method("ChangeMusicVolume", &UIManager::ChangeMusicVolume);
    t.Method("ChangeSoundVolume", &UIManager::ChangeSoundVolume);
    t.Method("MM_PlayLevel", &UIManager::MM_PlayLevel);
    t.Method("Pause", &UIManager::Pause);
    t.Method("Resume", &UIManager::Resume);
    t.Method("Restart", &UIManager::Restart);
    t.Method("NextLevel", &UIManager::NextLevel);
    t.Method("Coin2XWatchVideo", &UIManager::Coin2XWatchVideo);
    t.Method("SkipLevel", &UIManager::SkipLevel);
    t.Method("ClaimSkin", &UIManager::ClaimSkin);
    t.Method("WatchRewardedVideo", &UIManager::WatchRewardedVideo);
    t.Method("ShowLevelInfo", &UIManager::ShowLevelInfo);
    t.Method("SurvivalOk", &UIManager::SurvivalOk);
    t.Method("CloseNativeRate", &UIManager::CloseNativeRate);
    t.Method("Ok", &UIManager::Ok);
    t.Method("RateNow", &UIManager::RateNow);
}

// --- creation ------------------------------------------------------------------------------------

void UIManager::ShowRootsFor(const std::string& sceneName) {
    // Names are matched by substring, with the menu tested first. A scene that matches neither
    // leaves the roots as they were.
    if (sceneName.find("MainMenu") != std::string::npos) {
        if (rootMainMenu) rootMainMenu->SetActive(true);
        if (rootCharacterSelection) rootCharacterSelection->SetActive(false);
        if (rootGameplay) rootGameplay->SetActive(false);
    } else if (sceneName.find("MainScene") != std::string::npos) {
        if (rootCharacterSelection) rootCharacterSelection->SetActive(false);
        if (rootMainMenu) rootMainMenu->SetActive(false);
        if (rootGameplay) rootGameplay->SetActive(true);
    }
}

void UIManager::Awake() {
    tf::Time::SetTimeScale(1);
    // The first instance keeps the static reference, and OnEnable compares against it to keep
    // later copies from subscribing.
    if (!ins)
        ins = this;
    else
        tf::Destroy(gameObject());  // a later copy: gone at the end of the frame
    // Only a hub without a parent is kept across loads here; a parented one shares the life of its
    // parent.
    if (!gameObject()->transform()->parent()) tf::DontDestroyOnLoad(gameObject());
    const std::string scene = tf::SceneManager::GetActiveScene().name;
    ShowRootsFor(scene);
    if (scene.find("MainMenu") != std::string::npos && LanguagePnl &&
        PlayerPrefs::GetInt("Lang", 0) == 0) {
        // The flag is written as the panel opens, not when a language is picked, so the panel is
        // offered once. While LanguagePnl is unset the flag stays 0 and the offer is still open.
        PlayerPrefs::SetInt("Lang", 1);
        LanguagePnl->SetActive(true);
    }
}

void UIManager::Start() {
    // Without a mixer the stored volumes are not loaded into the sliders either.
    if (!AudioMaster) return;
    // The sliders' ranges are the volumes the mixer takes.
    for (auto [slider, key] : {std::pair{&musicSlider, "Music"}, std::pair{&soundSlider, "Sound"}})
        if (tf::Slider* s = slider->get())
            s->SetValue(saved::Float(key, 0, std::min(s->minValue, s->maxValue),
                                     std::max(s->minValue, s->maxValue)));
    // The mixer is fed from the sliders after they are loaded, so the screen and the sound start
    // from the same values.
    AudioMaster->SetFloat("MusicVol", ui::GetSliderValue(musicSlider));
    AudioMaster->SetFloat("SoundVol", ui::GetSliderValue(soundSlider));
}

void UIManager::OnEnable() {
    // A later copy lives until the end of its first frame; it must not answer the live hub's
    // notifications in the meantime.
    if (ins.get() != this) return;
    // Each id kept here is released in OnDisable; a subscription added to one must be added to the
    // other.
    m_loadedSub = tf::SceneManager::sceneLoaded.Subscribe(this, &UIManager::OnSceneLoaded);
    m_unloadedSub = tf::SceneManager::sceneUnloaded.Subscribe(this, &UIManager::OnSceneUnloaded);
    m_rewardSub = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe(
        this, &UIManager::onRewardedVideoCompleted);
    // Both ad events are needed: completion grants the reward, and closing drops a request that
    // was never completed.
    m_closedSub = AdsSequence::onRewardedVideoAdClosedEvent.Subscribe(
        this, &UIManager::onRewardedVideoClosed);
    m_pauseSub = tf::AppEvents::onPauseRequested.Subscribe(this, &UIManager::OnAppPause);
    // Every button of every screen clicks, the scenes' own as well as the hub's.
    m_clickSub = tf::Button::clickSound.Subscribe([this](tf::Button*) { ButtonSound(); });
}

void UIManager::OnDisable() {
    tf::SceneManager::sceneLoaded.Unsubscribe(m_loadedSub);
    tf::SceneManager::sceneUnloaded.Unsubscribe(m_unloadedSub);
    AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(m_rewardSub);
    AdsSequence::onRewardedVideoAdClosedEvent.Unsubscribe(m_closedSub);
    tf::AppEvents::onPauseRequested.Unsubscribe(m_pauseSub);
    tf::Button::clickSound.Unsubscribe(m_clickSub);
    // Zeroed so that a second disable does not pass on ids that were already released.
    m_loadedSub = m_unloadedSub = m_rewardSub = m_closedSub = m_pauseSub = m_clickSub = 0;
}

void UIManager::OnAppPause(tf::PauseReason) {
    const GameManager* gm = GameManager::ins.get();
    // Only a running level pauses: not the menus, a level before its start, a paused level, a
    // level end, or while a Survival tip holds the game.
    if (!gm || gm->phase() != LevelPhase::Running) return;
    // The tip already holds time at 0. Pausing on top of it would let time creep again, and the
    // Resume after it would run the game behind the open tip.
    if (SurvivalPnl && SurvivalPnl->activeInHierarchy()) return;
    Pause();
}

void UIManager::OnSceneLoaded(tf::Scene scene, tf::LoadSceneMode) {
    tf::Log::Info("loaded", scene.name);
    ShowRootsFor(scene.name);
}

void UIManager::OnSceneUnloaded(tf::Scene scene) {
    tf::Log::Info("Unloaded", scene.name);
    // A video asked for in the scene that is going away must not reward the player in the next
    // one.
    EndRewardRequest("the scene changed");
    if (scene.name.find("MainMenu") != std::string::npos) {
        if (rootMainMenu) rootMainMenu->SetActive(false);
        if (rootCharacterSelection) rootCharacterSelection->SetActive(false);
    } else if (scene.name.find("MainScene") != std::string::npos) {
        if (rootGameplay) rootGameplay->SetActive(false);
    }
}

// --- buttons -------------------------------------------------------------------------------------

void UIManager::ButtonSound() {
    // A click and the handler it runs both ask for the sound: it starts once.
    if (m_clickFrame == tf::Time::frameCount()) return;
    m_clickFrame = tf::Time::frameCount();
    ui::PlayAudio(Buttonsound);
}

void UIManager::MainMenu() {
    ButtonSound();
    // Loads by build index, so the menu has to stay first in the build order.
    tf::SceneManager::LoadScene(0);
}

void UIManager::More() {
    ButtonSound();
    tf::System::OpenURL(tf::Settings::Current().developerPage);
}

void UIManager::Exit() {
    ButtonSound();
    tf::System::Quit();
}

// Applies a slider change at once and stores it under the key Start reads. The mixer parameter and
// the stored key have different names, MusicVol and Music. Without a mixer nothing is stored.
void UIManager::ChangeMusicVolume(float soundLevel) {
    if (!AudioMaster) return;
    AudioMaster->SetFloat("MusicVol", soundLevel);
    PlayerPrefs::SetFloat("Music", soundLevel);
}

void UIManager::ChangeSoundVolume(float soundLevel) {
    if (!AudioMaster) return;
    AudioMaster->SetFloat("SoundVol", soundLevel);
    PlayerPrefs::SetFloat("Sound", soundLevel);
}

void UIManager::MM_PlayLevel() {
    ButtonSound();
    tf::SceneManager::LoadScene(levelToLoad);
}

void UIManager::Pause() {
    ButtonSound();
    // Game time creeps on instead of stopping: a real second advances it by about 1 ms, so a wait
    // of one game second takes nearly 17 minutes.
    tf::Time::SetTimeScale(0.00099f);
    // The time scale is already changed when listeners run. Code that subscribed to pause is told
    // before the handlers attached to EventGamePause; Resume keeps the same order.
    pause.Raise();
    EventGamePause.Invoke();
    PlayerPrefs::Sync();  // pausing is a sync point of the store
}

void UIManager::Resume() {
    ButtonSound();
    tf::Time::SetTimeScale(1);
    resume.Raise();
    EventGameResume.Invoke();
}

void UIManager::Restart() {
    ButtonSound();
    // Reloads whichever scene is active, so the button works in any scene that has a build index.
    tf::SceneManager::LoadScene(tf::SceneManager::GetActiveScene().buildIndex);
}

void UIManager::NextLevel() {
    ButtonSound();
    // The HUD root is hidden before GameManager takes over the move to the next level.
    if (rootGameplay) rootGameplay->SetActive(false);
    GameManager::GoToNextLevel();
}

// This and the next two handlers take no argument, so a plain button can call them; each passes
// its own reward type on.
void UIManager::Coin2XWatchVideo() {
    WatchRewardedVideo(int(WatchVideoType::Coin2X));
}
void UIManager::SkipLevel() {
    WatchRewardedVideo(int(WatchVideoType::SkipLevel));
}
void UIManager::ClaimSkin() {
    WatchRewardedVideo(int(WatchVideoType::claimSkin));
}

// There is room for one request: a new call replaces both the type and the pending flag of the one
// before. A number outside WatchVideoType ends in the default case on completion, which grants
// nothing.
void UIManager::WatchRewardedVideo(int type) {
    ButtonSound();
    watchVideoType = static_cast<WatchVideoType>(type);
    // A request is pending only while its video shows: one that shows nothing can never
    // complete, and must not be granted by a later, unrelated completion.
    AdsSequence* ads = AdsSequence::instance.get();
    // The flag is set only if an ad controller exists and reports that it is showing a video.
    m_rewardPending = ads && ads->ShowRewarded(3);
    if (!m_rewardPending) tf::Log::Info("rewarded video: none available");
}

void UIManager::EndRewardRequest(const char* why) {
    // Completion clears the flag first, so the close that follows a watched video passes through
    // here without a log line. If the close comes first, a later completion finds no request.
    if (!m_rewardPending) return;
    m_rewardPending = false;
    tf::Log::Info("rewarded video request ended without reward: ", why);
}

void UIManager::onRewardedVideoClosed() {
    EndRewardRequest("the video closed");
}

// Hides every tip before showing a random one, so a tip left from an earlier call cannot stay up
// beside the new one. With an empty list the panel still opens and holds the game.
void UIManager::ShowLevelInfo() {
    for (auto& t : SurvivalInfos)
        if (t) t->gameObject()->SetActive(false);
    if (SurvivalPnl) SurvivalPnl->SetActive(true);
    if (!SurvivalInfos.empty()) {
        auto& pick = SurvivalInfos[size_t(tf::Random::Range(0, int(SurvivalInfos.size())))];
        if (pick) pick->gameObject()->SetActive(true);
    }
    // Game time stands still until SurvivalOk sets it back to 1, so that handler must stay
    // reachable while the panel is open.
    tf::Time::SetTimeScale(0);
}

void UIManager::SurvivalOk() {
    tf::Time::SetTimeScale(1);
    if (SurvivalPnl) SurvivalPnl->SetActive(false);
}

void UIManager::CloseNativeRate() {
    ButtonSound();
    // Outside a level-up, closing the rating panel only plays the click.
    if (GameManager::levelUpInProgress) EventLevelUp.Invoke();
}

// Begins play once the player confirms the instructions. The HUD, the level object and the AI
// object are switched on before gameStart is raised, so its listeners find them active. Without a
// GameManager the events are still sent.
void UIManager::Ok() {
    EventGameStart.Invoke();
    GameManager* gm = GameManager::ins.get();
    if (gm) {
        gm->ToggleCanvasHUD(true);
        // The current level entry and its object are both tested, as either can be null.
        if (Levels* l = gm->CurrentLevel(); l && l->Level) l->Level->SetActive(true);
        if (gm->AiManager) gm->AiManager->gameObject()->SetActive(true);
    }
    gameStart.Raise();
    // Level number 3 is logged as "Level3".
    if (FbAnalytics::f_base)
        FbAnalytics::f_base->LogLevelStart("Level" + std::to_string(GameManager::levelNo));
}

void UIManager::RateNow() {
    tf::System::OpenURL(tf::Settings::Current().gamePage);
}

// --- rewarded video ------------------------------------------------------------------------------

void UIManager::onRewardedVideoCompleted() {
    // One request, one reward: a duplicate report or a video started elsewhere grants nothing.
    if (!m_rewardPending) {
        tf::Log::Warning("rewarded video completed without a pending request: nothing granted");
        return;
    }
    // Cleared before the reward is handed out, so a listener that asks for another video during
    // the grant keeps its new request. The branches that grant nothing use up the request as well.
    m_rewardPending = false;
    switch (watchVideoType) {
        case WatchVideoType::claimSkin:
            tf::Log::Info("Claimed Skin");
            GetnewSkin.Raise();
            break;
        case WatchVideoType::Coin2X:
            tf::Log::Info("Coin4X");
            // Hiding the button keeps the same result panel from offering the bonus again.
            if (btn2xCoins) btn2xCoins->SetActive(false);
            coin4x.Raise();
            break;
        case WatchVideoType::Coins:
            tf::Log::Info("Coin");
            // Two receivers hear of this reward: the character selection screen directly, if there
            // is one, and then the subscribers of watchVideoCoin.
            if (CharacterSelection::ins) CharacterSelection::ins->ifVideoWatched();
            watchVideoCoin.Raise();
            break;
        case WatchVideoType::SkipLevel:
            // The failure panel's "Skip (video)": the video watched, the level is skipped (with no
            // level running there is nothing to skip, and nothing is granted).
            if (!GameManager::ins) {
                tf::Log::Error("onRewardedVideoCompleted: no level to skip; nothing granted");
                return;
            }
            GameManager::ins->onLevelSkip();
            break;
        default:
            // The type can come from a plain int or from the reflected field, so a value without a
            // case can arrive here.
            tf::Log::Error("onRewardedVideoCompleted: video type ", int(watchVideoType),
                           " is out of range; nothing granted");
            return;
    }
    // Reached only when a reward was granted; the failing branches return before it.
    tf::Log::Info("Sample: Event received : Rewarded Videos Complete");
}

}  // namespace game
