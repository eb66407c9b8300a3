// The mediation controller: which network each request asks, configuration from names and from
// the built-in defaults, identifiers to and from the preference store, the networks' start-up.
#include <atomic>
#include <set>
#include <thread>

#include "engine/core/Random.h"
#include "game/ads/AdmobAdapters.h"
#include "game/ads/FacebookAdapters.h"
#include "tests/game/ads/AdsFixture.h"

namespace game::test {
namespace {

using I = MyInterstitialAdsMediation;
using R = MyRewardedVideoAdsMediation;

// Drives one controller through the fixture's ad sandbox and judges it by what was shown, logged,
// stored or created. A test configures lists and identifiers, lets frames run so that loads can
// finish, then requests ads and compares the networks shown. Two pieces of state carry from step
// to step: the slot's last asked position, which moves the next interstitial start, and the record
// of shown ads, which Shown() empties as it reads. The helpers here turn a run of requests into a
// list of names and read back a slot's configured list.
class Mediation : public AdsFixture {
protected:
    // Makes `requests` interstitial requests of slot 0, closing each ad shown; what each showed
    // ("-" for nothing).
    std::vector<std::string> Requests(int requests) {
        std::vector<std::string> out;
        // Drops what earlier steps showed, so that the first entry of the result belongs to the
        // first request.
        Shown();
        for (int r = 0; r < requests; ++r) {
            ads->ShowInterstitialAds(0);
            auto shown = Shown();
            EXPECT_LE(shown.size(), 1u) << "one request shows at most one ad";
            out.push_back(shown.empty() ? "-" : shown.front());
            CloseAd();
        }
        return out;
    }
    // Returns a copy of the slot's list. The slot must have been configured first, because the
    // list is dereferenced without a check.
    std::vector<I> Interstitials(int slot) const {
        return *ads->scenesArray[size_t(slot)].interstialScene->interstitialAndVideoDetails;
    }
};

// One row of the rotation table. `fill` names just the networks whose rate differs from the
// fixture's own, and the length of `expected` is also the number of requests made. `name` becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct RotationCase {
    const char* name;
    std::vector<std::string> list;
    std::vector<std::pair<std::string, double>> fill;
    std::vector<std::string> expected;
};

class Rotation : public Mediation, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(Rotation, EachRequestStartsAfterTheNetworkAskedLastAndFallsThroughWithoutWrapping) {
    const RotationCase& c = GetParam();
    // The rates are set before the controller exists, so that the first preload already meets
    // them.
    for (auto& [network, rate] : c.fill) Fill(network, rate);
    MakeAds();
    Configure(c.list);
    EXPECT_EQ(Requests(int(c.expected.size())), c.expected);
}

// The order matters: the expected sequences count on AdMob at position 0, Unity Ads at 1 and
// Audience Network at 2.
const std::vector<std::string> kABC = {"ADMOBINTERSTITIAL", "UNITYADS", "FACEBOOKINTERSTITIAL"};

// In AllReady the starts are positions 0, 1, 2, then 0 and 1 again, which takes five requests to
// see both the wrap and the step after it. In NothingReady each request runs off the end of the
// list, so both give "-".
INSTANTIATE_TEST_SUITE_P(
    Sequences, Rotation,
    ::testing::Values(
        RotationCase{
            "AllReady", kABC, {}, {"AdMob", "Unity Ads", "Audience Network", "AdMob", "Unity Ads"}},
        // Unity Ads has nothing at request 2: Audience Network shows, request 3 wraps to AdMob.
        RotationCase{
            "SecondNotReady", kABC, {{"Unity Ads", 0}}, {"AdMob", "Audience Network", "AdMob"}},
        // The last network is asked first at request 3 and has nothing: the request does not
        // wrap to the head, and request 4 starts at the head.
        RotationCase{
            "LastNotReady", kABC, {{"Audience Network", 0}}, {"AdMob", "Unity Ads", "-", "AdMob"}},
        RotationCase{"ChartboostAndVungleNeverShow",
                     {"CHARTBOOST", "VUNGLEINTERSTITIAL"},
                     {},
                     {"-", "-", "-"}},
        // AppLovin shows its one preloaded interstitial; its SDK is left to load the next.
        RotationCase{"AppLovinPreloadsOnce", {"APPLOVININTERSTITIAL"}, {}, {"AppLovin", "-"}},
        RotationCase{"NothingReady",
                     kABC,
                     {{"AdMob", 0}, {"Unity Ads", 0}, {"Audience Network", 0}},
                     {"-", "-"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mediation, VungleEntriesAreLoggedAndEmptyAsksAdmob) {
    MakeAds();
    Configure({"VUNGLEINTERSTITIAL", "CHARTBOOST"});
    ads->ShowInterstitialAds(0);
    // The request passes over the Vungle entry, logging 5 once, and goes on to Chartboost, which
    // shows nothing either.
    EXPECT_EQ(log.Count("5"), 1);
    EXPECT_TRUE(Shown().empty());
    // The value is put into the list directly, without going through the name matching. The
    // previous request ended at position 1, so the start wraps to the head of this one-entry list.
    ads->scenesArray[0].interstialScene->interstitialAndVideoDetails = std::vector<I>{I::EMPTY};
    ads->ShowInterstitialAds(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"AdMob"});
    EXPECT_EQ(log.Count("3"), 0) << "only an ADMOBINTERSTITIAL entry logs 3";
}

TEST_F(Mediation, AShorterListConfiguredLaterWrapsItsStartToTheHead) {
    MakeAds();
    Configure(kABC);
    EXPECT_EQ(Requests(3), (std::vector<std::string>{"AdMob", "Unity Ads", "Audience Network"}));
    // Replaces the list alone; the slot's last asked position survives the change, which is what
    // the next requests depend on.
    ads->InspectorInterstitialAdsInit({"UNITYADS", "ADMOBINTERSTITIAL"}, 0);
    // The slot asked position 2 last; the new list has 2 entries, so the next start is 0.
    EXPECT_EQ(Requests(2), (std::vector<std::string>{"Unity Ads", "AdMob"}));
}

// A name that does not match still takes up its place in the list, as the enumerator of value
// zero: Facebook for interstitials and native ads, Unity Ads for rewarded videos. A misspelt entry
// therefore asks another network instead of being dropped.
TEST_F(Mediation, NamesAreMatchedExactlyAndUnknownNamesBecomeValueZero) {
    MakeAds();
    ads->InspectorInterstitialAdsInit({"UNITYADS", "NOSUCHNETWORK"}, 1);
    EXPECT_EQ(Interstitials(1), (std::vector<I>{I::UNITYADS, I::FACEBOOKINTERSTITIAL}));
    // A configuration file's "UNITYADS, ADMOBINTERSTITIAL" splits at the comma only.
    ads->InspectorInterstitialAdsInit({"UNITYADS", " ADMOBINTERSTITIAL"}, 0);
    EXPECT_EQ(Interstitials(0), (std::vector<I>{I::UNITYADS, I::FACEBOOKINTERSTITIAL}));
    // Matching is case-sensitive, and an empty name counts as unknown, so three names still give
    // three entries.
    ads->InspectorInterstitialAdsInit({"admobinterstitial", "VUNGLEINTERSTITIAL", ""}, 2);
    EXPECT_EQ(Interstitials(2), (std::vector<I>{I::FACEBOOKINTERSTITIAL, I::VUNGLEINTERSTITIAL,
                                                I::FACEBOOKINTERSTITIAL}));
    // "EMPTY" is not a recognised rewarded name, and a trailing space is enough to spoil a match.
    ads->InspectorRewardAdsInit({"FACEBOOKREWARDED", "EMPTY", "VUNGLEREWARDED "}, 3);
    EXPECT_EQ(
        *ads->scenesArray[3].rewardedScene->RewardedVideoDetails,
        (std::vector<R>{R::FACEBOOKREWARDED, R::UNITYADSREWARDEDVIDEO, R::UNITYADSREWARDEDVIDEO}));
    ads->InspectorNativeAdsInit({"AdmobNative", "admobNative"}, 3);
    EXPECT_EQ(*ads->scenesArray[3].nativeAdScene->NativeDetails,
              (std::vector<MyNativeAdsMediation>{MyNativeAdsMediation::AdmobNative,
                                                 MyNativeAdsMediation::FacebookNative}));
}

TEST_F(Mediation, OnlySlotThreeHasRewardedVideosAndTheyAlwaysStartAtTheHead) {
    MakeAds();
    ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO", "UNITYADSREWARDEDVIDEO"}, 3);
    ads->AdsIdsInit(AllIds());
    Run(0.5f);
    Shown();
    // Slots without rewarded videos, the negative one included, must answer false and show
    // nothing.
    for (int slot : {0, 1, 2, 4, 5, -1}) EXPECT_FALSE(ads->ShowRewarded(slot)) << slot;
    EXPECT_TRUE(Shown().empty());
    // Two requests tell this apart from the interstitial rotation, which would give AdMob and then
    // Unity Ads.
    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(ads->ShowRewarded(3));
        EXPECT_EQ(Shown(), std::vector<std::string>{"AdMob"}) << "request " << r;
        CloseAd();
    }
    // AdMob without a video: the next network of the list.
    Fill("AdMob", 0);
    // Asks for a fresh load under the new rate, so that AdMob has no video by the time the list is
    // walked.
    ads->admobrewarded->Requestrewarded("admob-rewarded");
    Run(0.5f);
    EXPECT_TRUE(ads->ShowRewarded(3));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Unity Ads"});
}

TEST_F(Mediation, ReloadAsksOnlyTheNetworksWhoseStateIsFailed) {
    MakeAds();
    // With nothing to fill, both first loads end as "Failed", the state the reload looks for.
    Fill("AdMob", 0);
    Fill("Audience Network", 0);
    ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO", "FACEBOOKREWARDED", "VUNGLEREWARDED"}, 3);
    ads->AdsIdsInit(AllIds());
    Run(0.5f);
    ASSERT_EQ(adAvailable::AdmobRewardLoaded, "Failed");
    ASSERT_EQ(adAvailable::FbRewardLoaded, "Failed");
    // Counts the load events of a network's rewarded ads so far. Callers compare the count before
    // and after a call, since the start-up loads are in it too.
    auto loads = [&](const std::string& network) {
        int n = 0;
        for (auto& e : Sandbox().inspector())
            if (e.network == network && e.kind == "rewarded" && e.what.rfind("load ", 0) == 0) ++n;
        return n;
    };
    struct Case {
        const char* state;
        bool reloads;
    };
    // Each state is forced by hand on both networks. "called" and "Loaded" must not cause another
    // load; "Failed" must, and AdMob's state then turns to "called", which keeps the next
    // LoadRewarded from asking again.
    for (Case c : {Case{"called", false}, Case{"Loaded", false}, Case{"Failed", true}}) {
        adAvailable::AdmobRewardLoaded = c.state;
        adAvailable::FbRewardLoaded = c.state;
        const int admob = loads("AdMob"), fb = loads("Audience Network");
        ads->LoadRewarded();
        EXPECT_EQ(loads("AdMob") > admob, c.reloads) << c.state;
        EXPECT_EQ(loads("Audience Network") > fb, c.reloads) << c.state;
        EXPECT_EQ(adAvailable::AdmobRewardLoaded, c.reloads ? "called" : c.state);
    }
    // Vungle is in the list and reads "Failed", yet the LoadRewarded calls have not moved it to
    // "called" as they did AdMob.
    EXPECT_EQ(adAvailable::VungleRewardLoaded, "Failed");
}

TEST_F(Mediation, ASecondControllerRemovesItsOwnObjectAndTheFirstStays) {
    MakeAds();
    AdsSequence* first = ads;
    tf::GameObject* second = tf::GameObject::Create("AdsSequence");
    // The reference is what can be tested once the object is destroyed; the raw pointer must not
    // be used after the frames below.
    tf::Ref<tf::GameObject> secondRef(second);
    second->AddComponent<AdsSequence>();
    Step(2);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(AdsSequence::instance.get(), first);
    EXPECT_EQ(log.Count("Start"), 1);
}

TEST_F(Mediation, IdentifiersAreStoredUnderTheirPositionsAndReadBackAfterAFailedDownload) {
    MakeAds();
    AdIdentifierList id(kAdIdentifierCount);
    // Two positions are left unset to show that a missing identifier is stored as an empty string.
    // The "?" default below would appear if the key had not been written at all.
    for (int p = 0; p < kAdIdentifierCount; ++p)
        if (p != 3 && p != 12) id[size_t(p)] = "v" + std::to_string(p);
    ads->AdIdList.FacebookNativeId = "from the editor";
    ads->AdsIdsInit(id);
    for (int p = 0; p < kAdIdentifierCount; ++p)
        EXPECT_EQ(tf::PlayerPrefs::GetString("ID_" + std::to_string(p), "?"),
                  p == 3 || p == 12 ? "" : "v" + std::to_string(p))
            << p;
    const AdNetworkIDs& ids = ads->AdIdList;
    EXPECT_EQ(ids.AdmobInterstitialAdUnitID, "v0");
    EXPECT_EQ(ids.AdmobBannerAdUnitID, "v2");
    EXPECT_EQ(ids.AdmobNativeAdUnitID, "");
    EXPECT_EQ(ids.UnityadsAppID, "v5");
    EXPECT_EQ(ids.StartappApplicationId, "v6");
    EXPECT_EQ(ids.FacebookRewardedUnitId, "v8");
    EXPECT_EQ(ids.FacebookNativeId, "from the editor") << "position 9 is only stored";
    EXPECT_EQ(ids.FacebookBannerId, "");
    EXPECT_EQ(ids.ChartboostAppID, "v11");
    EXPECT_EQ(ids.VunglePlacementId, "v14");
    EXPECT_EQ(ids.AdmobAppID, "v15");
    EXPECT_EQ(ids.VungleRewardedId, "v16");

    // Read back by another controller after a failed download, positions 9, 10 and 17 to 19
    // left out.
    tf::PlayerPrefs::SetString("ID_9", "native");
    // Differs from the "v15" stored above, so reading "app" later proves that the value came from
    // the store.
    tf::PlayerPrefs::SetString("ID_15", "app");
    ads->gameObject()->SetActive(false);
    // The first controller has to be gone before the next is made, because a second one beside it
    // would remove itself.
    tf::Destroy(ads->gameObject());
    Step();
    MakeAds();
    ads->AdsIdsInit_withoutNet();
    EXPECT_EQ(ads->AdIdList.AdmobInterstitialAdUnitID, "v0");
    EXPECT_EQ(ads->AdIdList.AdmobAppID, "app");
    EXPECT_EQ(ads->AdIdList.VungleRewardedId, "v16");
    EXPECT_EQ(ads->AdIdList.FacebookNativeId, "");
}

TEST_F(Mediation, NetworksStartInOrderAndOnlyWithAnIdentifier) {
    MakeAds();
    // Lists the "create" events in the order they happened, as network and kind. It is read with
    // no frame run in between, so the networks must be created within AdsIdsInit itself.
    auto created = [&] {
        std::vector<std::string> out;
        for (auto& e : Sandbox().inspector())
            if (e.what.rfind("create ", 0) == 0) out.push_back(e.network + " " + e.kind);
        return out;
    };
    AdIdentifierList id = AllIds();
    id[5].reset();  // no Unity Ads game id
    // An empty identifier counts the same as an unset one. The check is per placement: Audience
    // Network loses its interstitial but still creates its rewarded video.
    id[7] = "";     // an empty Facebook interstitial placement
    ads->AdsIdsInit(id);
    EXPECT_EQ(created(),
              (std::vector<std::string>{"AdMob interstitial", "AdMob rewarded",
                                        "AppLovin interstitial", "Audience Network rewarded"}));
}

TEST_F(Mediation, AFailedFirstDownloadGivesDefaultListsButNoNetworkAndNoAd) {
    // A fixed seed makes the drawn interstitial lists the same on every run.
    tf::Random::InitState(11);
    MakeAds();
    ads->InspectorInterstitialAdsInit_Withoutnet();
    ads->InspectorRewardAdsInit_Withoutnet();
    ads->InspectorNativeAdsInit_Withoutnet();
    ads->AdsIdsInit_withoutNet();
    int logged = 0;
    for (int slot = 0; slot < 5; ++slot) {
        const auto list = Interstitials(slot);
        ASSERT_EQ(list.size(), 4u);
        for (I v : list) {
            EXPECT_GE(int(v), 0);
            EXPECT_LE(int(v), 4) << "Vungle is never drawn";
            // Adds 1 for an entry whose name occurs in the log at least once, so 5 slots of 4
            // entries reach 20 even when a network is drawn repeatedly. It does not count log
            // lines.
            logged += log.Count(NameOf(v)) > 0;
        }
    }
    EXPECT_EQ(logged, 20) << "each drawn network is logged by name";
    // The rewarded default is a fixed order, not a draw, and slot 3 gets it while slot 0 stays
    // without a list.
    EXPECT_EQ(*ads->scenesArray[3].rewardedScene->RewardedVideoDetails,
              (std::vector<R>{R::UNITYADSREWARDEDVIDEO, R::ADMOBREWARDEDVIDEO, R::FACEBOOKREWARDED,
                              R::VUNGLEREWARDED}));
    EXPECT_EQ(ads->scenesArray[3].nativeAdScene->NativeDetails->size(), 2u);
    EXPECT_FALSE(ads->scenesArray[0].rewardedScene->RewardedVideoDetails.has_value());
    // Gives any network that had wrongly started the time to load, so that the empty results below
    // mean something.
    Run(1);
    for (int slot = 0; slot < 5; ++slot) ads->ShowInterstitialAds(slot);
    EXPECT_FALSE(ads->ShowRewarded(3));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Sandbox().liveAds().empty()) << "no identifier, no network";
}

// What a configuration record without "onNative" leaves: lists, but no identifiers applied.
TEST_F(Mediation, ListsWithoutIdentifiersStartNoNetworkAndShowNothing) {
    MakeAds();
    ads->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 0);
    ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
    Run(1);
    ads->ShowInterstitialAds(0);
    EXPECT_FALSE(ads->ShowRewarded(3));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Sandbox().liveAds().empty()) << "no network was started";
}

