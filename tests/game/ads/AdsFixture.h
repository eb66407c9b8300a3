// The ad mediation over the real runtime and the sandbox ad SDK: a world in lockstep (so SDK
// events arrive at fixed frames), an in-memory preference store, settings with chosen fill rates
// and latency, and the controller on its own object after its first frame. Tests configure it
// through its configuration operations, step frames and read what the sandbox was asked to show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/AdSandbox.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "game/GameTypes.h"
#include "game/ads/AdTriggers.h"
#include "game/ads/AdsSequence.h"

namespace game::test {

class AdsFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;
    tf::World world;
    tf::LogCapture log;
    tf::Settings saved = tf::Settings::Current();
    AdsSequence* ads = nullptr;

    AdsFixture() {
        RegisterGameTypes();
        world.SetLockstep(true);
        tf::Screen::SetSize(1920, 1080);
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::Settings s = saved;
        s.ads = tf::AdsSettings{};
        s.ads.latencySeconds = 0.1;
        s.ads.rewardSeconds = 1;
        s.ads.units = {{"admobTestInterstitial", "test-interstitial"},
                       {"admobTestRewarded", "test-rewarded"},
                       {"admobTestBanner", "test-banner"},
                       {"audienceTestInterstitial", "fb-test-interstitial"},
                       {"audienceTestRewarded", "fb-test-rewarded"}};
        tf::Settings::SetCurrent(s);
        adAvailable::UnityRewardLoaded = adAvailable::AdmobRewardLoaded =
            adAvailable::FbRewardLoaded = adAvailable::VungleRewardLoaded = "Failed";
        AdsSequence::Internet_Available = false;
        PromoPopUpHooks::showPopUp = PromoPopUpHooks::destroyPopUp = nullptr;
    }
    ~AdsFixture() override {
        PromoPopUpHooks::showPopUp = PromoPopUpHooks::destroyPopUp = nullptr;
        tf::Settings::SetCurrent(saved);
        tf::PlayerPrefs::Use(nullptr);
    }

    // Per-network fill before anything loads: "AdMob", "Unity Ads", "AppLovin",
    // "Audience Network".
    void Fill(const std::string& network, double rate) {
        Sandbox().settings().fillBy[network] = rate;
    }
    tf::AdSandbox& Sandbox() {
        return tf::AdSandbox::Of(world, tf::AdSandboxSettings::From(tf::Settings::Current().ads));
    }

    // The controller after its first frame.
    AdsSequence* MakeAds(bool testAds = false) {
        tf::GameObject* g = tf::GameObject::Create("AdsSequence");
        ads = g->AddComponent<AdsSequence>();
        ads->Test_Ads = testAds;
        Step();
        return ads;
    }
    // Identifiers for every network the controller starts.
    static AdIdentifierList AllIds() {
        AdIdentifierList id(kAdIdentifierCount);
        id[0] = "admob-interstitial";
        id[1] = "admob-rewarded";
        id[2] = "admob-banner";
        id[4] = "applovin-key";
        id[5] = "unity-game";
        id[7] = "fb-interstitial";
        id[8] = "fb-rewarded";
        return id;
    }
    // Configures slot `slot`'s interstitial list and starts every network; waits for the loads.
    void Configure(const std::vector<std::string>& interstitials, int slot = 0) {
        ads->InspectorInterstitialAdsInit(interstitials, slot);
        ads->AdsIdsInit(AllIds());
        Run(0.5f);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kStep);
    }
    void Run(float seconds) { Step(int(seconds / kStep + 0.5f)); }

    // Networks whose ads the sandbox showed, in order, since the last call.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        const auto& entries = Sandbox().inspector();
        for (size_t i = m_seen; i < entries.size(); ++i)
            if (entries[i].what == "show") out.push_back(entries[i].network);
        m_seen = entries.size();
        return out;
    }
    // The full-screen ad on screen, if any.
    std::shared_ptr<tf::SandboxAd> OnScreen() {
        for (auto& ad : Sandbox().onScreen())
            if (ad->IsShowing() && ad->kind != tf::AdKind::Banner) return ad;
        return nullptr;
    }
    // Presses the close (or skip) button of the full-screen ad, then lets the networks reload.
    void CloseAd(float reload = 0.5f) {
        if (auto ad = OnScreen()) {
            tf::Transform* close = ad->view()->transform()->Find("Close");
            ASSERT_NE(close, nullptr);
            ASSERT_TRUE(close->gameObject()->GetComponent<tf::Button>()->Press());
        }
        Run(reload);
    }

private:
    size_t m_seen = 0;
};

}  // namespace game::test
