// The ad controller ends while its networks' answers are due, on their way from the SDK's
// delivery thread, already in, or while one of its ads is on screen: none of its adapters hears
// anything afterwards, no reward is given to a controller that is gone, and every ad left in the
// SDK has no listener. Each probe prints its figure; the build with TRIFORM_PROBE_CYCLES=10000 is
// the long variant.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "tests/ProbeSummary.h"
#include "tests/game/ads/AdsFixture.h"

#ifdef TRIFORM_PROBE_CYCLES
#define AD_OWNERS AdOwnersLateLong
#else
#define TRIFORM_PROBE_CYCLES 300
#define AD_OWNERS AdOwnersLate
#endif

namespace game::test {
namespace {

constexpr int kCycles = TRIFORM_PROBE_CYCLES;

class AD_OWNERS : public AdsFixture {
protected:
    int rewards = 0;
    tf::SubscriptionId rewardSub = 0;

    void SetUp() override {
        rewardSub = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([this] { ++rewards; });
    }
    void TearDown() override {
        AdsSequence::onRewardedVideoAdCompletedEvent.Unsubscribe(rewardSub);
    }

    void StartNetworks() {
        MakeAds();
        ads->InspectorInterstitialAdsInit({"ADMOB", "FACEBOOK", "UNITYADS"}, 0);
        ads->InspectorRewardAdsInit({"ADMOBREWARDEDVIDEO", "UNITYADSREWARDEDVIDEO"}, 3);
        ads->AdsIdsInit(AllIds());
    }
    // The adapters log what they hear; once the controller is gone nothing else logs.
    size_t Heard() const { return log.Lines().size(); }

    // One cycle: the controller ends `frames` frames after its networks started (the answers
    // are due after 0.1 s, six frames), or with a rewarded ad on screen that is closed later.
    bool Cycle(int frames, bool showing) {
        StartNetworks();
        Step(frames);
        std::shared_ptr<tf::SandboxAd> shown;
        if (showing && ads->ShowRewarded(3)) shown = OnScreen();
        if (showing && !shown) return true;
        tf::Destroy(ads->gameObject());
        Step();  // gone at the end of this frame
        const size_t heard = Heard();
        const int rewarded = rewards;
        if (shown) {
            Run(1.5f);  // the countdown ends: the reward is on its way to nobody
            tf::Transform* close = shown->view()->transform()->Find("Close");
            if (!close || !close->gameObject()->GetComponent<tf::Button>()->Press()) return true;
        }
        Run(0.5f);
        bool bad = Heard() != heard || rewards != rewarded || AdsSequence::instance.get();
        for (const auto& ad : Sandbox().liveAds()) bad = bad || ad->listener;
        return bad;
    }
};

TEST_F(AD_OWNERS, AControllerThatEndedHearsNothingFromItsNetworks) {
    long long failures = 0;
    for (int i = 0; i < kCycles; ++i) failures += Cycle(i % 10, false);
    tf::test::PrintProbeSummary("ad controller ended around its networks' answers", kCycles,
                                failures);
    EXPECT_EQ(failures, 0);
}

TEST_F(AD_OWNERS, ARewardedAdClosedAfterItsControllerEndedRewardsNobody) {
    Fill("AdMob", 1);
    const int cycles = kCycles;
    long long failures = 0;
    for (int i = 0; i < cycles; ++i) failures += Cycle(30, true);
    tf::test::PrintProbeSummary("ad controller ended with its rewarded ad on screen", cycles,
                                failures);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace game::test
