// Ad events come from the sandbox's delivery thread through the main-thread queue, late, after
// their owners may be gone: an owner that forgets its ad (destroying it, or dropping its listener)
// is never called again, whether it ends before the answer is sent, while it is on its way or
// after it arrived; a shown ad closed after its owner ended reports to nobody; a world that ends
// with answers on their way ends cleanly. In lockstep the frame of every event is fixed, so each
// case expects an exact count; with the delivery thread running free it expects at most that.
// Each probe prints its figure; the build with TRIFORM_PROBE_CYCLES=10000 is the long variant.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/AdSandbox.h"
#include "engine/render/Screen.h"
#include "tests/ProbeSummary.h"

#ifdef TRIFORM_PROBE_CYCLES
#define AD_LATE AdLateLong
#else
#define TRIFORM_PROBE_CYCLES 300
#define AD_LATE AdLate
#endif

namespace tf::test {
namespace {

constexpr int kCycles = TRIFORM_PROBE_CYCLES;
constexpr float kStep = 1.0f / 60.0f;

struct HeardState {
    int calls = 0;
    bool ended = false;
    int callsAfterEnd = 0;
};

enum class Forget { Destroy, DropListener };

// Owns an ad as the network adapters do; its listener only touches the state, so a call after
// the owner's end is counted instead of reading freed memory.
class AdOwner {
public:
    AdOwner(AdSandbox& sandbox, AdKind kind, Forget forget, std::shared_ptr<HeardState> state)
        : m_forget(forget), m_state(std::move(state)) {
        m_ad = sandbox.Create("Net", kind, "unit");
        m_ad->listener = [s = m_state](const AdEvent&) {
            if (s->ended) ++s->callsAfterEnd;
            ++s->calls;
        };
        m_ad->Load({});
    }
    ~AdOwner() {
        if (m_forget == Forget::Destroy)
            m_ad->Destroy();
        else
            m_ad->listener = nullptr;
        m_state->ended = true;
    }
    SandboxAd& ad() { return *m_ad; }

private:
    Forget m_forget;
    std::shared_ptr<HeardState> m_state;
    std::shared_ptr<SandboxAd> m_ad;
};

enum class When { Before, OnItsWay, After };
const char* WhenName(When w) {
    return w == When::Before ? "before it is sent" : w == When::OnItsWay ? "on its way" : "after";
}

// One cycle in `world`: an owner asks for an ad and ends at `when` relative to the answer.
bool RunLoadCycle(World& world, AdSandbox& sandbox, Forget forget, When when) {
    auto state = std::make_shared<HeardState>();
    auto owner = std::make_unique<AdOwner>(sandbox, AdKind::Interstitial, forget, state);
    // Latency 0: the next frame sends the answer, the frame after delivers it.
    if (when == When::Before) owner.reset();
    world.Step(kStep);
    if (when == When::OnItsWay) owner.reset();
    world.Step(kStep);
    if (!world.lockstep())  // the delivery thread's pace: wait for the answer or the owner's end
        for (int i = 0; i < 1000000 && owner && state->calls == 0; ++i) world.Step(kStep);
    owner.reset();
    world.Step(kStep);
    world.Step(kStep);
    const int expected = when == When::After ? 1 : 0;
    if (state->callsAfterEnd != 0) return true;
    return world.lockstep() ? state->calls != expected : state->calls > 1;
}

TEST(AD_LATE, AnOwnerThatForgetsItsAdIsNeverCalledAgain) {
    LogCapture quiet;
    Screen::SetSize(1920, 1080);
    for (bool lockstep : {true, false})
        for (Forget forget : {Forget::Destroy, Forget::DropListener})
            for (When when : {When::Before, When::OnItsWay, When::After}) {
                World world;
                world.SetLockstep(lockstep);
                AdSandboxSettings s;
                s.latencySeconds = 0;
                AdSandbox& sandbox = AdSandbox::Of(world, s);
                long long failures = 0;
                for (int i = 0; i < kCycles; ++i)
                    failures += RunLoadCycle(world, sandbox, forget, when);
                const std::string name =
                    std::string("ad answer, owner ") +
                    (forget == Forget::Destroy ? "destroys the ad " : "drops its listener ") +
                    WhenName(when) + (lockstep ? "" : " (free thread)");
                PrintProbeSummary(name, kCycles, failures);
                EXPECT_EQ(failures, 0) << name;
            }
}

TEST(AD_LATE, AShownAdClosedAfterItsOwnerEndedReportsToNobody) {
    LogCapture quiet;
    Screen::SetSize(1920, 1080);
    World world;
    world.SetLockstep(true);
    AdSandboxSettings s;
    s.latencySeconds = 0;
    s.rewardSeconds = 0;
    AdSandbox& sandbox = AdSandbox::Of(world, s);
    long long failures = 0;
    for (int i = 0; i < kCycles; ++i) {
        auto state = std::make_shared<HeardState>();
        auto owner = std::make_unique<AdOwner>(sandbox, AdKind::Rewarded, Forget(i % 2), state);
        world.Step(kStep);
        world.Step(kStep);
        std::weak_ptr<SandboxAd> ad = owner->ad().shared_from_this();
        const bool shown = owner->ad().Show();  // opened, impression and reward set off
        owner.reset();                          // while they are on their way
        world.Step(kStep);
        if (auto a = ad.lock()) a->UserClose();  // the ad stayed on screen until closed
        world.Step(kStep);
        world.Step(kStep);
        // Only the load's answer reached the owner.
        failures += !shown || state->callsAfterEnd != 0 || state->calls != 1 ||
                    !sandbox.onScreen().empty() || !ad.expired();
    }
    PrintProbeSummary("ad shown, closed after its owner ended", kCycles, failures);
    EXPECT_EQ(failures, 0);
}

// A world ends with answers still on their way from the delivery thread, or still in its
// queue, with the owners of the ads alive or gone.
TEST(AD_LATE, AWorldEndingWithAnswersOnTheirWayEndsCleanly) {
    LogCapture quiet;
    Screen::SetSize(1920, 1080);
    long long failures = 0;
    for (int i = 0; i < kCycles; ++i) {
        auto state = std::make_shared<HeardState>();
        std::unique_ptr<AdOwner> owner;
        {
            World world;
            world.SetLockstep(i % 2 == 0);
            AdSandboxSettings s;
            s.latencySeconds = 0;
            AdSandbox& sandbox = AdSandbox::Of(world, s);
            owner =
                std::make_unique<AdOwner>(sandbox, AdKind::Interstitial, Forget::Destroy, state);
            for (int f = 0; f < i % 3; ++f) world.Step(kStep);
            if (i % 4 < 2) owner.reset();
        }
        const int before = state->calls;
        owner.reset();  // an ad that outlived its sandbox is forgotten without it
        failures += state->callsAfterEnd != 0 || state->calls != before || before > 1;
    }
    PrintProbeSummary("ad answers on their way as the world ends", kCycles, failures);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tf::test
