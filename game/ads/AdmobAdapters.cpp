/*
 * Loads and shows AdMob interstitials, rewarded videos and banners through sandbox ad objects.
 * Interstitials and rewarded videos follow one cycle: a request starts a load, the ad object
 * reports through its listener, and the event switch picks a handler, which may start the next
 * load. A show call succeeds only with a loaded ad and otherwise starts a load for a later call.
 * The listeners hold a raw pointer to their adapter, so those two destructors must cut that link.
 * Rewarded progress is also published in adAvailable::AdmobRewardLoaded, which the controller
 * reads before asking for a reload.
 */
#include "game/ads/AdmobAdapters.h"

#include "engine/core/Log.h"
#include "game/ads/AdNetworkKit.h"
#include "game/ads/AdTriggers.h"

namespace game {
namespace {

constexpr const char* kNetwork = "AdMob";

// Takes the pointer by reference so that the owner's field itself ends up null; an empty pointer
// is left alone. The rewarded video does not go through here, because its object belongs to the
// whole process.
void Forget(std::shared_ptr<tf::SandboxAd>& ad) {
    if (ad) ad->Destroy();
    ad.reset();
}

// Interstitial and rewarded loads share this request with its color_bg extra; banner loads build
// theirs without it.
tf::AdRequestInfo AdmobRequest() {
    return NewAdRequest(TestAds(), {{"color_bg", "9B30FF"}});
}

}  // namespace

// --- interstitial --------------------------------------------------------------------------------

AdmobInit::~AdmobInit() {
    Forget(interstitial);
}

void AdmobInit::RequestInterstitial(const std::string& unitId) {
    // Each request makes a new object, so the previous one is destroyed first instead of going on
    // reporting to this adapter.
    Forget(interstitial);
    std::string unit = unitId;
    if (TestAds()) {
        tf::Log::Info("Admob interstial Test_Ads");
        unit = AdUnitSetting("admobTestInterstitial");
    }
    interstitial = AdSdk().Create(kNetwork, tf::AdKind::Interstitial, unit);
    // Set before Load, so that no event of this load can arrive without a listener.
    interstitial->listener = [this](const tf::AdEvent& e) { OnEvent(e); };
    interstitial->Load(CreateAdRequest());
}

tf::AdRequestInfo AdmobInit::CreateAdRequest() const {
    return AdmobRequest();
}

bool AdmobInit::ShowAdmob() {
    if (!interstitial) return false;  // never initialised: nothing ready, nothing to load
    // Show may still refuse a loaded ad; that case also falls through to the reload, and false
    // lets the controller move on to its next network.
    if (interstitial->IsLoaded() && interstitial->Show()) return true;
    interstitial->Load(CreateAdRequest());
    return false;
}

void AdmobInit::OnEvent(const tf::AdEvent& e) {
    switch (e.type) {
        case tf::AdEventType::Loaded:
            HandleInterstitialLoaded();
            break;
        case tf::AdEventType::FailedToLoad:
            HandleInterstitialFailedToLoad(e.message);
            break;
        case tf::AdEventType::Opened:
            HandleInterstitialOpened();
            break;
        case tf::AdEventType::Closed:
            HandleInterstitialClosed();
            break;
        case tf::AdEventType::LeftApplication:
            HandleInterstitialLeftApplication();
            break;
        default:
            break;
    }
}

void AdmobInit::HandleInterstitialLoaded() {
    tf::Log::Info("HandleInterstitialLoaded event received");
}
void AdmobInit::HandleInterstitialFailedToLoad(const std::string& message) {
    tf::Log::Info("HandleInterstitialFailedToLoad event received with message: ", message);
}
void AdmobInit::HandleInterstitialOpened() {
    tf::Log::Info("HandleInterstitialOpened event received");
}
void AdmobInit::HandleInterstitialClosed() {
    tf::Log::Info("HandleInterstitialClosed event received");
    // Prepares the next ad on the same object. A failed load has no such follow-up: it waits for
    // the next ShowAdmob.
    if (interstitial) interstitial->Load(CreateAdRequest());
}
void AdmobInit::HandleInterstitialLeftApplication() {
    tf::Log::Info("HandleInterstitialLeftApplication event received");
}

// --- rewarded video ------------------------------------------------------------------------------

AdmobrewardedInit::~AdmobrewardedInit() {
    // The SDK's object can outlive this adapter, so only the callback into the adapter is removed
    // and the ad itself is not destroyed.
    if (rewarded) rewarded->listener = nullptr;
}

void AdmobrewardedInit::initialize(const std::string& unitId) {
    // Kept because later reloads after a show or a failure use it; an empty adID stands for "never
    // initialised" in the other methods.
    adID = unitId;
    Requestrewarded(unitId);
    rewarded->listener = [this](const tf::AdEvent& e) { OnEvent(e); };
}

void AdmobrewardedInit::Requestrewarded(const std::string& unitId) {
    // The SDK has one rewarded-video object for the whole process; it is made on first use.
    if (!rewarded) rewarded = AdSdk().Create(kNetwork, tf::AdKind::Rewarded, unitId);
    // The unit goes along with each load, since the one object keeps serving even when a later
    // call names another unit.
    rewarded->Load(CreateAdRequest(), unitId);
}

tf::AdRequestInfo AdmobrewardedInit::CreateAdRequest() const {
    return AdmobRequest();
}

void AdmobrewardedInit::Loadreward() {
    if (TestAds()) {
        tf::Log::Info("Admob Rewarded Test_Ads");
        Requestrewarded(AdUnitSetting("admobTestRewarded"));
        // Without a prior initialize, Requestrewarded has just created the object and nothing
        // listens to it yet. A listener set earlier is kept.
        if (!rewarded->listener) rewarded->listener = [this](const tf::AdEvent& e) { OnEvent(e); };
    } else {
        if (adID.empty()) return;  // never initialised: nothing to load, the state stays
        // A video that is already loaded is kept rather than requested again.
        if (!rewarded || !rewarded->IsLoaded()) Requestrewarded(adID);
    }
    adAvailable::AdmobRewardLoaded = "called";
}

bool AdmobrewardedInit::ShowAdmob() {
    if (!rewarded || adID.empty()) return false;
    if (rewarded->IsLoaded() && rewarded->Show()) return true;
    Requestrewarded(adID);
    return false;
}

void AdmobrewardedInit::OnEvent(const tf::AdEvent& e) {
    switch (e.type) {
        case tf::AdEventType::Loaded:
            HandlerewardedLoaded();
            break;
        case tf::AdEventType::FailedToLoad:
            HandlerewardedFailedToLoad(e.message);
            break;
        case tf::AdEventType::Opened:
            HandlerewardedOpened();
            break;
        case tf::AdEventType::Rewarded:
            HandleRewardBasedVideoRewarded();
            break;
        case tf::AdEventType::Closed:
            HandlerewardedClosed();
            break;
        case tf::AdEventType::LeftApplication:
            HandlerewardedLeftApplication();
            break;
        default:
            break;
    }
}

void AdmobrewardedInit::HandlerewardedLoaded() {
    tf::Log::Info("HandlerewardedLoaded event received");
    adAvailable::AdmobRewardLoaded = "Loaded";
}
void AdmobrewardedInit::HandlerewardedFailedToLoad(const std::string& message) {
    tf::Log::Info("HandlerewardedFailedToLoad event received with message: ", message);
    // Lets the controller try again: its LoadRewarded asks AdMob only while the state is "Failed".
    adAvailable::AdmobRewardLoaded = "Failed";
}
void AdmobrewardedInit::HandlerewardedOpened() {
    tf::Log::Info("HandlerewardedOpened event received");
    // The shown video keeps playing; the next one loads meanwhile.
    if (!adID.empty()) Requestrewarded(adID);
}
void AdmobrewardedInit::HandleRewardBasedVideoRewarded() {
    // The reward hangs on its own event, so closing a video does not by itself report one.
    NotifyRewardEarned();
}
void AdmobrewardedInit::HandlerewardedClosed() {
    tf::Log::Info("HandlerewardedClosed event received");
    NotifyRewardedClosed();
}
void AdmobrewardedInit::HandlerewardedLeftApplication() {
    tf::Log::Info("HandlerewardedLeftApplication event received");
}

// --- banners -------------------------------------------------------------------------------------

AdmobBanner::~AdmobBanner() {
    Forget(bannerView);
    Forget(bannerViewloading);
}

void AdmobBanner::RequestBanner(const std::string& unitId) {
    // A banner still in this field would stay on screen with nothing left to remove it.
    Forget(bannerView);
    adSize = {250, 50};
    std::string unit = unitId;
    if (TestAds()) {
        tf::Log::Info("Admob banner Test_Ads");
        unit = AdUnitSetting("admobTestBanner");
    }
    bannerView = AdSdk().Create(kNetwork, tf::AdKind::Banner, unit);
    bannerView->ShowBanner({30, 250, adSize.width, adSize.height, false});
    bannerView->Load(NewAdRequest(TestAds()));
}

void AdmobBanner::RequestBannerLoding(const std::string& unitId) {
    Forget(bannerViewloading);
    bannerViewloading = AdSdk().Create(kNetwork, tf::AdKind::Banner, unitId);
    bannerViewloading->ShowBanner({0, 0, 0, 50, true});
    bannerViewloading->Load(NewAdRequest(TestAds()));
}

void AdmobBanner::DestroyBanner() {
    tf::Log::Info("destroyed");
    // Walks over the addresses of the two fields, so Forget clears the members and not copies.
    // With no banner up, only the log line is written.
    for (auto* b : {&bannerView, &bannerViewloading})
        if (*b) {
            (*b)->Hide();
            Forget(*b);
        }
}

}  // namespace game
