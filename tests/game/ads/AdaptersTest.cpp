// The network adapters over the sandbox SDKs: their log lines, reload moments, load states, test
// identifiers, the requests they send, and how the SDKs' events reach them.
#include <thread>

#include "engine/ui/RectTransform.h"
#include "game/ads/AdmobAdapters.h"
#include "game/ads/ApplovinInit.h"
#include "game/ads/FacebookAdapters.h"
#include "game/ads/PlaceholderAdapters.h"
#include "game/ads/UnityInit.h"
#include "tests/game/ads/AdsFixture.h"

namespace game::test {
namespace {

// Drives the ad adapters over sandbox SDKs in a world stepped by hand, so loads, shows and closes
// fall at known game times. A test creates the controller with MakeAds, asks an adapter for an ad
// and runs past the 0.1 s an answer takes, then checks the log, the static load states in
// adAvailable and the counters kept here. Fill with 0 makes a network's later loads fail with "No
// fill". The counters hang on static events, so SetUp subscribes and TearDown must unsubscribe.
class Adapters : public AdsFixture {
protected:
    // Counts load requests, not their results: a load that later fails counts too. The space in
    // "load " keeps out entries that merely begin with those letters, such as "loaded".
    int Loads(const std::string& network, const std::string& kind) {
        int n = 0;
        for (auto& e : Sandbox().inspector())
            if (e.network == network && e.kind == kind && e.what.rfind("load ", 0) == 0) ++n;
        return n;
    }
    int Rewards() const { return m_rewards; }
    int Closes() const { return m_closes; }
    void SetUp() override {
        // The callbacks hold this fixture's address while the events are static, so a subscription
        // left behind would call into a destroyed object.
        m_rewardSub =
            AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([this] { ++m_rewards; });
        m_closeSub = AdsSequence::onRewardedVideoAdClosedEvent.Subscribe([this] { ++m_closes; });
    }
    void TearDown() override {
        AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(m_rewardSub);
        AdsSequence::onRewardedVideoAdClosedEvent.Unsubscribe(m_closeSub);
    }

private:
    int m_rewards = 0, m_closes = 0;
    tf::SubscriptionId m_rewardSub = 0, m_closeSub = 0;
};

TEST_F(Adapters, AdmobInterstitialLogsItsEventsAndReloadsWhenClosedOrWhenAShowFindsNothing) {
    MakeAds();
    AdmobInit& admob = *ads->admob;
    EXPECT_FALSE(admob.ShowAdmob()) << "never initialised: nothing ready";
    EXPECT_EQ(Loads("AdMob", "interstitial"), 0) << "and nothing loads";
    admob.RequestInterstitial("unit-a");
    // 0.3 s is well past the 0.1 s answer time, so the result has been delivered by now.
    Run(0.3f);
    EXPECT_EQ(log.Count("HandleInterstitialLoaded event received"), 1);
    ASSERT_TRUE(admob.ShowAdmob());
    // A show's events go through the queue and arrive on a later frame, never inside ShowAdmob, so
    // frames must pass before the log is checked.
    Step(2);
    EXPECT_EQ(log.Count("HandleInterstitialOpened event received"), 1);
    ASSERT_TRUE(OnScreen());
    tf::Transform* more = OnScreen()->view()->transform()->Find("Card/LearnMore");
    ASSERT_NE(more, nullptr);
    // Pressing the ad's own button plays the user's click, which the SDK reports as leaving the
    // application.
    more->gameObject()->GetComponent<tf::Button>()->Press();
    Step(2);
    EXPECT_EQ(log.Count("HandleInterstitialLeftApplication event received"), 1);
    CloseAd(0.3f);
    EXPECT_EQ(log.Count("HandleInterstitialClosed event received"), 1);
    // The test asked for one load; the second answer can only come from the reload at the close.
    EXPECT_EQ(log.Count("HandleInterstitialLoaded event received"), 2) << "reloaded on close";

    Fill("AdMob", 0);
    // The new request replaces the ad reloaded at the close, so its failure leaves nothing to
    // show.
    admob.RequestInterstitial("unit-a");
    Run(0.3f);
    EXPECT_EQ(log.Count("HandleInterstitialFailedToLoad event received with message: No fill"), 1);
    // Taken right before the show, so the one extra load belongs to the failed show alone.
    const int before = Loads("AdMob", "interstitial");
    EXPECT_FALSE(admob.ShowAdmob());
    EXPECT_EQ(Loads("AdMob", "interstitial"), before + 1) << "a failed show starts the next load";
    Run(0.3f);
    EXPECT_EQ(log.CountContaining("HandleInterstitialFailedToLoad"), 2);
    // Two more seconds would reveal a retry after a failure as a third message; the two seen are
    // from the explicit request and from the failed show.
    Run(2);
    EXPECT_EQ(log.CountContaining("HandleInterstitialFailedToLoad"), 2) << "no retry of its own";
}

TEST_F(Adapters, TestAdsUseTheTestUnitsExceptTheFirstRewardedLoadAndTheLoadingBanner) {
    MakeAds(/*testAds=*/true);
    ads->admob->RequestInterstitial("configured-interstitial");
    EXPECT_EQ(ads->admob->interstitial->unitId, "test-interstitial");
    EXPECT_TRUE(log.Has("Admob interstial Test_Ads"));
    ads->admobrewarded->initialize("configured-rewarded");
    // Test mode does not touch the unit passed to initialize; the test unit appears with the next
    // Loadreward.
    EXPECT_EQ(ads->admobrewarded->rewarded->unitId, "configured-rewarded");
    ads->admobrewarded->Loadreward();
    EXPECT_EQ(ads->admobrewarded->rewarded->unitId, "test-rewarded");
    EXPECT_TRUE(log.Has("Admob Rewarded Test_Ads"));
    ads->admobBanner->RequestBanner("configured-banner");
    EXPECT_EQ(ads->admobBanner->bannerView->unitId, "test-banner");
    EXPECT_TRUE(log.Has("Admob banner Test_Ads"));
    ads->admobBanner->RequestBannerLoding("configured-banner");
    // The loading banner has its own field and keeps the configured unit even in test mode, unlike
    // bannerView above.
    EXPECT_EQ(ads->admobBanner->bannerViewloading->unitId, "configured-banner");
    ads->fb->Init_Fb("configured-fb");
    EXPECT_EQ(ads->fb->Unit_id, "fb-test-interstitial");
    ads->fbRewarded->initialize("configured-fb-rewarded");
    EXPECT_EQ(ads->fbRewarded->Unit_id, "fb-test-rewarded");
    ads->unity->initialize("game");
    EXPECT_TRUE(log.Has("Unity Test_Ads"));
    EXPECT_TRUE(ads->unity->testMode());
    // Test mode answers for nobody's consent: without "Policy" = 2 requests stay
    // non-personalised.
    for (auto& ad : Sandbox().liveAds()) {
        // Banners are passed over; the interstitial and rewarded ads created above must carry both
        // flags.
        if (ad->kind == tf::AdKind::Banner) continue;
        EXPECT_TRUE(ad->lastRequest().nonPersonalized) << ad->network << " " << ad->unitId;
        EXPECT_TRUE(ad->lastRequest().testMode) << ad->network;
    }
}

TEST_F(Adapters, RequestsArePersonalisedOnlyWithConsentAndCarryTheChildDirectedSetting) {
    MakeAds();
    struct Case {
        int policy;
        bool childDirected;
    };
    // Policies 0 and 1 both give non-personalised requests; 2 alone allows personalised ones. The
    // last case differs from the third just in the child-directed flag, which shows that this flag
    // is passed on without changing nonPersonalized.
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{2, true}}) {
        tf::PlayerPrefs::SetInt("Policy", c.policy);
        // Changes a copy of the current settings, so the values set up by the fixture stay as they
        // are.
        tf::Settings s = tf::Settings::Current();
        s.ads.childDirected = c.childDirected;
        tf::Settings::SetCurrent(s);
        const tf::AdRequestInfo r = ads->admob->CreateAdRequest();
        EXPECT_EQ(r.nonPersonalized, c.policy != 2) << c.policy;
        EXPECT_EQ(r.childDirected, c.childDirected);
        // The colour is the single extra and is sent whatever the consent.
        ASSERT_EQ(r.extras.size(), 1u);
        EXPECT_EQ(r.extras[0], (std::pair<std::string, std::string>{"color_bg", "9B30FF"}));
        // Initialised again in each round, because the preloaded ad carries the consent that held
        // when its request was made.
        ads->applovin->initialize("key");
        EXPECT_EQ(ads->applovin->preloaded->lastRequest().nonPersonalized, c.policy != 2);
    }
}

