// The AdMob adapters: interstitial, rewarded video and the two banners, each over the network's
// sandbox SDK. Plain objects owned by the mediation controller.
#pragma once

#include <memory>
#include <string>

#include "engine/kits/AdSandbox.h"

namespace game {

class AdmobInit {
public:
    std::shared_ptr<tf::SandboxAd> interstitial;

    void initialize(const std::string& unitId) { RequestInterstitial(unitId); }
    void RequestInterstitial(const std::string& unitId);
    // True when an interstitial was shown; otherwise a new load has started.
    bool ShowAdmob();
    tf::AdRequestInfo CreateAdRequest() const;

    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();

    ~AdmobInit();

private:
    void OnEvent(const tf::AdEvent& e);
};

class AdmobrewardedInit {
public:
    std::shared_ptr<tf::SandboxAd> rewarded;  // the SDK's one rewarded-video object
    std::string adID;

    void initialize(const std::string& unitId);
    void Requestrewarded(const std::string& unitId);
    void Loadreward();
    bool ShowAdmob();
    tf::AdRequestInfo CreateAdRequest() const;

    void HandlerewardedLoaded();
    void HandlerewardedFailedToLoad(const std::string& message);
    void HandlerewardedOpened();
    void HandleRewardBasedVideoRewarded();
    void HandlerewardedClosed();
    void HandlerewardedLeftApplication();

    ~AdmobrewardedInit();

private:
    void OnEvent(const tf::AdEvent& e);
};

class AdmobBanner {
public:
    std::shared_ptr<tf::SandboxAd> bannerView;         // the fixed-size banner
    std::shared_ptr<tf::SandboxAd> bannerViewloading;  // the full-width top banner
    struct Size {
        float width = 0, height = 0;
    } adSize;

    void RequestBanner(const std::string& unitId);
    void RequestBannerLoding(const std::string& unitId);
    void DestroyBanner();

    ~AdmobBanner();
};

}  // namespace game
