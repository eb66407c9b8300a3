// The ad mediation controller: one persistent instance that owns an adapter per network and ad
// kind, holds five mediation slots (an ordered network list per ad kind) and the networks'
// identifiers, answers show requests and raises the rewarded-video completion event. It starts
// unconfigured (every list absent, no network started), and while unconfigured it shows nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/StaticEvent.h"
#include "game/ads/AdTypes.h"

namespace tf {
class TypeInfo;
}

namespace game {

class AdmobInit;
class AdmobrewardedInit;
class AdmobBanner;
class UnityInit;
class ApplovinInit;
class FacebookInit;
class FacebookReward;
class ChartboostInit;
class Vungle_Ads;
class VungleRewarded_Ads;

class AdsSequence : public tf::Behaviour {
    TF_COMPONENT(AdsSequence)
public:
    AdsSequence();
    ~AdsSequence() override;
    AdsSequence(const AdsSequence& o);
    AdsSequence& operator=(const AdsSequence& o);
    bool Recyclable() const override { return false; }

    static inline tf::Ref<AdsSequence> instance;
    static inline bool Internet_Available = false;
    // Raised when a rewarded video has been watched to the end; any thread may subscribe.
    static inline tf::ThreadSafeStaticEvent<> onRewardedVideoAdCompletedEvent;
    // Raised when a rewarded video closes, watched to the end or not (after its completion).
    static inline tf::ThreadSafeStaticEvent<> onRewardedVideoAdClosedEvent;

    bool Test_Ads = false;             // the networks' test units or test mode
    std::vector<AdScene> scenesArray;  // mediation slots 0 to 4
    AdNetworkIDs AdIdList;             // current identifiers
    std::array<int, 10> sceneNumb{};   // per slot: its number once it served a request
    std::array<int, 10> Sub_scene{};   // per slot: list position asked last
    bool SneAssign = false;            // an interstitial request's start not yet advanced
    MyInterstitialAdsMediation k = MyInterstitialAdsMediation::FACEBOOKINTERSTITIAL;

    std::unique_ptr<AdmobInit> admob;
    std::unique_ptr<AdmobrewardedInit> admobrewarded;
    std::unique_ptr<UnityInit> unity;
    std::unique_ptr<ApplovinInit> applovin;
    std::unique_ptr<FacebookInit> fb;
    std::unique_ptr<FacebookReward> fbRewarded;
    std::unique_ptr<AdmobBanner> admobBanner;
    std::unique_ptr<ChartboostInit> CBinit;
    std::unique_ptr<Vungle_Ads> vungle_init;
    std::unique_ptr<VungleRewarded_Ads> vungle_reward;

    // Set once a configuration (downloaded or built-in) has been applied.
    bool configured = false;
    // A stand-in for the networks of rewarded requests (tests): when set, a rewarded request
    // goes here instead (true when a video started), still only once configured.
    std::function<bool(int slot)> rewardedShow;

    void Awake() override;
    void Start() override;

    // --- requests
    void ShowInterstitialAds(int S_no);
    // Shows one rewarded video from slot `i`; the reward arrives through the completion event.
    void ShowRewardedAds(int i);
    // The same, telling whether a network started a video (false: nothing will complete).
    bool ShowRewarded(int i);
    // Asks every network of slot 3's rewarded list whose load state is "Failed" to load again.
    void LoadRewarded();
    void ShowBannerAds(int i);
    void DestroyBannerAds();
    void NativeDestroy();
    void ShowNativeAds(int i);
    bool IsRewardedVideoAvailable(int index);
    // Called by the rewarded adapters when the network reports the reward earned.
    void onRewardedVideoAdCompleted();
    // Called by the rewarded adapters when the video closes.
    void onRewardedVideoAdClosed();

    // --- configuration (the remote configuration reader)
    void InspectorInterstitialAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorRewardAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorNativeAdsInit(const std::vector<std::string>& adsName, int index);
    void AdsIdsInit(const AdIdentifierList& id);
    void InspectorInterstitialAdsInit_Withoutnet();
    void InspectorRewardAdsInit_Withoutnet();
    void InspectorNativeAdsInit_Withoutnet();
    void AdsIdsInit_withoutNet();

    // The adapters exist (from the first frame).
    bool adaptersReady() const { return admob != nullptr; }

    static void Reflect(tf::TypeInfo& t);

private:
    void MakeSlots();
    void CreateAdapters();
    void StartNetworks();
    // Whether network `net` showed an interstitial.
    bool AskInterstitial(MyInterstitialAdsMediation net);
    bool RequestRewarded(int i);

    bool m_networksPending = false;  // identifiers given before the adapters existed
};

}  // namespace game
