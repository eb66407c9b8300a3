// The ad mediation controller: one persistent instance that answers show requests and raises the
// rewarded-video completion event. It starts unconfigured; while unconfigured it shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/StaticEvent.h"

namespace tf {
class TypeInfo;
}

namespace game {

// The networks each ad kind can be asked for; the names are also the words of the remote
// configuration file.
enum class MyInterstitialAdsMediation : int32_t {
    EMPTY = -1,
    FACEBOOKINTERSTITIAL = 0,
    UNITYADS = 1,
    ADMOBINTERSTITIAL = 2,
    APPLOVININTERSTITIAL = 3,
    CHARTBOOST = 4,
    VUNGLEINTERSTITIAL = 5,
};
enum class MyRewardedVideoAdsMediation : int32_t {
    EMPTY = -1,
    UNITYADSREWARDEDVIDEO = 0,
    ADMOBREWARDEDVIDEO = 1,
    FACEBOOKREWARDED = 2,
    VUNGLEREWARDED = 3,
};
enum class MyNativeAdsMediation : int32_t { EMPTY = -1, FacebookNative = 0, AdmobNative = 1 };

// The name of a value as the configuration file writes it.
const char* MediationName(MyInterstitialAdsMediation v);
const char* MediationName(MyRewardedVideoAdsMediation v);
const char* MediationName(MyNativeAdsMediation v);

struct InterstitialAds {
    std::optional<std::vector<MyInterstitialAdsMediation>> interstitialAndVideoDetails;
};
struct RewardedAds {
    std::optional<std::vector<MyRewardedVideoAdsMediation>> RewardedVideoDetails;
};
struct NativeAds {
    std::optional<std::vector<MyNativeAdsMediation>> NativeDetails;
};

// One mediation slot: which networks are asked, in order, per ad kind (absent until configured).
struct AdScene {
    InterstitialAds interstialScene;
    RewardedAds rewardedScene;
    NativeAds nativeAdScene;
};

// The networks' identifiers.
struct AdNetworkIDs {
    std::string ChartboostAppID, ChartboostAppSignature, AdmobAppID, AdmobBannerAdUnitID,
        AdmobInterstitialAdUnitID, AdmobRewardedVideoAdUnitID, AdmobNativeAdUnitID, UnityadsAppID,
        ApplovinID, FacebookBannerId, FacebookInterstitialUnitId, FacebookRewardedUnitId,
        FacebookNativeId, StartappApplicationId, KidozPubId, KidozSecToken, VungleID,
        VunglePlacementId, VungleRewardedId;
};

class AdsSequence : public tf::Behaviour {
    TF_COMPONENT(AdsSequence)
public:
    static inline tf::Ref<AdsSequence> instance;
    static inline bool Internet_Available = false;
    // Raised when a rewarded video has been watched to the end; any thread may subscribe.
    static inline tf::ThreadSafeStaticEvent<> onRewardedVideoAdCompletedEvent;
    // Raised when a rewarded video closes, watched to the end or not (after its completion).
    static inline tf::ThreadSafeStaticEvent<> onRewardedVideoAdClosedEvent;

    // Set once a configuration (downloaded or built-in) has been applied.
    bool configured = false;
    // Where a rewarded request of a slot goes once configured: true when a network started a
    // video. Empty until network adapters are installed, so nothing shows.
    std::function<bool(int slot)> rewardedShow;

    static constexpr int kSlots = 5;
    // Identifier lists carry this many entries, by position; stored under "ID_0".."ID_19".
    static constexpr int kIdCount = 20;
    std::vector<AdScene> scenesArray = std::vector<AdScene>(kSlots);
    AdNetworkIDs AdIdList;

    void Awake() override;

    // Configuration from the remote file: replace slot `index`'s list by the named networks.
    void InspectorInterstitialAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorRewardAdsInit(const std::vector<std::string>& adsName, int index);
    void InspectorNativeAdsInit(const std::vector<std::string>& adsName, int index);
    // Takes the identifiers (by position), stores them under "ID_<n>" and starts the networks.
    void AdsIdsInit(const std::vector<std::string>& id);
    // Configuration when the download failed: built-in lists, identifiers from the store.
    void InspectorInterstitialAdsInit_Withoutnet();
    void InspectorRewardAdsInit_Withoutnet();
    void InspectorNativeAdsInit_Withoutnet();
    void AdsIdsInit_withoutNet();

    // Shows one rewarded video from slot `i`; the reward arrives through the completion event.
    void ShowRewardedAds(int i);
    // The same, telling whether a network started a video (false: nothing will complete).
    bool ShowRewarded(int i);
    // Called by the rewarded adapters when the network reports the reward earned.
    void onRewardedVideoAdCompleted();
    // Called by the rewarded adapters when the video closes.
    void onRewardedVideoAdClosed();

    static void Reflect(tf::TypeInfo& t);

private:
    // Starts every network whose identifier is set (the adapters do the work).
    void StartNetworks();
};

}  // namespace game
