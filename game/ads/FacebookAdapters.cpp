/*
 * Each adapter holds one current ad object and replaces it on initialisation, on a show request
 * that finds nothing loaded, and on an impression, so the next ad starts loading once the present
 * one appears. Events reach the adapter through a listener that captures it, and isLoaded turns
 * true only on a load event. The interstitial adapter destroys the object it replaces; the
 * rewarded one does not, and passes reward and close events on through NotifyRewardEarned and
 * NotifyRewardedClosed. Rewarded load progress is also written to adAvailable::FbRewardLoaded.
 */
#include "game/ads/FacebookAdapters.h"

#include "engine/core/Log.h"
#include "game/ads/AdNetworkKit.h"
#include "game/ads/AdTriggers.h"

namespace game {
namespace {
constexpr const char* kNetwork = "Audience Network";
}

// --- interstitial --------------------------------------------------------------------------------

FacebookInit::~FacebookInit() {
    if (interstitialAd) interstitialAd->Destroy();
}

void FacebookInit::Init_Fb(const std::string& placementId) {
    if (interstitialAd) interstitialAd->Destroy();
    // In test mode the given placement is not kept, so later reloads through Unit_id pass the test
    // unit.
    Unit_id = TestAds() ? AdUnitSetting("audienceTestInterstitial") : placementId;
    isLoaded = false;  // the new object has nothing loaded yet
    interstitialAd = AdSdk().Create(kNetwork, tf::AdKind::Interstitial, Unit_id);
    // Attached before Load, so that no answer can arrive unheard.
    interstitialAd->listener = [this](const tf::AdEvent& e) {
        switch (e.type) {
            case tf::AdEventType::Loaded:
                HandleInterstitialAdDidLoad();
                break;
            case tf::AdEventType::FailedToLoad:
                HandleInterstitialAdDidFailWithError(e.message);
                break;
            case tf::AdEventType::Impression:
                HandleInterstitialAdWillLogImpression();
                break;
            case tf::AdEventType::Clicked:
                HandleInterstitialAdDidClick();
                break;
            case tf::AdEventType::Closed:
                HandleinterstitialAdDidClose();
                break;
            default:
                break;
        }
    };
    interstitialAd->Load(NewAdRequest(TestAds()));
}

bool FacebookInit::ShowInterstitial() {
    if (!isLoaded) {
        // This request only starts a load and reports false; a later one can show the ad. An empty
        // Unit_id leaves nothing to reload.
        if (!Unit_id.empty()) Init_Fb(Unit_id);
        return false;
    }
    tf::Log::Info("2");
    return interstitialAd && interstitialAd->Show();
}

void FacebookInit::HandleInterstitialAdDidLoad() {
    isLoaded = true;
}
void FacebookInit::HandleInterstitialAdDidFailWithError(const std::string& error) {
    tf::Log::Info(error);
}
void FacebookInit::HandleInterstitialAdWillLogImpression() {
    Init_Fb(Unit_id);  // a new object loads for the next show
    tf::Log::Info("show");
}
void FacebookInit::HandleInterstitialAdDidClick() {}
void FacebookInit::HandleinterstitialAdDidClose() {}

// --- rewarded video ------------------------------------------------------------------------------

FacebookReward::~FacebookReward() {
    // Listeners capture this adapter, and a replaced object may outlive it, so each one still
    // alive is detached.
    for (auto& w : m_made)
        if (auto ad = w.lock()) ad->listener = nullptr;
}

void FacebookReward::initialize(const std::string& placementId) {
    // The previous object is not disposed: a video on screen still reports its completion.
    Unit_id = TestAds() ? AdUnitSetting("audienceTestRewarded") : placementId;
    isLoaded = false;
    rewardedVideoAd = AdSdk().Create(kNetwork, tf::AdKind::Rewarded, Unit_id);
    std::erase_if(m_made, [](const std::weak_ptr<tf::SandboxAd>& w) { return w.expired(); });
    m_made.push_back(rewardedVideoAd);
    // Used only to compare identity; capturing the shared pointer in the object's own listener
    // would form a cycle that keeps it alive.
    const tf::SandboxAd* self = rewardedVideoAd.get();
    rewardedVideoAd->listener = [this, self](const tf::AdEvent& e) { OnEvent(self, e); };
    rewardedVideoAd->Load(NewAdRequest(TestAds()));
}

// Example: the impression of video A makes B current. A's later Rewarded and Closed events arrive
// with current false and are still passed on, while a load failure from A must not mark B as
// Failed.
void FacebookReward::OnEvent(const tf::SandboxAd* from, const tf::AdEvent& e) {
    const bool current = from == rewardedVideoAd.get();
    switch (e.type) {
        // Load answers of an older object say nothing about the current one.
        case tf::AdEventType::Loaded:
            if (current) HandleRewardedVideoAdDidLoad();
            break;
        case tf::AdEventType::FailedToLoad:
            if (current) HandleRewardedVideoAdDidFailWithError(e.message);
            break;
        case tf::AdEventType::Impression:
            HandleRewardedVideoAdWillLogImpression();
            break;
        case tf::AdEventType::Clicked:
            HandleRewardedVideoAdDidClick();
            break;
        case tf::AdEventType::Closed:
            HandlerewardedVideoAdDidClose();
            break;
        case tf::AdEventType::Rewarded:
            HandlerewardedVideoAdComplete();
            break;
        default:
            break;
    }
}

void FacebookReward::Loadreward() {
    if (!isLoaded) {
        // Test mode may go on with an empty id, because initialize then takes the test unit and
        // ignores its argument.
        if (Unit_id.empty() && !TestAds()) return;  // never initialised: the state stays
        initialize(Unit_id);
    }
    adAvailable::FbRewardLoaded = "called";
}

bool FacebookReward::ShowReward() {
    if (!isLoaded) {
        if (!Unit_id.empty()) initialize(Unit_id);
        return false;
    }
    tf::Log::Info("2");
    return rewardedVideoAd && rewardedVideoAd->Show();
}

void FacebookReward::HandleRewardedVideoAdDidLoad() {
    isLoaded = true;
    adAvailable::FbRewardLoaded = "Loaded";
}
void FacebookReward::HandleRewardedVideoAdDidFailWithError(const std::string&) {
    adAvailable::FbRewardLoaded = "Failed";  // the reload timer asks again
}
void FacebookReward::HandleRewardedVideoAdWillLogImpression() {
    // This clears isLoaded, so a request made while the video plays shows nothing until the new
    // object has loaded.
    initialize(Unit_id);
}
void FacebookReward::HandleRewardedVideoAdDidClick() {}
void FacebookReward::HandlerewardedVideoAdDidClose() {
    NotifyRewardedClosed();
}
void FacebookReward::HandlerewardedVideoAdComplete() {
    NotifyRewardEarned();
}

}  // namespace game
