// The behaviours that screens and buttons use to ask for ads: an interstitial button, a rewarded
// button, a banner panel (which also shows the cross-promotion pop-up), a close button for both,
// the rewarded-video reload timer and the rewarded availability indicator.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
class Button;
}  // namespace tf

namespace game {

// How the banner panels reach the cross-promotion pop-up: the pop-up installs these while it
// lives. Errors of the pop-up never stop the banner step.
struct PromoPopUpHooks {
    static inline std::function<void()> showPopUp;
    static inline std::function<void()> destroyPopUp;
    static void Show();
    static void Destroy();
};

// Shows an interstitial of slot `argu` when its button is pressed.
class Ad : public tf::Behaviour {
    TF_COMPONENT(Ad)
public:
    int argu = 0;
    void OnEnable() override;
    void OnDisable() override;
    void OnButtonClick();
    static void Reflect(tf::TypeInfo& t);
};

// Shows a rewarded video of slot `argu` when its button is pressed.
class Rewarded_ad : public tf::Behaviour {
    TF_COMPONENT(Rewarded_ad)
public:
    int argu = 0;
    void OnEnable() override;
    void OnDisable() override;
    void OnButtonClick();
    static void Reflect(tf::TypeInfo& t);
};

// While visible: the cross-promotion pop-up and banner kind `BanerArgue`.
class ShowNativeBanner : public tf::Behaviour {
    TF_COMPONENT(ShowNativeBanner)
public:
    int BanerArgue = 0;
    int Nativeargu = 0;  // not read
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(tf::TypeInfo& t);
};

// Closes the banners and the pop-up when its button is pressed.
class DestroyNativeBanner : public tf::Behaviour {
    TF_COMPONENT(DestroyNativeBanner)
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnButtonClick();
    static void Reflect(tf::TypeInfo& t);
};

// Keeps rewarded videos loaded: the first reload 10 s of game time after it starts, then every 5.
class LoadRewarded : public tf::Behaviour {
    TF_COMPONENT(LoadRewarded)
public:
    float interval = 10;
    void Start() override;
    void Update() override;
    void ConvertTimer();
    static void Reflect(tf::TypeInfo& t);
};

// Makes its button interactable exactly while some network has a rewarded video ready. The load
// states are process-wide: "Failed", "called" or "Loaded" per network.
class adAvailable : public tf::Behaviour {
    TF_COMPONENT(adAvailable)
public:
    static inline std::string UnityRewardLoaded = "Failed";
    static inline std::string AdmobRewardLoaded = "Failed";
    static inline std::string FbRewardLoaded = "Failed";
    static inline std::string VungleRewardLoaded = "Failed";
    void Update() override;
    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
