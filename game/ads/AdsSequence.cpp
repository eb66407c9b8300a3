/*
 * Chooses which ad network serves a request, from a list of networks per slot, and owns the
 * adapters that show the ads. Awake settles the single instance and makes empty slots,
 * configuration calls fill lists and identifiers, and Start makes the adapters. The networks start
 * once identifiers and adapters are both there, whichever comes first. Interstitial requests
 * rotate through a slot's list from call to call; rewarded requests go from the top each time,
 * unless a rewardedShow hook takes them. Both end at the first network that reports a shown ad.
 */
#include "game/ads/AdsSequence.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/TypeInfo.h"
#include "game/ads/AdTriggers.h"
#include "game/ads/AdmobAdapters.h"
#include "game/ads/ApplovinInit.h"
#include "game/ads/FacebookAdapters.h"
#include "game/ads/PlaceholderAdapters.h"
#include "game/ads/UnityInit.h"

namespace game {
namespace {

// sceneNumb and Sub_scene are indexed by slot number as well, so they need room for at least this
// many entries.
constexpr int kSlots = 5;

template <class E, class FromName>
std::vector<E> FromNames(const std::vector<std::string>& names, FromName fromName) {
    std::vector<E> list;
    list.reserve(names.size());
    // One entry per name, in order: a name that matches nothing still takes its place, as value 0
    // of the enumeration.
    for (const std::string& n : names) list.push_back(fromName(n));
    return list;
}

}  // namespace

// Constructor and destructor are defined where the adapter headers are included, because a
// unique_ptr needs the complete type to destroy its object.
AdsSequence::AdsSequence() = default;
AdsSequence::~AdsSequence() = default;

// A copy (a template made into a scene object) takes the editor's fields; slots and adapters
// are made by the copy's own creation and first frame.
AdsSequence::AdsSequence(const AdsSequence& o) : tf::Behaviour(o) {
    *this = o;
}

AdsSequence& AdsSequence::operator=(const AdsSequence& o) {
    if (this == &o) return *this;
    tf::Behaviour::operator=(o);
    // The slots and adapters sit in unique_ptrs and cannot be copied, and the configured flag and
    // rotation state stay the target's own.
    Test_Ads = o.Test_Ads;
    AdIdList = o.AdIdList;
    return *this;
}

void AdsSequence::Reflect(tf::TypeInfo& t) {
    t.Field("Test_Ads", &AdsSequence::Test_Ads);
    t.Method("ShowInterstitialAds", &AdsSequence::ShowInterstitialAds);
    t.Method("ShowRewardedAds", &AdsSequence::ShowRewardedAds);
    t.Method("LoadRewarded", &AdsSequence::LoadRewarded);
    t.Method("ShowBannerAds", &AdsSequence::ShowBannerAds);
    t.Method("DestroyBannerAds", &AdsSequence::DestroyBannerAds);
    t.Method("NativeDestroy", &AdsSequence::NativeDestroy);
    t.Method("onRewardedVideoAdCompleted", &AdsSequence::onRewardedVideoAdCompleted);
    t.Method("onRewardedVideoAdClosed", &AdsSequence::onRewardedVideoAdClosed);
}

// --- creation and first frame --------------------------------------------------------------------

void AdsSequence::Awake() {
    // The first controller to wake stays for the whole run; one that wakes later removes its own
    // game object and leaves instance alone.
    if (instance && instance.get() != this) {
        tf::Destroy(gameObject());
    } else {
        instance = this;
        tf::DontDestroyOnLoad(gameObject());
    }
    // Done here and not in Start, so that a configuration arriving before the first frame already
    // finds holders to fill.
    MakeSlots();
}

void AdsSequence::MakeSlots() {
    scenesArray.clear();
    scenesArray.resize(kSlots);
    for (AdScene& s : scenesArray) {
        // The configuration methods dereference these three holders without a test, so each slot
        // must have them. The lists inside stay absent until configured.
        s.interstialScene = std::make_unique<InterstitialAds>();
        s.rewardedScene = std::make_unique<RewardedAds>();
        s.nativeAdScene = std::make_unique<NativeAds>();
    }
    sceneNumb.fill(0);
    Sub_scene.fill(0);
}

void AdsSequence::Start() {
    if (instance.get() != this) return;  // a later copy, on its way out
    CreateAdapters();
    // -1 equals no slot number, so the first request of a slot begins at entry 0. With the 0 from
    // MakeSlots, slot 0 would pass for already asked and begin at entry 1.
    sceneNumb.fill(-1);
    Sub_scene.fill(-1);
    tf::Log::Info("Start");
    // Picks up identifiers that came before the first frame. It has to follow CreateAdapters, or
    // StartNetworks would only postpone itself again.
    if (m_networksPending) StartNetworks();
}

void AdsSequence::CreateAdapters() {
    // Plain objects owned here: they have no scene callbacks of their own.
    admobBanner = std::make_unique<AdmobBanner>();
    admob = std::make_unique<AdmobInit>();
    unity = std::make_unique<UnityInit>();
    applovin = std::make_unique<ApplovinInit>();
    fb = std::make_unique<FacebookInit>();
    fbRewarded = std::make_unique<FacebookReward>();
    admobrewarded = std::make_unique<AdmobrewardedInit>();
    CBinit = std::make_unique<ChartboostInit>();
    vungle_init = std::make_unique<Vungle_Ads>();
    vungle_reward = std::make_unique<VungleRewarded_Ads>();
}

// --- interstitials -------------------------------------------------------------------------------

void AdsSequence::ShowInterstitialAds(int S_no) {
    if (S_no < 0 || S_no >= int(scenesArray.size()) || !adaptersReady()) return;
    const auto& holder = scenesArray[size_t(S_no)].interstialScene;
    if (!holder || !holder->interstitialAndVideoDetails) return;
    // A local copy, so the loop's list stays intact if something called during a show configures
    // the slot anew.
    const std::vector<MyInterstitialAdsMediation> L = *holder->interstitialAndVideoDetails;
    const int n = int(L.size());
    // Allows one rotation step in this call; the step clears it, and from then on p simply counts
    // up.
    SneAssign = true;
    int p = 0;
    while (p < n) {
        // True when this slot has been asked before. On a slot's first request it becomes true on
        // the second pass, after entry 0 failed, where the step gives 0 + 1 = 1, the value p
        // already has.
        if (sceneNumb[size_t(S_no)] == S_no && SneAssign) {
            // Start after the network asked last; a shorter list configured since wraps too.
            int next = Sub_scene[size_t(S_no)] + 1;
            if (next >= n) next = 0;
            // With four networks and entry 1 asked last, this call starts at 2 and tries 2 and 3.
            // It ends with the list and does not come round to 0; the next call does, since 3 + 1
            // wraps.
            Sub_scene[size_t(S_no)] = next;
            p = next;
            SneAssign = false;
        }
        k = L[size_t(p)];
        // Recorded before the network is asked, so that the next call continues after this entry
        // whether or not it showed an ad.
        sceneNumb[size_t(S_no)] = S_no;
        Sub_scene[size_t(S_no)] = p;
        // False means nothing was shown, and the loop goes on to the next entry; the adapter may
        // have started a load meanwhile.
        if (AskInterstitial(k)) return;
        ++p;
    }
}

bool AdsSequence::AskInterstitial(MyInterstitialAdsMediation net) {
    using M = MyInterstitialAdsMediation;
    switch (net) {
        case M::FACEBOOKINTERSTITIAL:
            return fb->ShowInterstitial();
        case M::UNITYADS:
            return unity->Show();
        case M::ADMOBINTERSTITIAL:
            tf::Log::Info("3");
            return admob->ShowAdmob();
        case M::APPLOVININTERSTITIAL:
            return applovin->ShowInterstitial();
        case M::CHARTBOOST:
            // Never shows anything, so a Chartboost entry just passes the request on to the entry
            // after it.
            return false;
        case M::VUNGLEINTERSTITIAL:
            tf::Log::Info("5");
            return false;
        default:
            return admob->ShowAdmob();  // EMPTY and anything else ask AdMob
    }
}

// --- rewarded videos -----------------------------------------------------------------------------

void AdsSequence::ShowRewardedAds(int i) {
    (void)ShowRewarded(i);
}

bool AdsSequence::ShowRewarded(int i) {
    // An installed hook replaces the list walk entirely, but is only asked once a configuration
    // has arrived.
    if (rewardedShow) return configured && rewardedShow(i);
    return RequestRewarded(i);
}

bool AdsSequence::RequestRewarded(int i) {
    if (i < 0 || i >= int(scenesArray.size()) || !adaptersReady()) return false;
    const auto& holder = scenesArray[size_t(i)].rewardedScene;
    if (!holder || !holder->RewardedVideoDetails) return false;
    // Copied for the same reason as in ShowInterstitialAds: the shows below call out to adapters
    // while the list is being walked.
    const std::vector<MyRewardedVideoAdsMediation> list = *holder->RewardedVideoDetails;
    using R = MyRewardedVideoAdsMediation;
    // No position is remembered between calls, so the order of the list is a fixed priority: the
    // second network is asked only when the first shows nothing.
    for (R net : list) {
        bool shown = false;
        switch (net) {
            case R::FACEBOOKREWARDED:
                shown = fbRewarded->ShowReward();
                break;
            case R::ADMOBREWARDEDVIDEO:
                shown = admobrewarded->ShowAdmob();
                break;
            case R::UNITYADSREWARDEDVIDEO:
                shown = unity->ShowRewardedAd(UnityInit::kRewardedPlacement);
                break;
            // VUNGLEREWARDED and EMPTY end up here and count as not shown.
            default:
                break;
        }
        if (shown) return true;
    }
    return false;
}

void AdsSequence::LoadRewarded() {
    // Preloading follows the list of slot 3 alone, the same slot that
    // InspectorRewardAdsInit_Withoutnet fills.
    if (scenesArray.size() <= 3 || !adaptersReady()) return;
    const auto& holder = scenesArray[3].rewardedScene;
    if (!holder || !holder->RewardedVideoDetails) return;
    const std::vector<MyRewardedVideoAdsMediation> list = *holder->RewardedVideoDetails;
    using R = MyRewardedVideoAdsMediation;
    for (R net : list) {
        switch (net) {
            case R::FACEBOOKREWARDED:
                // Only "Failed" leads to a load. "called" means one is under way and "Loaded" that
                // a video waits, so the repeated calls of the reload timer do not pile up
                // requests.
                if (adAvailable::FbRewardLoaded == "Failed") fbRewarded->Loadreward();
                break;
            case R::ADMOBREWARDEDVIDEO:
                if (adAvailable::AdmobRewardLoaded == "Failed") admobrewarded->Loadreward();
                break;
            case R::UNITYADSREWARDEDVIDEO:
                if (adAvailable::UnityRewardLoaded == "Failed") unity->Loadreward();
                break;
            default:
                break;
        }
    }
}

void AdsSequence::onRewardedVideoAdCompleted() {
    if (!onRewardedVideoAdCompletedEvent.empty()) onRewardedVideoAdCompletedEvent.Raise();
}

void AdsSequence::onRewardedVideoAdClosed() {
    if (!onRewardedVideoAdClosedEvent.empty()) onRewardedVideoAdClosedEvent.Raise();
}

// --- banners and native ads ----------------------------------------------------------------------

void AdsSequence::ShowBannerAds(int i) {
    // Kind 0 is the fixed-size banner and 1 the full-width one; other values do nothing.
    if (!adaptersReady() || (i != 0 && i != 1)) return;
    // The stored value of list position 2, the AdMob banner unit. It is read from the preferences
    // and not from AdIdList, so an identifier saved in an earlier run serves as well.
    const std::string unit = tf::PlayerPrefs::GetString("ID_2", "");
    if (i == 0) {
        tf::Log::Info(unit);
        admobBanner->RequestBanner(unit);
    } else {
        admobBanner->RequestBannerLoding(unit);
    }
}

void AdsSequence::DestroyBannerAds() {
    // Can be called before the first frame, when there is no banner adapter yet.
    if (admobBanner) admobBanner->DestroyBanner();
}

void AdsSequence::NativeDestroy() {
    PromoPopUpHooks::Destroy();
    // Goes through the live instance, so the call reaches the controller that holds the banners
    // even when made on another copy.
    if (AdsSequence* live = instance.get()) live->DestroyBannerAds();
}

void AdsSequence::ShowNativeAds(int) {}

bool AdsSequence::IsRewardedVideoAvailable(int) {
    return false;
}

// --- configuration -------------------------------------------------------------------------------

void AdsSequence::InspectorInterstitialAdsInit(const std::vector<std::string>& adsName, int index) {
    // Also refuses every index while the slots have not been made yet.
    if (index < 0 || index >= int(scenesArray.size())) return;
    // The rotation position in Sub_scene is left as it is, so the next request goes on from there
    // in the new list.
    scenesArray[size_t(index)].interstialScene->interstitialAndVideoDetails =
        FromNames<MyInterstitialAdsMediation>(adsName, InterstitialFromName);
    configured = true;
}

void AdsSequence::InspectorRewardAdsInit(const std::vector<std::string>& adsName, int index) {
    if (index < 0 || index >= int(scenesArray.size())) return;
    scenesArray[size_t(index)].rewardedScene->RewardedVideoDetails =
        FromNames<MyRewardedVideoAdsMediation>(adsName, RewardedFromName);
    configured = true;
}

void AdsSequence::InspectorNativeAdsInit(const std::vector<std::string>& adsName, int index) {
    if (index < 0 || index >= int(scenesArray.size())) return;
    scenesArray[size_t(index)].nativeAdScene->NativeDetails =
        FromNames<MyNativeAdsMediation>(adsName, NativeFromName);
    configured = true;
}

void AdsSequence::AdsIdsInit(const AdIdentifierList& id) {
    // An absent entry leaves the field as it was, for instance with a value set in the editor; a
    // present but empty one clears it.
    for (int pos = 0; pos < int(id.size()); ++pos)
        if (auto field = IdentifierField(pos); field && id[size_t(pos)])
            AdIdList.*field = *id[size_t(pos)];
    // In the preferences an absent entry is stored as "", replacing any value saved before.
    // Positions without a field are stored too.
    for (int pos = 0; pos < int(id.size()); ++pos)
        tf::PlayerPrefs::SetString(IdentifierKey(pos), id[size_t(pos)].value_or(""));
    configured = true;
    StartNetworks();
}

void AdsSequence::InspectorInterstitialAdsInit_Withoutnet() {
    for (AdScene& s : scenesArray) {
        std::vector<MyInterstitialAdsMediation> list;
        for (int j = 0; j < 4; ++j) {
            // Draws from 0 to 4 with repeats possible, so VUNGLEINTERSTITIAL, value 5, is left
            // out: 1, 1, 3, 0 gives Unity twice, then AppLovin and Facebook.
            list.push_back(MyInterstitialAdsMediation(tf::Random::Range(0, 5)));
            tf::Log::Info(NameOf(list.back()));
        }
        s.interstialScene->interstitialAndVideoDetails = std::move(list);
    }
    configured = true;
}

void AdsSequence::InspectorRewardAdsInit_Withoutnet() {
    using R = MyRewardedVideoAdsMediation;
    if (scenesArray.size() <= 3) return;
    // The order is the priority in which RequestRewarded asks: Unity first, then AdMob, then
    // Facebook.
    scenesArray[3].rewardedScene->RewardedVideoDetails = std::vector<R>{
        R::UNITYADSREWARDEDVIDEO, R::ADMOBREWARDEDVIDEO, R::FACEBOOKREWARDED, R::VUNGLEREWARDED};
    configured = true;
}

void AdsSequence::InspectorNativeAdsInit_Withoutnet() {
    using N = MyNativeAdsMediation;
    if (scenesArray.size() <= 3) return;
    scenesArray[3].nativeAdScene->NativeDetails = std::vector<N>{N::FacebookNative, N::AdmobNative};
    configured = true;
}

void AdsSequence::AdsIdsInit_withoutNet() {
    for (int pos = 0; pos < kAdIdentifierCount; ++pos) {
        if ((pos > 8 && pos < 11) || pos > 16) continue;  // stored only, never read back
        // Overwrites the field even when nothing is stored under the key; it then becomes empty
        // and StartNetworks leaves that network out.
        if (auto field = IdentifierField(pos))
            AdIdList.*field = tf::PlayerPrefs::GetString(IdentifierKey(pos), "");
    }
    tf::Log::Info("AdmobInit");
    configured = true;
    StartNetworks();
}

void AdsSequence::StartNetworks() {
    // When the identifiers come before Start has made the adapters, only this flag is set and
    // Start calls here again.
    m_networksPending = !adaptersReady();  // the first frame starts them
    if (m_networksPending) return;
    const AdNetworkIDs& ids = AdIdList;
    // An empty identifier means the network is not configured. Its adapter exists but is never
    // initialised, and AdMob's then answer show requests with false.
    if (!ids.AdmobInterstitialAdUnitID.empty())
        admob->RequestInterstitial(ids.AdmobInterstitialAdUnitID);
    if (!ids.AdmobRewardedVideoAdUnitID.empty())
        admobrewarded->initialize(ids.AdmobRewardedVideoAdUnitID);
    if (!ids.UnityadsAppID.empty()) unity->initialize(ids.UnityadsAppID);
    if (!ids.ApplovinID.empty()) applovin->initialize(ids.ApplovinID);
    if (!ids.FacebookInterstitialUnitId.empty()) fb->Init_Fb(ids.FacebookInterstitialUnitId);
    // The AdMob banner has no start here, since ShowBannerAds creates it on demand.
    if (!ids.FacebookRewardedUnitId.empty()) fbRewarded->initialize(ids.FacebookRewardedUnitId);
}

}  // namespace game
