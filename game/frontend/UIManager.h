// The user-interface hub: one persistent object carrying the three screen roots, the HUD
// elements, the result and information panels, the buttons' handlers, the volume settings and
// the game events (event lists bound in scene data, and static events for code).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/StaticEvent.h"
#include "engine/render/AppEvents.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

// Why a rewarded video is watched.
enum class WatchVideoType { Coins = 0, SkipLevel = 1, Coin2X = 2, claimSkin = 3 };

class UIManager : public tf::Behaviour {
    TF_COMPONENT(UIManager)
public:
    static inline tf::Ref<UIManager> ins;
    static inline tf::StaticEvent<> gameStart, pause, resume, watchVideoCoin, coin4x, GetnewSkin;

    WatchVideoType watchVideoType = WatchVideoType::Coins;
    tf::Ref<tf::GameObject> rootMainMenu, rootGameplay, rootCharacterSelection;
    tf::Ref<tf::GameObject> LanguagePnl;   // optional
    tf::Ref<tf::AudioSource> Buttonsound;  // optional
    tf::Ref<tf::GameObject> SurvivalPnl;
    std::vector<tf::Ref<tf::Text>> SurvivalInfos;
    tf::Ref<tf::Slider> musicSlider, soundSlider;
    std::string levelToLoad = "LevelSelection";
    tf::Ref<tf::Image> imgHealthBar, imgStaminaBar;
    tf::Ref<tf::GameObject> btn2xCoins, MainPnl;
    tf::Ref<tf::Text> txtSuccessTotalCash, txtFailCash, txtIns, txtTime, txtPoints,
        FloatingScoreText;
    tf::EventList EventBeforeStart, EventInstruction, EventGameStart, EventGamePause,
        EventGameResume, EventGameOver, EventLevelUp, EventSkinClaimed;
    int SkinTobuy = 0;
    tf::AssetRef<tf::AudioMixer> AudioMaster;  // optional: exposes "MusicVol" and "SoundVol"

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnSceneLoaded(tf::Scene scene, tf::LoadSceneMode mode);
    void OnSceneUnloaded(tf::Scene scene);
    // The window lost the focus, or Escape / back was pressed: pause a running level.
    void OnAppPause(tf::PauseReason reason);

    // Button handlers.
    void ButtonSound();
    void MainMenu();
    void More();
    void Exit();
    void ChangeMusicVolume(float soundLevel);
    void ChangeSoundVolume(float soundLevel);
    void MM_PlayLevel();
    void Pause();
    void Resume();
    void Restart();
    void NextLevel();
    void Coin2XWatchVideo();
    void SkipLevel();
    void ClaimSkin();
    void WatchRewardedVideo(int type);
    void ShowLevelInfo();
    void SurvivalOk();
    void CloseNativeRate();
    void Ok();
    void RateNow();

    // Completion of a rewarded video, from the ad mediation.
    void onRewardedVideoCompleted();
    // The rewarded video closed, with or without its reward: the request is over.
    void onRewardedVideoClosed();
    // A reward requested and not yet granted.
    bool rewardPending() const { return m_rewardPending; }

    static void Reflect(tf::TypeInfo& t);

private:
    void ShowRootsFor(const std::string& sceneName);
    void EndRewardRequest(const char* why);
    tf::SubscriptionId m_loadedSub = 0, m_unloadedSub = 0, m_rewardSub = 0, m_closedSub = 0,
                       m_pauseSub = 0, m_clickSub = 0;
    bool m_rewardPending = false;
    long m_clickFrame = -1;  // the frame the button sound last started
};

}  // namespace game