TEST_F(Adapters, AdmobRewardedStatesReloadOnOpeningAndTheRewardNeedsTheWholeCountdown) {
    MakeAds();
    AdmobrewardedInit& rv = *ads->admobrewarded;
    rv.Loadreward();
    // The state is a static text shared with the rest of the ads code. A load without a unit must
    // not move it to "called", or it would wait for an answer that never comes.
    EXPECT_EQ(adAvailable::AdmobRewardLoaded, "Failed") << "never initialised: state unchanged";
    rv.initialize("rewarded-unit");
    Run(0.3f);
    EXPECT_EQ(adAvailable::AdmobRewardLoaded, "Loaded");
    EXPECT_TRUE(log.Has("HandlerewardedLoaded event received"));
    // Read after the first load was answered, so the increase checked below comes from the
    // opening.
    const int loads = Loads("AdMob", "rewarded");
    ASSERT_TRUE(rv.ShowAdmob());
    Step(2);
    EXPECT_TRUE(log.Has("HandlerewardedOpened event received"));
    EXPECT_EQ(Loads("AdMob", "rewarded"), loads + 1) << "the next video loads at the opening";
    // Skipped half-way: closed, no reward.
    Run(0.5f);
    // About half a second in, the countdown is still running, so closing now counts as a skip: the
    // close event fires and the reward does not.
    EXPECT_GT(OnScreen()->countdownLeft(), 0);
    CloseAd(0.3f);
    EXPECT_EQ(Rewards(), 0);
    EXPECT_EQ(Closes(), 1);
    EXPECT_TRUE(log.Has("HandlerewardedClosed event received"));
    // Watched to the end: the reward, then the close.
    ASSERT_TRUE(rv.ShowAdmob());
    // This video is the one loaded when the first opened. 1.2 s outlasts the countdown, so the
    // reward arrives while the ad is still on screen, before the close.
    Run(1.2f);
    EXPECT_EQ(Rewards(), 1);
    EXPECT_TRUE(OnScreen()->rewardEarned());
    CloseAd(0.3f);
    // Closing must not pay the reward a second time.
    EXPECT_EQ(Rewards(), 1);
    EXPECT_EQ(Closes(), 2);

    Fill("AdMob", 0);
    rv.Loadreward();
    // "called" is set inside the call itself, before an answer can arrive; the state becomes
    // "Failed" once the network has replied.
    EXPECT_EQ(adAvailable::AdmobRewardLoaded, "called");
    rv.Requestrewarded("rewarded-unit");
    Run(0.3f);
    EXPECT_EQ(adAvailable::AdmobRewardLoaded, "Failed");
    EXPECT_TRUE(log.Has("HandlerewardedFailedToLoad event received with message: No fill"));
}

