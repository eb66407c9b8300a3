// HTTP completions reach their waiters on the main thread, late, after the waiter or the client
// may be gone: a routine awaiting a request is never resumed once its object is destroyed, before,
// while or after the request completes; a world that ends with requests on their way ends them;
// clients on several threads at once, each ended before, while or after its transfer, leave every
// request done, either answered whole or cancelled, readable after the client is gone. Each probe
// prints its figure; the build with TRIFORM_PROBE_CYCLES=10000 is the long variant.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Http.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/LoopbackServer.h"

#ifdef TRIFORM_PROBE_CYCLES
#define HTTP_LATE HttpLateLong
#else
#define TRIFORM_PROBE_CYCLES 300
#define HTTP_LATE HttpLate
#endif

namespace tf::test {
namespace {

constexpr int kCycles = TRIFORM_PROBE_CYCLES;
constexpr float kStep = 0.02f;

struct WaiterState {
    bool resumed = false;
    bool destroyed = false;
    bool resumedAfterDestroyed = false;
    std::shared_ptr<HttpRequest> request;
};

class Waiter : public Behaviour {
    TF_COMPONENT(Waiter)
public:
    std::string url;
    std::shared_ptr<WaiterState> state;
    void Start() override { StartCoroutine(Fetch()); }
    void OnDestroy() override { state->destroyed = true; }
    Routine Fetch() {
        auto s = state;  // the routine's own hold: it must not outlive the object anyway
        s->request = HttpSystem::Get(url);
        co_await WaitForHttp(s->request);
        if (s->destroyed) s->resumedAfterDestroyed = true;
        s->resumed = true;
    }
};

enum class When { Before, While, After };
const char* WhenName(When w) {
    return w == When::Before ? "before" : w == When::While ? "while" : "after";
}

// One cycle: a waiter starts a request and is destroyed before it is sent, while it is on its
// way, or after it completed; the world goes on until the request is done.
bool RunWaiterCycle(World& world, HttpSystem& http, const std::string& url, When when) {
    auto state = std::make_shared<WaiterState>();
    auto* w = GameObject::Create("Waiter")->AddComponent<Waiter>();
    w->url = url;
    w->state = state;
    if (when == When::Before) Destroy(w->gameObject());
    world.Step(kStep);  // Start: the request goes out (unless the waiter is already gone)
    if (when == When::While) Destroy(w->gameObject());
    for (int i = 0; i < 100000 && state->request && !state->request->isDone(); ++i) {
        http.client().Wait(20);
        world.Step(kStep);
    }
    world.Step(kStep);
    if (when == When::After && !state->destroyed) Destroy(w->gameObject());
    world.Step(kStep);
    const bool started = when != When::Before;
    bool bad = state->resumedAfterDestroyed || !state->destroyed;
    if (started) bad = bad || !state->request || !state->request->isDone();
    if (when == When::After) bad = bad || !state->resumed || !state->request->ok();
    if (state->request) bad = bad || !state->request->isDone();
    return bad || http.client().activeCount() != 0;
}

TEST(HTTP_LATE, ARoutineAwaitingARequestIsNeverResumedAfterItsObjectIsGone) {
    LogCapture quiet;
    LoopbackServer server;
    for (When when : {When::Before, When::While, When::After}) {
        World world;
        HttpSystem& http = world.AddSystem<HttpSystem>();
        long long failures = 0;
        for (int i = 0; i < kCycles; ++i)
            failures += RunWaiterCycle(world, http, server.Url("/ok"), when);
        PrintProbeSummary(
            std::string("http waiter destroyed ") + WhenName(when) + " its request completes",
            kCycles, failures);
        EXPECT_EQ(failures, 0) << WhenName(when);
    }
}

TEST(HTTP_LATE, AWorldEndingWithRequestsOnTheirWayCancelsThem) {
    LogCapture quiet;
    LoopbackServer server;
    long long failures = 0;
    for (int i = 0; i < kCycles; ++i) {
        auto state = std::make_shared<WaiterState>();
        {
            World world;
            world.AddSystem<HttpSystem>();
            auto* w = GameObject::Create("Waiter")->AddComponent<Waiter>();
            w->url = server.Url("/ok");
            w->state = state;
            world.Step(kStep);
            if (i % 2) world.Step(kStep);  // one frame's pump more
        }
        const auto& r = state->request;
        failures += !r || !r->isDone() || state->resumedAfterDestroyed ||
                    !(r->ok() || r->errorKind() == HttpError::Cancelled);
    }
    PrintProbeSummary("http requests on their way as the world ends", kCycles, failures);
    EXPECT_EQ(failures, 0);
}

// Each thread owns a client, starts a GET and ends the client before the transfer starts,
// after one pump, or after the answer; the request is then read on the main thread.
TEST(HTTP_LATE, ClientsOnSeveralThreadsEndedWithRequestsOnTheirWayLeaveThemDone) {
    LogCapture quiet;
    LoopbackServer server;
    const std::string url = server.Url("/ok");
    constexpr int kThreads = 4;
    long long failures = 0;
    const int rounds = kCycles / kThreads;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::shared_ptr<HttpRequest>> requests(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                const When when = When((round + t) % 3);
                HttpClient client;
                requests[size_t(t)] = client.Get(url);
                if (when == When::While) client.Pump();
                while (when == When::After && !requests[size_t(t)]->isDone()) client.Wait(20);
            });
        for (auto& t : threads) t.join();
        for (int t = 0; t < kThreads; ++t) {
            const When when = When((round + t) % 3);
            const auto& r = requests[size_t(t)];
            const bool whole = r->ok() && r->body() == "hello";
            const bool cancelled = r->errorKind() == HttpError::Cancelled && r->body().empty();
            failures += !r->isDone() || !(whole || cancelled) || (when == When::After && !whole) ||
                        (when == When::Before && !cancelled);
        }
    }
    PrintProbeSummary("http clients on threads ended with requests on their way", rounds * kThreads,
                      failures);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tf::test
