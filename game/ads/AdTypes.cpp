/*
 * Translates ad network values to and from their names, and positions of the identifier list to
 * record fields and preference keys. Both name directions share one table per enumeration, in
 * which an entry's index is its enum value. A listed name therefore survives a round trip, but
 * "EMPTY" does not: it is in no table and reads back as value 0.
 */
#include "game/ads/AdTypes.h"

#include <array>
#include <utility>

namespace game {
namespace {

constexpr std::array<const char*, 6> kInterstitialNames = {
    "FACEBOOKINTERSTITIAL", "UNITYADS",   "ADMOBINTERSTITIAL",
    "APPLOVININTERSTITIAL", "CHARTBOOST", "VUNGLEINTERSTITIAL"};
constexpr std::array<const char*, 4> kRewardedNames = {
    "UNITYADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO", "FACEBOOKREWARDED", "VUNGLEREWARDED"};
constexpr std::array<const char*, 2> kNativeNames = {"FacebookNative", "AdmobNative"};

template <size_t N>
const char* Name(const std::array<const char*, N>& names, int v) {
    // -1 is tested first because it has a name but no table index. With six interstitial names, 5
    // gives "VUNGLEINTERSTITIAL" and 6 gives "".
    if (v == -1) return "EMPTY";
    return v >= 0 && v < int(N) ? names[size_t(v)] : "";
}

template <size_t N>
int Match(const std::array<const char*, N>& names, const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return int(i);
    return 0;
}

}  // namespace

const char* NameOf(MyInterstitialAdsMediation v) {
    return Name(kInterstitialNames, int(v));
}
const char* NameOf(MyRewardedVideoAdsMediation v) {
    return Name(kRewardedNames, int(v));
}
const char* NameOf(MyNativeAdsMediation v) {
    return Name(kNativeNames, int(v));
}

MyInterstitialAdsMediation InterstitialFromName(const std::string& name) {
    return MyInterstitialAdsMediation(Match(kInterstitialNames, name));
}
MyRewardedVideoAdsMediation RewardedFromName(const std::string& name) {
    return MyRewardedVideoAdsMediation(Match(kRewardedNames, name));
}
MyNativeAdsMediation NativeFromName(const std::string& name) {
    return MyNativeAdsMediation(Match(kNativeNames, name));
}

std::string AdNetworkIDs::*IdentifierField(int position) {
    // Indexed by list position, so entries cannot be moved. The nulls hold the places of positions
    // without a field, which keeps ChartboostAppID at 11.
    static const std::array<std::string AdNetworkIDs::*, kAdIdentifierCount> fields = {
        &AdNetworkIDs::AdmobInterstitialAdUnitID,
        &AdNetworkIDs::AdmobRewardedVideoAdUnitID,
        &AdNetworkIDs::AdmobBannerAdUnitID,
        &AdNetworkIDs::AdmobNativeAdUnitID,
        &AdNetworkIDs::ApplovinID,
        &AdNetworkIDs::UnityadsAppID,
        &AdNetworkIDs::StartappApplicationId,
        &AdNetworkIDs::FacebookInterstitialUnitId,
        &AdNetworkIDs::FacebookRewardedUnitId,
        nullptr,  // the Facebook native id is only stored
        nullptr,  // the Facebook banner id is only stored
        &AdNetworkIDs::ChartboostAppID,
        &AdNetworkIDs::ChartboostAppSignature,
        &AdNetworkIDs::VungleID,
        &AdNetworkIDs::VunglePlacementId,
        &AdNetworkIDs::AdmobAppID,
        &AdNetworkIDs::VungleRewardedId,
        nullptr,
        nullptr,
        nullptr,
    };
    // Callers must test for null before applying the result to a record; 9 and 20 both give null.
    return position >= 0 && position < kAdIdentifierCount ? fields[size_t(position)] : nullptr;
}

std::string IdentifierKey(int position) {
    return "ID_" + std::to_string(position);
}

}  // namespace game
