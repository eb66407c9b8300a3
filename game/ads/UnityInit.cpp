/*
 * Creates ads by placement name on first use and keeps them in m_placements for reuse. Showing
 * first asks IsReady, which also restarts an idle load; when the ad closes, its listener loads the
 * next one and then passes on the outcome. initialize has to come first, because the game id is
 * part of the ad's identifier.
 */
#include "game/ads/UnityInit.h"

#include "engine/core/Log.h"
#include "game/ads/AdNetworkKit.h"
#include "game/ads/AdTriggers.h"

namespace game {
namespace {
constexpr const char* kNetwork = "Unity Ads";
}

UnityInit::~UnityInit() {
    for (auto& [name, ad] : m_placements)
        if (ad) ad->Destroy();
}

void UnityInit::initialize(const std::string& gameId) {
    m_testMode = TestAds();
    // Consent is the player's to give: test mode does not report it on their behalf.
    if (m_testMode) tf::Log::Info("Unity Test_Ads");
    // The id and the test mode must be set before Placement runs, since it uses both; the old ads
    // are dropped because they were created under the previous id.
    m_gameId = gameId;
    for (auto& [name, ad] : m_placements)
        if (ad) ad->Destroy();
    m_placements.clear();
    Placement(kDefaultPlacement);
    Placement(kRewardedPlacement);
}

std::shared_ptr<tf::SandboxAd>& UnityInit::Placement(const std::string& name) {
    auto& ad = m_placements[name];
    if (!ad) {
        // Only "rewardedVideo" makes a rewarded ad; other names give an interstitial. For game id
        // "123" the default placement becomes "123/video".
        const bool rewarded = name == kRewardedPlacement;
        ad = AdSdk().Create(kNetwork, rewarded ? tf::AdKind::Rewarded : tf::AdKind::Interstitial,
                            m_gameId + "/" + name);
        ad->Load(NewAdRequest(m_testMode));
    }
    return ad;
}

bool UnityInit::IsReady(const std::string& placement) {
    if (!initialized()) return false;
    auto& ad = Placement(placement.empty() ? kDefaultPlacement : placement);
    // The SDK loads by itself: a placement that is neither ready nor loading starts again.
    if (!ad->IsLoaded() && !ad->IsLoading() && !ad->IsShowing()) ad->Load(NewAdRequest(m_testMode));
    return ad->IsLoaded();
}

bool UnityInit::ShowPlacement(const std::string& name, std::function<void(ShowResult)> onResult) {
    auto& ad = Placement(name);
    // The ad holds this listener, so a shared pointer to the ad in here would keep it alive; hence
    // the weak one.
    ad->listener = [this, w = std::weak_ptr<tf::SandboxAd>(ad),
                    onResult = std::move(onResult)](const tf::AdEvent& e) {
        if (e.type != tf::AdEventType::Closed) return;
        if (auto a = w.lock()) a->Load(NewAdRequest(m_testMode));  // the next one
        if (onResult) onResult(e.finished ? ShowResult::Finished : ShowResult::Skipped);
    };
    return ad->Show();
}

bool UnityInit::Show() {
    if (!IsReady(kDefaultPlacement)) return false;
    return ShowPlacement(kDefaultPlacement, nullptr);
}

bool UnityInit::ShowRewardedAd(const std::string& placement) {
    Zone = placement;
    if (!IsReady(placement)) return false;
    return ShowPlacement(placement, [this](ShowResult r) { HandleShowResult(r); });
}

void UnityInit::HandleShowResult(ShowResult result) {
    // A skipped video earns nothing but still reports the close; an earned reward is reported
    // before it.
    if (result == ShowResult::Finished) NotifyRewardEarned();
    NotifyRewardedClosed();
}

void UnityInit::Loadreward() {
    adAvailable::UnityRewardLoaded = IsReady(Zone) ? "Loaded" : "Failed";
}

}  // namespace game
