// How the controller takes a configuration: network lists by slot from names, built-in lists
// when the download failed, and the identifier list to and from the preference store.
#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/ads/AdsSequence.h"

namespace game {
namespace {

// An entry's index is its enum value: FromNames casts the index to the enumeration and NameOf
// indexes with the value, so the order has to follow the enumerators.
constexpr std::array<const char*, 6> kInterstitialNames = {
    "FACEBOOKINTERSTITIAL", "UNITYADS",   "ADMOBINTERSTITIAL",
    "APPLOVININTERSTITIAL", "CHARTBOOST", "VUNGLEINTERSTITIAL"};
constexpr std::array<const char*, 4> kRewardedNames = {
    "UNITYADSREWARDEDVIDEO", "ADMOBREWARDEDVIDEO", "FACEBOOKREWARDED", "VUNGLEREWARDED"};
constexpr std::array<const char*, 2> kNativeNames = {"FacebookNative", "AdmobNative"};

// Exact, case-sensitive match against the names of the values 0..N-1; no match gives 0.
template <typename E, size_t N>
std::vector<E> FromNames(const std::vector<std::string>& names,
                         const std::array<const char*, N>& table) {
    // Starting from E(0) gives unmatched names their fallback and keeps positions intact:
    // {"UNITYADS", "unityads"} becomes UNITYADS, then FACEBOOKINTERSTITIAL.
    std::vector<E> out(names.size(), E(0));
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t v = 0; v < N; ++v)
            if (names[i] == table[v]) out[i] = E(v);
    return out;
}

template <typename E, size_t N>
const char* NameOf(E v, const std::array<const char*, N>& table) {
    // "EMPTY" stands for -1 and also for values past the table: with the two native names, 1 gives
    // "AdmobNative" and 2 gives "EMPTY".
    const int i = int(v);
    return i >= 0 && i < int(N) ? table[size_t(i)] : "EMPTY";
}

bool ValidSlot(int index) {
    // Guards the array access in the slot setters; a configuration for a slot outside the range is
    // dropped without a message.
    return index >= 0 && index < AdsSequence::kSlots;
}

// Where each position of the identifier list goes; positions without a field are stored only.
std::string AdNetworkIDs::*FieldAt(int position) {
    // Positions 9, 10 and those from 17 up reach the default and give null, so a caller must
    // either test the result or pass only the positions listed here.
    switch (position) {
        case 0:
            return &AdNetworkIDs::AdmobInterstitialAdUnitID;
        case 1:
            return &AdNetworkIDs::AdmobRewardedVideoAdUnitID;
        case 2:
            return &AdNetworkIDs::AdmobBannerAdUnitID;
        case 3:
            return &AdNetworkIDs::AdmobNativeAdUnitID;
        case 4:
            return &AdNetworkIDs::ApplovinID;
        case 5:
            return &AdNetworkIDs::UnityadsAppID;
        case 6:
            return &AdNetworkIDs::StartappApplicationId;
        case 7:
            return &AdNetworkIDs::FacebookInterstitialUnitId;
        case 8:
            return &AdNetworkIDs::FacebookRewardedUnitId;
        case 11:
            return &AdNetworkIDs::ChartboostAppID;
        case 12:
            return &AdNetworkIDs::ChartboostAppSignature;
        case 13:
            return &AdNetworkIDs::VungleID;
        case 14:
            return &AdNetworkIDs::VunglePlacementId;
        case 15:
            return &AdNetworkIDs::AdmobAppID;
        case 16:
            return &AdNetworkIDs::VungleRewardedId;
        default:
            return nullptr;
    }
}

std::string IdKey(int position) {
    // Saving and restoring both build their keys here, position 2 being "ID_2"; a different form
    // on one side would lose the identifiers between runs.
    return "ID_" + std::to_string(position);
}

}  // namespace

const char* MediationName(MyInterstitialAdsMediation v) {
    return NameOf(v, kInterstitialNames);
}
const char* MediationName(MyRewardedVideoAdsMediation v) {
    return NameOf(v, kRewardedNames);
}
const char* MediationName(MyNativeAdsMediation v) {
    return NameOf(v, kNativeNames);
}

