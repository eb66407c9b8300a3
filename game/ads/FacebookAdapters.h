// The Audience Network adapters, interstitial and rewarded video, over the network's sandbox SDK.
// Each makes a new ad object for every load; `isLoaded` belongs to the current object, so it is
// cleared whenever a new one is made and a show never reports success with nothing loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/kits/AdSandbox.h"

namespace game {

class FacebookInit {
public:
    std::shared_ptr<tf::SandboxAd> interstitialAd;
    bool isLoaded = false;
    std::string Unit_id;

    void Init_Fb(const std::string& placementId);
    bool ShowInterstitial();

    void HandleInterstitialAdDidLoad();
    void HandleInterstitialAdDidFailWithError(const std::string& error);
    void HandleInterstitialAdWillLogImpression();
    void HandleInterstitialAdDidClick();
    void HandleinterstitialAdDidClose();

    ~FacebookInit();
};

class FacebookReward {
public:
    std::shared_ptr<tf::SandboxAd> rewardedVideoAd;
    bool isLoaded = false;
    std::string Unit_id;

    void initialize(const std::string& placementId);
    void Loadreward();
    bool ShowReward();

    void HandleRewardedVideoAdDidLoad();
    void HandleRewardedVideoAdDidFailWithError(const std::string& error);
    void HandleRewardedVideoAdWillLogImpression();
    void HandleRewardedVideoAdDidClick();
    void HandlerewardedVideoAdDidClose();
    void HandlerewardedVideoAdComplete();

    ~FacebookReward();

private:
    void OnEvent(const tf::SandboxAd* from, const tf::AdEvent& e);
    // Every object made, for its listener: an older one may still be on screen.
    std::vector<std::weak_ptr<tf::SandboxAd>> m_made;
};

}  // namespace game