TEST_F(Adapters, AudienceNetworkInterstitialNeverReportsAShowWithNothingLoaded) {
    MakeAds();
    FacebookInit& fb = *ads->fb;
    EXPECT_FALSE(fb.ShowInterstitial()) << "never initialised";
    fb.Init_Fb("placement");
    EXPECT_FALSE(fb.ShowInterstitial()) << "still loading (and a new object is asked for)";
    Run(0.3f);
    ASSERT_TRUE(fb.isLoaded);
    ASSERT_TRUE(fb.ShowInterstitial());
    EXPECT_TRUE(log.Has("2"));
    // The impression makes and loads a new object for the next show; it has no fill.
    Fill("Audience Network", 0);
    // From here the adapter's fields describe the new object, while the old one is still on
    // screen; isLoaded therefore says nothing about the visible ad.
    Step(2);
    EXPECT_TRUE(log.Has("show"));
    EXPECT_FALSE(fb.isLoaded) << "the new object has nothing loaded";
    EXPECT_TRUE(OnScreen()) << "the shown ad stays until the user closes it";
    CloseAd(0.3f);
    // The result is dropped on purpose: reading the list clears the earlier shows, so the empty
    // list below proves that the refused show put nothing up.
    Shown();
    EXPECT_FALSE(fb.ShowInterstitial());
    EXPECT_TRUE(Shown().empty());
    Run(0.3f);
    EXPECT_TRUE(log.Has("No fill")) << "the failure's text is logged";
}