void AdsSequence::InspectorInterstitialAdsInit(const std::vector<std::string>& adsName, int index) {
    if (!ValidSlot(index)) return;
    // Replaces the slot's whole list. An empty adsName leaves a list that is present but has no
    // entries, unlike a slot that was never configured.
    scenesArray[size_t(index)].interstialScene.interstitialAndVideoDetails =
        FromNames<MyInterstitialAdsMediation>(adsName, kInterstitialNames);
}

void AdsSequence::InspectorRewardAdsInit(const std::vector<std::string>& adsName, int index) {
    if (!ValidSlot(index)) return;
    // An unknown name becomes UNITYADSREWARDEDVIDEO here, value 0 of this table.
    scenesArray[size_t(index)].rewardedScene.RewardedVideoDetails =
        FromNames<MyRewardedVideoAdsMediation>(adsName, kRewardedNames);
}

void AdsSequence::InspectorNativeAdsInit(const std::vector<std::string>& adsName, int index) {
    if (!ValidSlot(index)) return;
    scenesArray[size_t(index)].nativeAdScene.NativeDetails =
        FromNames<MyNativeAdsMediation>(adsName, kNativeNames);
}

void AdsSequence::AdsIdsInit(const std::vector<std::string>& id) {
    for (int p = 0; p < kIdCount; ++p) {
        // Positions past the end of a short list count as empty: with three entries, positions 0
        // to 2 get their values and the fields of later positions are cleared.
        const std::string value = p < int(id.size()) ? id[size_t(p)] : std::string();
        if (auto field = FieldAt(p); field && p != 9 && p != 10) AdIdList.*field = value;
    }
    // Positions without a field are saved too. The saved values are what AdsIdsInit_withoutNet
    // falls back on when a later download fails.
    for (int p = 0; p < kIdCount; ++p)
        tf::PlayerPrefs::SetString(IdKey(p), p < int(id.size()) ? id[size_t(p)] : std::string());
    StartNetworks();
}

void AdsSequence::InspectorInterstitialAdsInit_Withoutnet() {
    // Without the file every slot gets four networks drawn at random, Vungle never among them.
    for (AdScene& slot : scenesArray) {
        // The four draws are independent, so a network can stand in one list twice: 2, 0, 2, 4
        // gives AdMob, Facebook, AdMob, Chartboost.
        std::vector<MyInterstitialAdsMediation> list(4);
        for (auto& entry : list) {
            // The upper bound is exclusive: draws run from 0 to 4, and 5, VUNGLEINTERSTITIAL,
            // cannot come up.
            entry = MyInterstitialAdsMediation(tf::Random::Range(0, 5));
            tf::Log::Info(MediationName(entry));
        }
        slot.interstialScene.interstitialAndVideoDetails = std::move(list);
    }
}

void AdsSequence::InspectorRewardAdsInit_Withoutnet() {
    // Only slot 3 is filled; the other slots keep whatever rewarded list they have.
    scenesArray[3].rewardedScene.RewardedVideoDetails = std::vector{
        MyRewardedVideoAdsMediation::UNITYADSREWARDEDVIDEO,
        MyRewardedVideoAdsMediation::ADMOBREWARDEDVIDEO,
        MyRewardedVideoAdsMediation::FACEBOOKREWARDED, MyRewardedVideoAdsMediation::VUNGLEREWARDED};
}

void AdsSequence::InspectorNativeAdsInit_Withoutnet() {
    scenesArray[3].nativeAdScene.NativeDetails =
        std::vector{MyNativeAdsMediation::FacebookNative, MyNativeAdsMediation::AdmobNative};
}

void AdsSequence::AdsIdsInit_withoutNet() {
    // FieldAt's result is used here without a null test, so this list may hold only positions that
    // have a field. Adding 9 would apply a null member pointer.
    for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16})
        AdIdList.*FieldAt(p) = tf::PlayerPrefs::GetString(IdKey(p));
    tf::Log::Info("AdmobInit");
    StartNetworks();
}

void AdsSequence::StartNetworks() {
    // The adapters start from AdIdList, each only with its identifier set; until they are
    // installed the controller only records that it holds a configuration.
    configured = true;
}

}  // namespace game
