// The ad trigger behaviours on buttons and panels: one click handler however often they are
// enabled, the banner panel with the pop-up, the availability indicator and the reload timer.
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdmobAdapters.h"
#include "tests/game/ads/AdsFixture.h"

namespace game::test {
namespace {

class Triggers : public AdsFixture {
protected:
    // The Button is in place before the caller adds a trigger, which puts its click handler on the
    // button of its own object.
    tf::GameObject* ButtonObject(const std::string& name) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->AddComponent<tf::RectTransform>();
        g->AddComponent<tf::Image>();
        g->AddComponent<tf::Button>();
        return g;
    }
};

TEST_F(Triggers, EnablingAndDisablingSeveralTimesLeavesOneClickHandler) {
    MakeAds();
    // Slots 2 and 3 here match the argu values given to the two ad triggers below; a different
    // slot would leave the press with no list to show from.
    ads->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL"}, 2);
    ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
    ads->AdsIdsInit(AllIds());
    Run(0.5f);
    struct Case {
        const char* name;
        std::function<void(tf::GameObject*)> add;
        const char* logged;  // what one press logs
    };
    const Case cases[] = {
        {"Ad", [](tf::GameObject* g) { g->AddComponent<Ad>()->argu = 2; }, "3"},
        {"Rewarded_ad", [](tf::GameObject* g) { g->AddComponent<Rewarded_ad>()->argu = 3; },
         "HandlerewardedOpened event received"},
        {"DestroyNativeBanner", [](tf::GameObject* g) { g->AddComponent<DestroyNativeBanner>(); },
         "destroyed"},
    };
    for (const Case& c : cases) {
        tf::GameObject* g = ButtonObject(c.name);
        tf::Button* button = g->GetComponent<tf::Button>();
        // This handler is part of the count of 1 expected below, so enabling a trigger removes the
        // run-time handlers already on the button, not only its own earlier one.
        button->onClick.AddListener([] {});  // someone else's run-time handler
        c.add(g);
        // Adding the component enables it once and the loop three times more, so handlers that
        // piled up would give a higher count and several log lines for one press.
        for (int i = 0; i < 3; ++i) {
            g->SetActive(false);
            g->SetActive(true);
        }
        EXPECT_EQ(button->onClick.listenerCount(), 1u) << c.name;
        log.Clear();
        ASSERT_TRUE(button->Press());
        Step(2);
        EXPECT_EQ(log.Count(c.logged), c.name == std::string("DestroyNativeBanner") ? 2 : 1)
            << c.name;  // the close button destroys the banners, then discards them again
        // An ad opened by this press must be gone before the next case presses its own button.
        CloseAd();
    }
}

TEST_F(Triggers, TheBannerPanelShowsThePopUpAndItsBannerKindAndCleansUpWhenHidden) {
    MakeAds();
    int popUps = 0, popDowns = 0;
    PromoPopUpHooks::showPopUp = [&] { ++popUps; };
    // Counts before it throws, so popDowns shows that the call was made while the checks after
    // hiding show that the banners were still removed.
    PromoPopUpHooks::destroyPopUp = [&] {
        ++popDowns;
        throw std::runtime_error("no pop-up");  // never stops the banner step
    };
    // The controller is given no identifiers in this test, so the banner's unit can only come from
    // this preference.
    tf::PlayerPrefs::SetString("ID_2", "banner-from-prefs");
    struct Case {
        int kind;
        const char* banner;  // the adapter field that gets a banner, or none
    };
    // Kind 0 fills bannerView, kind 1 bannerViewloading and kind 2 neither, but the pop-up is
    // shown for each of them.
    for (Case c : {Case{0, "bannerView"}, Case{1, "bannerViewloading"}, Case{2, nullptr}}) {
        log.Clear();
        tf::GameObject* panel = tf::GameObject::Create("Panel");
        // The panel is inactive while the component is added, so BanerArgue is set before the
        // first enabling reads it.
        panel->SetActive(false);
        panel->AddComponent<ShowNativeBanner>()->BanerArgue = c.kind;
        panel->SetActive(true);
        EXPECT_EQ(bool(ads->admobBanner->bannerView), c.kind == 0) << c.kind;
        EXPECT_EQ(bool(ads->admobBanner->bannerViewloading), c.kind == 1) << c.kind;
        if (c.kind == 0) {
            EXPECT_TRUE(log.Has("banner-from-prefs")) << "the fixed banner logs its unit";
            EXPECT_EQ(ads->admobBanner->bannerView->unitId, "banner-from-prefs");
        }
        panel->SetActive(false);
        // Hiding runs the removal whatever the kind, so the line is logged even for kind 2, which
        // made no banner.
        EXPECT_TRUE(log.Has("destroyed")) << c.kind;
        EXPECT_FALSE(ads->admobBanner->bannerView);
        EXPECT_FALSE(ads->admobBanner->bannerViewloading);
        tf::Destroy(panel);
        Step();
    }
    // Three panels give one show and one hide each; destroying a panel that is already hidden adds
    // no further call.
    EXPECT_EQ(popUps, 3);
    EXPECT_EQ(popDowns, 3);
}

TEST_F(Triggers, WithoutAControllerOnlyThePopUpPartRuns) {
    int popUps = 0;
    PromoPopUpHooks::showPopUp = [&] { ++popUps; };
    tf::GameObject* panel = tf::GameObject::Create("Panel");
    panel->AddComponent<ShowNativeBanner>();
    tf::GameObject* g = ButtonObject("Ad");
    g->AddComponent<Ad>();
    g->AddComponent<Rewarded_ad>();
    Step();
    ASSERT_TRUE(g->GetComponent<tf::Button>()->Press());
    Step(2);
    EXPECT_EQ(popUps, 1);
    // The sandbox is only looked up here, so null means that neither trigger got as far as an ad
    // network.
    EXPECT_EQ(tf::AdSandbox::Find(world), nullptr) << "no ad was asked for";
}

TEST_F(Triggers, TheIndicatorFollowsTheLoadStatesFromTheNextFrame) {
    tf::GameObject* g = ButtonObject("Video");
    g->AddComponent<adAvailable>();
    tf::Button* button = g->GetComponent<tf::Button>();
    Step(2);
    EXPECT_FALSE(button->interactable) << "nothing ready";
    struct Case {
        const char *unity, *admob, *fb, *vungle;
        bool interactable;
    };
    // "Loaded" from Unity, AdMob or Facebook is enough to enable the button. Vungle's is ignored,
    // as the last row shows, and "called" does not count as ready.
    const Case cases[] = {
        {"Failed", "Failed", "Failed", "Failed", false},
        {"Loaded", "Failed", "Failed", "Failed", true},
        {"Failed", "Loaded", "called", "Failed", true},
        {"Failed", "called", "Loaded", "Failed", true},
        {"Failed", "called", "called", "Failed", false},
        {"Failed", "Failed", "Failed", "Loaded", false},
    };
    for (const Case& c : cases) {
        // The states are static and read once a frame, so a step is needed before the button shows
        // the change.
        adAvailable::UnityRewardLoaded = c.unity;
        adAvailable::AdmobRewardLoaded = c.admob;
        adAvailable::FbRewardLoaded = c.fb;
        adAvailable::VungleRewardLoaded = c.vungle;
        Step();
        EXPECT_EQ(button->interactable, c.interactable)
            << c.unity << " " << c.admob << " " << c.fb << " " << c.vungle;
    }
}

TEST_F(Triggers, TheReloadTimerAsksAfterTenSecondsThenEveryFiveAndNeverOffline) {
    MakeAds();
    // AdMob has nothing to deliver, so its loads keep failing and the timer has a reason to ask
    // again.
    Fill("AdMob", 0);
    ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO"}, 3);
    ads->AdsIdsInit(AllIds());
    // Counts the AdMob rewarded entries whose text begins with "load "; rfind with position 0 is a
    // prefix test.
    auto loads = [&] {
        int n = 0;
        for (auto& e : Sandbox().inspector())
            if (e.network == "AdMob" && e.kind == "rewarded" && e.what.rfind("load ", 0) == 0) ++n;
        return n;
    };
    tf::GameObject* timer = tf::GameObject::Create("AdsReload");
    timer->AddComponent<LoadRewarded>();
    // Initialising the controller may already have asked for ads, so later counts are compared
    // with this one.
    const int first = loads();
    Run(30);
    EXPECT_EQ(loads(), first) << "offline: the controller is never called";

    AdsSequence::Internet_Available = true;
    // A new timer starts counting from zero; the old one has already run for 30 seconds, which
    // would shift the times checked below.
    tf::Destroy(timer);
    Step();
    timer = tf::GameObject::Create("AdsReload");
    timer->AddComponent<LoadRewarded>();
    // 9.8 s is just short of the first reload, 0.4 s more makes 10.2 s and passes it, and another
    // 5.1 s makes 15.3 s and passes the second at 15 s.
    Run(9.8f);
    EXPECT_EQ(loads(), first);
    Run(0.4f);
    EXPECT_EQ(loads(), first + 1) << "the first reload after 10 s";
    Run(5.1f);
    EXPECT_EQ(loads(), first + 2) << "then every 5 s while the loads fail";
    tf::Time::SetTimeScale(0);
    Run(20);
    EXPECT_EQ(loads(), first + 2) << "stopped game time stops the timer";
    // The time scale is a static setting, so it is put back for whatever runs next.
    tf::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace game::test
