// The shipped screens' ads, once the mediation is configured as a downloaded configuration would
// configure it: the menu's and level selection's interstitials, the loading and result panels'
// banners, the failure panel's skip video and the success panel's four-fold coins video, each a
// test ad of the sandbox SDK that the player closes through its own button.
#include "engine/kits/AdSandbox.h"
#include "engine/ui/Button.h"
#include "game/ads/AdTriggers.h"
#include "game/ads/AdsSequence.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedAds : public ShippedGame {
protected:
    void SetUp() override {
        ShippedGame::SetUp();
        for (std::string* s :
             {&game::adAvailable::UnityRewardLoaded, &game::adAvailable::AdmobRewardLoaded,
              &game::adAvailable::FbRewardLoaded})
            *s = "Failed";
    }
    tf::AdSandbox& Sandbox() { return *tf::AdSandbox::Find(*world); }

    // The main menu of a returning player, configured with every network.
    void BootConfigured() {
        tf::PlayerPrefs::SetInt("Lang", 1);
        tf::PlayerPrefs::SetInt("Policy", 2);
        tf::PlayerPrefs::SetInt("Tutorial", 1);
        Boot();
        Run(0.2f);
        ASSERT_EQ(Scene(), "MainMenu");
        game::AdsSequence* ads = game::AdsSequence::instance.get();
        ASSERT_NE(ads, nullptr);
        for (int slot : {0, 1, 2, 4})
            ads->InspectorInterstitialAdsInit({"ADMOBINTERSTITIAL", "UNITYADS"}, slot);
        ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO", "UNITYADSREWARDEDVIDEO"}, 3);
        ads->InspectorNativeAdsInit({"AdmobNative"}, 3);
        game::AdIdentifierList id(game::kAdIdentifierCount);
        id[0] = "interstitial-unit";
        id[1] = "rewarded-unit";
        id[2] = "banner-unit";
        id[5] = "game-id";
        ads->AdsIdsInit(id);
        game::AdsSequence::Internet_Available = true;
        Run(1);
    }
    // The name of the network whose full-screen test ad is up, or empty.
    std::string AdOnScreen() {
        for (auto& ad : Sandbox().onScreen())
            if (ad->IsShowing() && ad->kind != tf::AdKind::Banner)
                return ad->network + " " + tf::AdKindName(ad->kind);
        return {};
    }
    // Taps the test ad's own close button.
    void CloseTheAd() {
        for (auto& ad : Sandbox().onScreen())
            if (ad->IsShowing() && ad->kind != tf::AdKind::Banner) {
                Tap(ad->view()->name + "/Close");
                Run(1);
                return;
            }
        ADD_FAILURE() << "no test ad to close";
    }
    int Banners() {
        int n = 0;
        for (tf::GameObject* g : world->RootObjects())
            if (g->name.rfind("TestBanner", 0) == 0 && g->activeInHierarchy()) ++n;
        return n;
    }
};

TEST_F(ShippedAds, EveryAdButtonShowsATestAdAndTheVideosReachTheHub) {
    ASSERT_NO_FATAL_FAILURE(BootConfigured());
    Tap(Hub("MainMenuRoot/Buttons/Play"));
    EXPECT_EQ(AdOnScreen(), "AdMob interstitial") << "the main menu's slot";
    CloseTheAd();
    ASSERT_EQ(Scene(), "LevelSelection");
    Tap("Canvas/Career");
    Run(0.5f);
    Tap("Canvas/InsPnl/Play");
    EXPECT_EQ(AdOnScreen(), "AdMob interstitial") << "each slot rotates on its own";
    ASSERT_EQ(Scene(), "Loading");
    Run(0.6f);
    EXPECT_EQ(Banners(), 1) << "the loading screen's top banner";
    CloseTheAd();
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    EXPECT_EQ(Banners(), 0) << "gone with the loading screen";
    Run(0.5f);
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    Run(0.5f);

    // The failure panel: its banner; Restart asks the failure slot for an interstitial and the
    // level starts again behind it.
    GM()->LevelFail(0);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/FailPanel")); }, 6));
    Run(1);
    EXPECT_EQ(Banners(), 1);
    Tap(Hub("GameplayRoot/FailPanel/Restart"));
    EXPECT_EQ(AdOnScreen(), "AdMob interstitial");
    CloseTheAd();
    ASSERT_TRUE(RunUntil([&] { return GM() && Shown(Hub("GameplayRoot/InstructionPanel")); }, 10));
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    Run(0.5f);

    // Failed again: the skip video, watched to the end, skips to the next level.
    GM()->LevelFail(0);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/FailPanel")); }, 6));
    Run(1);
    ASSERT_EQ(game::adAvailable::AdmobRewardLoaded, "Loaded");
    Tap(Hub("GameplayRoot/FailPanel/Skip"));
    EXPECT_EQ(AdOnScreen(), "AdMob rewarded");
    EXPECT_TRUE(game::UIManager::ins->rewardPending());
    Run(5.5f);
    CloseTheAd();
    EXPECT_FALSE(game::UIManager::ins->rewardPending()) << "the completion reached the hub";
    EXPECT_TRUE(log.Has("HandlerewardedClosed event received"));
    EXPECT_TRUE(log.Has("onLevelSkip"));
    EXPECT_EQ(Pref("CurrentLevel"), 1) << "Career 2 is next";
    // Career 2 opens with its cut scene and starts by itself.
    ASSERT_TRUE(RunUntil([&] { return GM() && GM()->phase() == game::LevelPhase::Running; }, 40))
        << "the next level did not start";

    // The success panel: the four-fold coins video grants the coins.
    tf::PlayerPrefs::SetInt("Score", 0);
    GM()->GiveReward(GM()->PointsToGain);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/SuccessPanel")); }, 6));
    Run(1);
    const int score = Pref("Score");
    ASSERT_GT(score, 0);
    EXPECT_EQ(Banners(), 1);
    Tap(Hub("GameplayRoot/SuccessPanel/Coins4x"));
    EXPECT_EQ(AdOnScreen(), "AdMob rewarded");
    Run(5.5f);
    CloseTheAd();
    EXPECT_TRUE(log.Has("Coin4X"));
    EXPECT_GT(Pref("Score"), score) << "four-fold coins";
    EXPECT_FALSE(Shown(Hub("GameplayRoot/SuccessPanel/Coins4x")));

    // The success panel's main-menu button closes its banner.
    Tap(Hub("GameplayRoot/SuccessPanel/MainMenu"));
    Run(0.5f);
    EXPECT_EQ(Banners(), 0);
}

TEST_F(ShippedAds, TheVideoButtonsAreOffUntilAVideoIsReady) {
    tf::PlayerPrefs::SetInt("Lang", 1);
    tf::PlayerPrefs::SetInt("Policy", 2);
    OpenLevel(game::LevelType::Career, 0);  // no mediation configured: nothing loads
    Run(0.5f);
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    GM()->LevelFail(0);
    ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/FailPanel")); }, 6));
    Step(2);
    auto* skip = Get(Hub("GameplayRoot/FailPanel/Skip"))->GetComponent<tf::Button>();
    EXPECT_FALSE(skip->interactable);
    game::adAvailable::UnityRewardLoaded = "Loaded";
    Step();
    EXPECT_TRUE(skip->interactable);
    game::adAvailable::UnityRewardLoaded = "Failed";
}

}  // namespace
}  // namespace triform::e2e
