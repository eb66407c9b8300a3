// The words of ad mediation: the network enumerations (their names are also the words of the
// remote configuration file), the places ads appear, one mediation slot and the networks'
// identifier record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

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

// Declared for banner lists; banners always come from AdMob, so no list of these is filled.
enum class MyBannerAdsMediation : int32_t {
    EMPTY = -1,
    AdmobBanner = 0,
    FacebookBanner = 1,
    ApplovinBanner = 2,
};

enum class AdsPlacement : int32_t {
    None = -1,
    MainMenu = 0,
    SelectionScene = 1,
    FinalScene = 2,
    OnSuccess = 3,
    OnFailure = 4,
    Gameplay = 5,
    LoadingScene1 = 6,
    onReward = 7,
};

// Enumerator names by value; "" for a value without a name.
const char* NameOf(MyInterstitialAdsMediation v);
const char* NameOf(MyRewardedVideoAdsMediation v);
const char* NameOf(MyNativeAdsMediation v);

// The value whose name is exactly `name` among the values 0 and up (case-sensitive, nothing
// trimmed); a name that matches none gives value 0, as the configuration files rely on.
MyInterstitialAdsMediation InterstitialFromName(const std::string& name);
MyRewardedVideoAdsMediation RewardedFromName(const std::string& name);
MyNativeAdsMediation NativeFromName(const std::string& name);

// Slot holders: each list is absent until the slot is configured.
struct InterstitialAds {
    std::optional<std::vector<MyInterstitialAdsMediation>> interstitialAndVideoDetails;
};
struct RewardedAds {
    std::optional<std::vector<MyRewardedVideoAdsMediation>> RewardedVideoDetails;
};
struct NativeAds {
    std::optional<std::vector<MyNativeAdsMediation>> NativeDetails;
};
struct BannerAds {
    std::optional<std::vector<MyBannerAdsMediation>> bannerDetail;
};

// One mediation slot. `placeholderName` labels it and is never consulted; no banner holder is
// ever created.
struct AdScene {
    AdsPlacement placeholderName = AdsPlacement::MainMenu;
    std::unique_ptr<InterstitialAds> interstialScene;
    std::unique_ptr<RewardedAds> rewardedScene;
    std::unique_ptr<BannerAds> bannerScene;
    std::unique_ptr<NativeAds> nativeAdScene;
};

struct AdNetworkIDs {
    std::string ChartboostAppID;
    std::string ChartboostAppSignature;
    std::string AdmobAppID;
    std::string AdmobBannerAdUnitID;
    std::string AdmobInterstitialAdUnitID;
    std::string AdmobRewardedVideoAdUnitID;
    std::string AdmobNativeAdUnitID;
    std::string UnityadsAppID;
    std::string ApplovinID;
    std::string FacebookBannerId;
    std::string FacebookInterstitialUnitId;
    std::string FacebookRewardedUnitId;
    std::string FacebookNativeId;
    std::string StartappApplicationId;
    std::string KidozPubId;
    std::string KidozSecToken;
    std::string VungleID;
    std::string VunglePlacementId;
    std::string VungleRewardedId;
};

// The identifier list that travels between the configuration reader, the controller and the
// preference store: 20 entries by position, each possibly absent.
using AdIdentifierList = std::vector<std::optional<std::string>>;
constexpr int kAdIdentifierCount = 20;

// The field of AdNetworkIDs that list position `position` fills, or null for the positions that
// are only stored (9, 10, 17 to 19).
std::string AdNetworkIDs::*IdentifierField(int position);
// "ID_" + position in decimal.
std::string IdentifierKey(int position);

}  // namespace game