TEST_F(Adapters, AudienceNetworkRewardedFailedLoadIsFailedAgainAndOldObjectsStillReward) {
    MakeAds();
    FacebookReward& fr = *ads->fbRewarded;
    fr.initialize("placement");
    Run(0.3f);
    EXPECT_EQ(adAvailable::FbRewardLoaded, "Loaded");
    // The show starts a chain: its impression makes the adapter load a new object while the old
    // video plays on.
    ASSERT_TRUE(fr.ShowReward());
    // The impression re-initialises (the shown video is not disposed); the new load fails.
    Fill("Audience Network", 0);
    Run(0.3f);
    EXPECT_FALSE(fr.isLoaded);
    EXPECT_EQ(adAvailable::FbRewardLoaded, "Failed");
    // Together with the 0.3 s above this passes the end of the countdown. The replaced object must
    // still have its listener, or its reward would be lost.
    Run(1);
    EXPECT_EQ(Rewards(), 1) << "the video on screen completes";
    CloseAd(0.1f);
    EXPECT_EQ(Closes(), 1);
    // Closing the old video does not bring back a loaded state: the new object failed, so there is
    // nothing to show.
    EXPECT_FALSE(fr.ShowReward());
    fr.Loadreward();
    EXPECT_EQ(adAvailable::FbRewardLoaded, "called");
}

TEST_F(Adapters, UnityReadinessUsesTheDefaultPlacementUntilARewardedShow) {
    MakeAds();
    UnityInit& unity = *ads->unity;
    unity.Loadreward();
    EXPECT_EQ(adAvailable::UnityRewardLoaded, "Failed") << "not initialised";
    unity.initialize("game");
    Run(0.3f);
    ASSERT_TRUE(unity.Show());  // the default placement is now on screen, not ready
    // Zone is still empty, so the question goes to the default placement; "Failed" here tells
    // nothing about the rewarded one.
    unity.Loadreward();
    EXPECT_EQ(adAvailable::UnityRewardLoaded, "Failed") << "Zone empty: the default placement";
    CloseAd(0.3f);
    ASSERT_TRUE(unity.ShowRewardedAd("rewardedVideo"));
    // Zone keeps this value after the ad closes, so the later Loadreward calls ask about
    // "rewardedVideo" instead of the default placement.
    EXPECT_EQ(unity.Zone, "rewardedVideo");
    unity.Loadreward();
    EXPECT_EQ(adAvailable::UnityRewardLoaded, "Failed") << "the rewarded placement is showing";
    // Long enough for the whole countdown, which makes the show result finished instead of
    // skipped.
    Run(1.2f);
    CloseAd(0.3f);
    EXPECT_EQ(Rewards(), 1) << "the show result was finished";
    unity.Loadreward();
    EXPECT_EQ(adAvailable::UnityRewardLoaded, "Loaded") << "the SDK loaded the next by itself";
    // A skipped show gives nothing.
    ASSERT_TRUE(unity.ShowRewardedAd("rewardedVideo"));
    // Closed long before the countdown ends, so the reward count stays where it was.
    CloseAd(0.1f);
    EXPECT_EQ(Rewards(), 1);
}

