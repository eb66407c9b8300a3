// The ad SDK sandbox: seeded fill, latency counted in frames, the full-screen test ad and its
// rewarded countdown, events through the main-thread queue, the inspector and its overlay.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/AdInspectorOverlay.h"
#include "engine/kits/AdSandbox.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace tf::test {
namespace {

// Each test builds a SandboxWorld, makes ads from its sandbox and steps the world by hand, so
// waiting is counted in frames of 1/60 s and not in real time. What an ad reports goes through its
// listener into one shared list of event names, which the tests compare whole or by its last
// entry. An answer or event shows up only after a step, so checks on that list follow a Step call.
constexpr float kStep = 1.0f / 60.0f;

struct SandboxWorld {
    World world;
    AdSandbox* sandbox = nullptr;
    std::vector<std::string> events;
    explicit SandboxWorld(AdSandboxSettings s) {
        world.SetLockstep(true);
        Screen::SetSize(1920, 1080);
        sandbox = &AdSandbox::Of(world, s);
    }
    std::shared_ptr<SandboxAd> Ad(AdKind kind, const std::string& network = "Net") {
        auto ad = sandbox->Create(network, kind, "unit");
        // The listener keeps the address of this SandboxWorld, which must therefore stay in place
        // while an ad can still report. A finished ad gets a plus sign, so a watched close reads
        // "closed+" and a skipped one "closed".
        ad->listener = [this](const AdEvent& e) {
            events.push_back(std::string(AdEventName(e.type)) + (e.finished ? "+" : ""));
        };
        return ad;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kStep);
    }
    // A missing path gives "(none)", so the comparison fails with a readable value. The ad must
    // have a view, and a path that is found must carry a Text.
    std::string TextOf(const std::shared_ptr<SandboxAd>& ad, const std::string& path) {
        Transform* t = ad->view()->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<Text>()->text : "(none)";
    }
};

TEST(AdSandbox, FillFollowsTheSeedAndTheRateAndAnswersAfterTheLatencyInFrames) {
    AdSandboxSettings s;
    s.fillRate = 0.5;
    s.latencySeconds = 0.25;
    auto outcomes = [&](uint64_t seed) {
        s.seed = seed;
        SandboxWorld w(s);
        std::string out;
        // The 40 ads share one world, so their outcomes form one sequence drawn from the seed.
        for (int i = 0; i < 40; ++i) {
            auto ad = w.Ad(AdKind::Interstitial);
            ad->Load({});
            w.Step(15);
            EXPECT_TRUE(w.events.empty()) << "15 frames are 0.25 s: the answer is not in yet";
            w.Step(1);
            EXPECT_EQ(w.events.size(), 1u);
            out += ad->IsLoaded() ? 'L' : 'F';
            // Emptied each round, or the next ad's check for no events yet would fail on the old
            // answer.
            w.events.clear();
        }
        return out;
    };
    const std::string a = outcomes(7);
    EXPECT_EQ(a, outcomes(7)) << "the same seed, the same fills";
    EXPECT_NE(a, outcomes(8));
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('F'), std::string::npos);
    // The lambda holds the settings by reference, so this reaches the next call. "Net" is the
    // default network of Ad, and its 0 overrides the general 0.5.
    s.fillBy["Net"] = 0;
    EXPECT_EQ(outcomes(7), std::string(40, 'F')) << "a network's own rate wins";
}