// A record without the Facebook attributes: AdMob, Unity Ads and AppLovin start, and the four
// Facebook keys are stored empty.
TEST_F(Mediation, IdentifiersWithoutFacebookStartTheOtherNetworks) {
    MakeAds();
    // A stale value must be overwritten with an empty string, or a later start from the stored
    // identifiers would bring it back.
    tf::PlayerPrefs::SetString("ID_8", "left from an earlier download");
    AdIdentifierList id = AllIds();
    for (int p : {7, 8, 9, 10}) id[size_t(p)].reset();
    ads->AdsIdsInit(id);
    for (int p : {7, 8, 9, 10}) EXPECT_EQ(tf::PlayerPrefs::GetString(IdentifierKey(p), "?"), "");
    // A set, because one network can hold several live ads.
    std::set<std::string> started;
    for (auto& ad : Sandbox().liveAds()) started.insert(ad->network);
    EXPECT_EQ(started, (std::set<std::string>{"AdMob", "Unity Ads", "AppLovin"}));
}

// Four threads subscribe and unsubscribe while this one raises the event, and a subscriber present
// throughout must hear each raise exactly once.
TEST_F(Mediation, TheCompletionEventTakesSubscribersFromAnyThreadWhileItIsRaised) {
    MakeAds();
    std::atomic<int> heard{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                const tf::SubscriptionId id =
                    AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([] {});
                AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(id);
            }
        });
    const tf::SubscriptionId mine =
        AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([&] { ++heard; });
    for (int i = 0; i < 2000; ++i) ads->onRewardedVideoAdCompleted();
    stop = true;
    // The threads use locals by reference, so they are joined before the test ends. Each finishes
    // its subscribe and unsubscribe pair before it looks at `stop`, which is why the event can be
    // expected empty afterwards.
    for (auto& t : threads) t.join();
    AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(mine);
    // Raised once more after unsubscribing: the count must stay at 2000, not reach 2001.
    ads->onRewardedVideoAdCompleted();
    EXPECT_EQ(heard, 2000);
    EXPECT_TRUE(AdsSequence::onRewardedVideoAdCompletedEvent.empty());
}

TEST_F(Mediation, AnUnconfiguredControllerShowsNothing) {
    MakeAds();
    for (int slot = -1; slot < 6; ++slot) {
        ads->ShowInterstitialAds(slot);
        EXPECT_FALSE(ads->ShowRewarded(slot));
    }
    ads->LoadRewarded();
    EXPECT_TRUE(Shown().empty());
    // With no list there is nothing to ask, so the last asked position keeps its initial -1, one
    // before the head.
    EXPECT_EQ(ads->sceneNumb[0], -1);
}

TEST_F(Mediation, ConfiguredBeforeItsFirstFrameItStartsTheNetworksWithIt) {
    tf::GameObject* g = tf::GameObject::Create("AdsSequence");
    // Built by hand instead of with MakeAds, so that the list and identifiers arrive before any
    // frame has run. The frames of Run must then start AdMob and load its ad in time for the
    // request.
    ads = g->AddComponent<AdsSequence>();
    ads->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 0);
    ads->AdsIdsInit(AllIds());
    Run(0.5f);
    ads->ShowInterstitialAds(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"AdMob"});
}

}  // namespace
}  // namespace game::test