TEST_F(Adapters, ANewBannerRequestReplacesTheBannerInItsFieldAndDestroyForgetsBoth) {
    MakeAds();
    AdmobBanner& b = *ads->admobBanner;
    // Counts the banner views in the scene by name prefix. Objects already marked for destruction
    // are left out, because they stay among the roots until the end of the frame.
    auto banners = [&] {
        int n = 0;
        for (tf::GameObject* g : world.RootObjects())
            if (g->name.rfind("TestBanner", 0) == 0 && !g->beingDestroyed()) ++n;
        return n;
    };
    b.RequestBanner("banner-unit");
    // The second request hits an occupied field; a count of 1 shows that the first view was
    // destroyed and not left underneath.
    b.RequestBanner("banner-unit");
    Run(0.3f);
    EXPECT_EQ(banners(), 1);
    EXPECT_EQ(b.adSize.width, 250);
    EXPECT_EQ(b.adSize.height, 50);
    // 250 x 50 dp at (30, 250) from the top-left; the canvas is 1080 units high, 360 dp.
    tf::Transform* t = b.bannerView->view()->transform()->Find("Banner");
    ASSERT_NE(t, nullptr);
    // 1080 units for 360 dp make 3 units per dp: the corner (30, 250) becomes (90, 750) and the
    // size 250 x 50 becomes 750 x 150.
    const tf::Rect r = t->gameObject()->GetComponent<tf::RectTransform>()->screenRect();
    EXPECT_NEAR(r.x, 90, 0.5);
    EXPECT_NEAR(r.y, 750, 0.5);
    EXPECT_NEAR(r.width, 750, 0.5);
    EXPECT_NEAR(r.height, 150, 0.5);
    // Goes to the other field, so the first banner stays and the count rises to 2.
    b.RequestBannerLoding("banner-unit");
    Run(0.3f);
    EXPECT_EQ(banners(), 2);
    const tf::Rect top = b.bannerViewloading->view()
                             ->transform()
                             ->Find("Banner")
                             ->gameObject()
                             ->GetComponent<tf::RectTransform>()
                             ->screenRect();
    EXPECT_NEAR(top.y, 0, 0.5);
    EXPECT_NEAR(top.width, 1920, 0.5) << "full width along the top";
    b.DestroyBanner();
    // Destruction completes at the end of a frame, so one must pass before the scene is counted.
    Step();
    EXPECT_EQ(banners(), 0);
    EXPECT_FALSE(b.bannerView);
    EXPECT_FALSE(b.bannerViewloading);
    // Both fields are empty by now, so this call must cope with having nothing to destroy; the log
    // count below covers both calls.
    b.DestroyBanner();
    EXPECT_EQ(log.Count("destroyed"), 2);
}

TEST_F(Adapters, SdkEventsReachTheAdaptersOnTheMainThreadAtTheNextFrame) {
    MakeAds();
    // Taken straight from the sandbox with no adapter in between, so the listener sees exactly
    // what the SDK delivers.
    auto ad = Sandbox().Create("AdMob", tf::AdKind::Interstitial, "unit");
    std::vector<std::thread::id> threads;
    std::vector<long> frames;
    ad->listener = [&](const tf::AdEvent&) {
        threads.push_back(std::this_thread::get_id());
        frames.push_back(world.frameCount());
    };
    ad->Load({});
    // No frame has passed since Load, so the delay is counted from the request: asked at frame 10,
    // the event is heard at frame 17.
    const long asked = world.frameCount();
    Run(0.3f);
    ASSERT_EQ(threads.size(), 1u);
    // The world is stepped by this thread, so the same id means the event was handed over during a
    // frame and not on the SDK's delivery thread.
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    // 0.1 s is frame 6 after the request; the event reaches the game the frame after.
    EXPECT_EQ(frames[0], asked + 7);
    ASSERT_TRUE(ad->Show());
    // Still just the load event; the two events of the show join it after the next step, which
    // makes three.
    EXPECT_EQ(threads.size(), 1u) << "a show's events are not delivered inside the call";
    Step();
    EXPECT_EQ(threads.size(), 3u) << "opened and impression, through the queue";
}

TEST_F(Adapters, PlaceholdersHoldTheAccountTextsOfTheSettings) {
    // The settings are in place before MakeAds, since nothing later in this test would hand the
    // texts to the adapters.
    tf::Settings s = tf::Settings::Current();
    s.ads.units["vungleAppId"] = "0123456789abcdef01234567";
    s.ads.units["vungleInterstitialPlacement"] = "DEFAULT-1234567";
    s.ads.units["vungleRewardedPlacement"] = "REWARD1-7654321";
    s.ads.units["vungleSharedPlacement"] = "SHARED-1111111";
    tf::Settings::SetCurrent(s);
    MakeAds();
    EXPECT_EQ(ads->vungle_init->appID, "0123456789abcdef01234567");
    EXPECT_EQ(ads->vungle_init->placementID1, "DEFAULT-1234567");
    EXPECT_EQ(ads->vungle_reward->placementID1, "REWARD1-7654321");
    // The two adapters share the application id and the second placement; their first placements
    // differ.
    EXPECT_EQ(ads->vungle_reward->appID, ads->vungle_init->appID);
    EXPECT_EQ(ads->vungle_reward->placementID2, ads->vungle_init->placementID2);
    // Having account texts does not start the network: the flag stays false.
    EXPECT_FALSE(ads->vungle_init->adInited);
}

}  // namespace
}  // namespace game::test
