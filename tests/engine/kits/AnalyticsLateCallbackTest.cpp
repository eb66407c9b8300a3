// The analytics client's completions arrive from its check threads, late, after their owners may
// be gone: a readiness check's result reaches a listener object only while that object and the
// client live, whether either is destroyed before, during or after the frame the result arrives
// in, on the main thread or on another one; without a poster, results completing on several check
// threads at once each reach their listener once. An upload cut off by the client's end loses no
// event: each is in the collector or still in the queue on disk. Each probe prints its figure;
// the build with TRIFORM_PROBE_CYCLES=10000 is the long variant.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/AnalyticsClient.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/TempDir.h"
#include "tools/collector/Collector.h"

#ifdef TRIFORM_PROBE_CYCLES
#define ANALYTICS_LATE AnalyticsLateLong
#else
#define TRIFORM_PROBE_CYCLES 300
#define ANALYTICS_LATE AnalyticsLate
#endif

namespace tf::test {
namespace {

constexpr int kCycles = TRIFORM_PROBE_CYCLES;

// What a listener records, kept apart from it so a call after its end is counted, not a crash.
struct HeardState {
    int calls = 0;
    bool destroyed = false;
    int callsAfterDestroyed = 0;
};

class CheckListener : public Behaviour {
    TF_COMPONENT(CheckListener)
public:
    std::shared_ptr<HeardState> state;
    void Heard(AnalyticsStatus) {
        if (state->destroyed) ++state->callsAfterDestroyed;
        ++state->calls;
    }
    void OnDestroy() override { state->destroyed = true; }
};

// Completions the client posts are held here, from whatever thread posts them, and handed to
// the world's main-thread queue when the test says: the test decides how late they arrive.
struct HeldPoster {
    std::mutex mutex;
    std::deque<std::function<void()>> held;
    void Post(std::function<void()> work) {
        std::lock_guard lock(mutex);
        held.push_back(std::move(work));
    }
    void Release(World& world) {
        std::lock_guard lock(mutex);
        for (auto& w : held) world.Post(std::move(w));
        held.clear();
    }
};

AnalyticsClientOptions CheckOptions(HeldPoster* poster) {
    AnalyticsClientOptions o;
    o.endpoint = "http://127.0.0.1:9/collect";  // a loopback address: the check passes
    o.wallClock = [] { return 1766543210.5; };
    if (poster) o.post = [poster](std::function<void()> work) { poster->Post(std::move(work)); };
    return o;
}

TEST(ANALYTICS_LATE, ChecksCompletingOnTheirOwnThreadsAtOnceEachReachTheirListenerOnce) {
    LogCapture quiet;
    long long failures = 0;
    constexpr int kChecks = 8;
    for (int cycle = 0; cycle < kCycles / kChecks; ++cycle) {
        AnalyticsClient client(CheckOptions(nullptr));  // no poster: results complete there
        std::atomic<int> heard[kChecks] = {};
        for (int i = 0; i < kChecks; ++i)
            client.CheckDependenciesAsync([&heard, i](AnalyticsStatus s) {
                if (s == AnalyticsStatus::Available) ++heard[i];
            });
        client.WaitForChecks();
        for (auto& h : heard) failures += h.load() != 1;
    }
    PrintProbeSummary("analytics check completing on its own thread", kCycles / kChecks * kChecks,
                      failures);
    EXPECT_EQ(failures, 0);
}

enum class Gone { Listener, Client, ClientOnAThread };
enum class When { Before, During, After };

const char* GoneName(Gone g) {
    return g == Gone::Listener ? "listener" : g == Gone::Client ? "client" : "client (a thread)";
}
const char* WhenName(When w) {
    return w == When::Before   ? "before it arrives"
           : w == When::During ? "in the frame it arrives"
                               : "after it arrives";
}

// One cycle: a listener object asks a new client for a check; the listener or the client is
// destroyed before the result arrives, in the frame it arrives in, or after it arrived; late
// results are then delivered. Returns whether it went wrong.
bool RunCheckCycle(World& world, Gone gone, When when) {
    HeldPoster poster;
    auto client = std::make_unique<AnalyticsClient>(CheckOptions(&poster));
    auto state = std::make_shared<HeardState>();
    auto* listener = GameObject::Create("Listener")->AddComponent<CheckListener>();
    listener->state = state;
    Ref<CheckListener> self(listener);
    client->CheckDependenciesAsync([self](AnalyticsStatus s) {
        if (self) self->Heard(s);
    });
    auto destroy = [&] {
        if (gone == Gone::Listener) {
            Destroy(listener->gameObject());
        } else if (gone == Gone::Client) {
            client.reset();
        } else {
            std::thread([&] { client.reset(); }).join();
        }
    };
    auto arrive = [&] {
        if (client) client->WaitForChecks();
        poster.Release(world);
    };
    if (when == When::Before) {
        destroy();
        world.Step(1 / 60.0f);  // a listener is gone at the end of this frame
        arrive();
    } else if (when == When::During) {
        arrive();
        destroy();  // the result is drained in the next frame, which ends the listener
    } else {
        arrive();
        world.Step(1 / 60.0f);
        destroy();
    }
    world.Step(1 / 60.0f);
    if (self) Destroy(listener->gameObject());
    client.reset();
    poster.Release(world);  // anything later still
    world.Step(1 / 60.0f);
    // The result reaches a listener that lives, through a client that lives, when it arrives.
    const bool reaches = when != When::Before && !(gone != Gone::Listener && when == When::During);
    return state->callsAfterDestroyed != 0 || state->calls != (reaches ? 1 : 0);
}

TEST(ANALYTICS_LATE, ACheckResultReachesOnlyAListenerAndAClientThatStillLive) {
    LogCapture quiet;
    for (Gone gone : {Gone::Listener, Gone::Client, Gone::ClientOnAThread})
        for (When when : {When::Before, When::During, When::After}) {
            World world;
            world.SetLockstep(true);
            long long failures = 0;
            for (int i = 0; i < kCycles; ++i) failures += RunCheckCycle(world, gone, when);
            PrintProbeSummary(
                std::string("analytics check, ") + GoneName(gone) + " gone " + WhenName(when),
                kCycles, failures);
            EXPECT_EQ(failures, 0) << GoneName(gone) << " " << WhenName(when);
        }
}

// Uploads cut off by the client's end: the events of each cycle carry its number, and at the end
// a client reopened on the same folder finds each in the collector or in its queue.
TEST(ANALYTICS_LATE, AnUploadCutOffByTheClientsEndLosesNoEvent) {
    LogCapture quiet;
    std::string error;
    auto collector = tools::Collector::Start({}, &error);
    ASSERT_TRUE(collector) << error;
    TempDir dir;
    long long failures = 0;
    const int cycles = kCycles;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const When when = When(cycle % 3);
        AnalyticsClientOptions o;
        o.endpoint = collector->Url();
        o.dataDir = dir.path();
        o.wallClock = [] { return 1766543210.5; };
        o.uploadIntervalSeconds = 1;
        {
            AnalyticsClient client(o);
            client.SetConsent([] { return true; });
            client.Tick(0);
            for (int e = 0; e < 3; ++e) client.LogEvent("cycle", {{"n", int64_t(cycle * 3 + e)}});
            if (when != When::Before) client.Tick(1);  // the upload starts
            while (when == When::After && client.uploading()) {
                client.http().Wait(50);
                client.Tick(1);  // the answer is taken in at a tick
            }
        }
    }
    // Events left in the queue by one cycle go with a later cycle's upload; none may be lost.
    std::vector<std::string> found = collector->Lines();
    AnalyticsClientOptions reopen;
    reopen.dataDir = dir.path();
    AnalyticsClient reopened(reopen);
    for (const auto& entry : reopened.queue().Oldest(size_t(1) << 30, size_t(1) << 30))
        found.push_back(entry.json);
    std::vector<bool> seen(size_t(cycles) * 3, false);
    for (const std::string& line : found) {
        const size_t at = line.find("\"n\":");
        if (at != std::string::npos) {
            const long n = std::stol(line.substr(at + 4));
            if (n >= 0 && size_t(n) < seen.size()) seen[size_t(n)] = true;
        }
    }
    for (bool s : seen) failures += !s;
    PrintProbeSummary("analytics upload cut off by the client's end", cycles, failures);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tf::test