TEST(AdSandbox, ARewardedTestAdCountsDownAndOnlyAWatchedOneRewards) {
    AdSandboxSettings s;
    s.latencySeconds = 0;
    s.rewardSeconds = 2;
    SandboxWorld w(s);
    auto ad = w.Ad(AdKind::Rewarded, "Some Network");
    EXPECT_FALSE(ad->Show()) << "nothing loaded";
    ad->Load({});
    // Even with zero latency the answer needs frames to arrive.
    w.Step(2);
    ASSERT_TRUE(ad->Show());
    EXPECT_FALSE(ad->IsLoaded()) << "a loaded ad shows once";
    EXPECT_FALSE(ad->Show());
    EXPECT_EQ(w.TextOf(ad, "Card/Network/Text"), "Some Network");
    EXPECT_EQ(w.TextOf(ad, "Card/Kind/Text"), "Test ad");
    EXPECT_EQ(w.TextOf(ad, "Close/Text"), "Skip");
    // 30 frames are 0.5 s, leaving 1.5 s of the 2, shown rounded up as 2.
    w.Step(30);
    EXPECT_EQ(w.TextOf(ad, "Card/Countdown/Text"), "Reward in 2 s");
    w.Step(60);
    EXPECT_EQ(w.TextOf(ad, "Card/Countdown/Text"), "Reward in 1 s");
    EXPECT_EQ(w.TextOf(ad, "Close/Text"), "Skip");
    // 121 frames in all, one past the 120 that make 2 s.
    w.Step(31);
    EXPECT_EQ(w.TextOf(ad, "Close/Text"), "Close");
    w.Step();
    EXPECT_EQ(w.events, (std::vector<std::string>{"loaded", "opened", "impression", "rewarded"}));
    ad->view()->transform()->Find("Close")->gameObject()->GetComponent<Button>()->Press();
    w.Step();
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_EQ(w.events.back(), "closed+");

    // Skipped: closed without the reward.
    w.events.clear();
    ad->Load({});
    w.Step(2);
    ASSERT_TRUE(ad->Show());
    w.Step(60);
    ad->UserClose();
    // Far past the moment the reward was due, so one given late would appear in the list.
    w.Step(200);
    EXPECT_EQ(w.events, (std::vector<std::string>{"loaded", "opened", "impression", "closed"}));
}

TEST(AdSandbox, TheTestAdCoversTheScreenAndTakesItsTouches) {
    AdSandboxSettings s;
    s.latencySeconds = 0;
    SandboxWorld w(s);
    EventSystem& events = EventSystem::Install(w.world);
    auto ad = w.Ad(AdKind::Interstitial);
    ad->Load({});
    w.Step(2);
    ASSERT_TRUE(ad->Show());
    w.Step();
    // The close button at the top-right corner closes it through a real touch.
    events.PointerDown(0, {1920 - 60, 60});
    // Released at the point where it was pressed, with the same pointer id, so the two make one
    // click.
    events.PointerUp(0, {1920 - 60, 60});
    w.Step(2);
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_EQ(w.events.back(), "closed");
}

TEST(AdSandbox, TheInspectorListsRequestsAndEventsAndItsOverlayShowsThem) {
    AdSandboxSettings s;
    s.latencySeconds = 0.1;
    s.fillRate = 0;
    SandboxWorld w(s);
    InputSystem::Install(w.world);
    auto& overlay = AdInspectorOverlay::Install(w.world, false);
    auto ad = w.Ad(AdKind::Banner, "Banners");
    ad->ShowBanner({});
    // The flags set in this request are spelled out in brackets in the inspector's load entry.
    ad->Load({true, true, false, {}});
    w.Step(10);
    std::vector<std::string> what;
    for (auto& e : w.sandbox->inspector()) what.push_back(e.network + " " + e.kind + " " + e.what);
    EXPECT_EQ(what, (std::vector<std::string>{
                        "Banners banner create unit",
                        "Banners banner load unit (non-personalised, child-directed)",
                        "Banners banner failed to load: No fill"}));
    // The inspector already has its three entries, but a hidden overlay builds no text from them.
    EXPECT_EQ(overlay.shownText(), "");
    overlay.SetVisible(true);
    w.Step();
    EXPECT_NE(overlay.shownText().find("Banners banner: failed to load: No fill"),
              std::string::npos)
        << overlay.shownText();
    EXPECT_FALSE(ad->IsShowing()) << "no fill, no banner";
}

}  // namespace
}  // namespace tf::test
