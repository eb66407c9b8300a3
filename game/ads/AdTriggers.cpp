/*
 * Connects scene objects to the ad controller. The button components add a click listener when
 * enabled and clear it when disabled; a click ends in OnButtonClick, which asks
 * AdsSequence::instance for an ad or for a banner's removal and does nothing when no controller is
 * live. ShowNativeBanner acts on being enabled and disabled instead of on a click, while
 * LoadRewarded and adAvailable work from Update, one on a countdown and the other on the networks'
 * status strings.
 */
#include "game/ads/AdTriggers.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsSequence.h"

namespace game {
namespace {

// Adds `click` to the button on `b`'s object; false (with a warning) when there is none.
template <class B>
void ListenToButton(B* b) {
    // The template keyword is required because the type of b depends on B; without it the < would
    // be parsed as less-than.
    tf::Button* button = b->gameObject()->template GetComponent<tf::Button>();
    if (!button) {
        tf::Log::Warning(B::kTypeName, " on '", b->gameObject()->name, "': no button");
        return;
    }
    // The listener holds a Ref and checks it on each click, so a component that is gone by then is
    // skipped and not called through a dangling pointer.
    button->onClick.AddListener([ref = tf::Ref<B>(b)] {
        if (B* self = ref.get()) self->OnButtonClick();
    });
}

template <class B>
void StopListening(B* b) {
    if (tf::Button* button = b->gameObject()->template GetComponent<tf::Button>())
        button->onClick.RemoveAllListeners();
}

// An empty hook is skipped, and a std::exception from a hook is logged and goes no further. That
// lets ShowNativeBanner carry on to its banner call when the pop-up fails.
void Guarded(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        tf::Log::Info("pop-up: ", e.what());
    }
}

}  // namespace

void PromoPopUpHooks::Show() {
    Guarded(showPopUp);
}
void PromoPopUpHooks::Destroy() {
    Guarded(destroyPopUp);
}

// --- Ad ------------------------------------------------------------------------------------------

void Ad::Reflect(tf::TypeInfo& t) {
    t.Field("argu", &Ad::argu);
    t.Method("OnButtonClick", &Ad::OnButtonClick);
}
void Ad::OnEnable() {
    ListenToButton(this);
}
void Ad::OnDisable() {
    StopListening(this);
}
void Ad::OnButtonClick() {
    if (AdsSequence* ads = AdsSequence::instance.get()) ads->ShowInterstitialAds(argu);
}

// --- Rewarded_ad ---------------------------------------------------------------------------------

void Rewarded_ad::Reflect(tf::TypeInfo& t) {
    t.Field("argu", &Rewarded_ad::argu);
    t.Method("OnButtonClick", &Rewarded_ad::OnButtonClick);
}
void Rewarded_ad::OnEnable() {
    ListenToButton(this);
}
void Rewarded_ad::OnDisable() {
    StopListening(this);
}
void Rewarded_ad::OnButtonClick() {
    if (AdsSequence* ads = AdsSequence::instance.get()) ads->ShowRewardedAds(argu);
}

// --- banner panel and its close button ----------------------------------------------------------

void ShowNativeBanner::Reflect(tf::TypeInfo& t) {
    t.Field("BanerArgue", &ShowNativeBanner::BanerArgue);
    t.Field("Nativeargu", &ShowNativeBanner::Nativeargu);
}
void ShowNativeBanner::OnEnable() {
    PromoPopUpHooks::Show();
    if (AdsSequence* ads = AdsSequence::instance.get()) ads->ShowBannerAds(BanerArgue);
}
void ShowNativeBanner::OnDisable() {
    PromoPopUpHooks::Destroy();
    if (AdsSequence* ads = AdsSequence::instance.get()) ads->DestroyBannerAds();
}

void DestroyNativeBanner::Reflect(tf::TypeInfo& t) {
    t.Method("OnButtonClick", &DestroyNativeBanner::OnButtonClick);
}
void DestroyNativeBanner::OnEnable() {
    ListenToButton(this);
}
void DestroyNativeBanner::OnDisable() {
    StopListening(this);
}
void DestroyNativeBanner::OnButtonClick() {
    if (AdsSequence* ads = AdsSequence::instance.get()) {
        ads->DestroyBannerAds();
        ads->NativeDestroy();
    }
}

// --- reload timer --------------------------------------------------------------------------------

void LoadRewarded::Reflect(tf::TypeInfo& t) {
    t.Field("interval", &LoadRewarded::interval);
    t.Method("ConvertTimer", &LoadRewarded::ConvertTimer);
}
void LoadRewarded::Start() {
    // Replaces whatever scene data put in the field, so the first load attempt waits for a
    // countdown from 10.
    interval = 10;
}
void LoadRewarded::Update() {
    // The frame that takes the timer to zero or below still returns; the load comes on the next
    // one. With 0.01 left and a delta of 0.016 the timer becomes -0.006, and the following Update
    // loads.
    if (interval > 0) {
        interval -= tf::Time::deltaTime();
        return;
    }
    // The timer restarts before the connection is checked, so while offline the next check also
    // waits for a countdown from 5.
    interval = 5;
    if (AdsSequence::Internet_Available)
        if (AdsSequence* ads = AdsSequence::instance.get()) ads->LoadRewarded();
}
void LoadRewarded::ConvertTimer() {
    interval -= tf::Time::deltaTime();
}

// --- availability indicator ----------------------------------------------------------------------

void adAvailable::Reflect(tf::TypeInfo&) {}

void adAvailable::Update() {
    tf::Button* button = gameObject()->GetComponent<tf::Button>();
    if (!button) return;
    auto failedOrCalled = [](const std::string& s) { return s == "Failed" || s == "called"; };
    // One "Loaded" among these three is enough to enable the button. The test below cannot hold in
    // the same frame, since it needs the same three strings to be "Failed" or "called". In
    // between, the button keeps its state: with Unity "Failed" and Admob still empty, neither
    // branch runs.
    if (UnityRewardLoaded == "Loaded" || AdmobRewardLoaded == "Loaded" ||
        FbRewardLoaded == "Loaded")
        button->interactable = true;
    if (UnityRewardLoaded == "Failed" && failedOrCalled(AdmobRewardLoaded) &&
        failedOrCalled(FbRewardLoaded) && failedOrCalled(VungleRewardLoaded))
        button->interactable = false;
}

}  // namespace game
