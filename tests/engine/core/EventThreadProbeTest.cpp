// Events raised from other threads while their subscribers come and go: an owner that
// unsubscribes in its destructor is never called into afterwards, whether it is destroyed before,
// while or after a raise from another thread reaches it, on the main thread or on another one; and
// handlers subscribed and unsubscribed by other threads during raises are called at most once per
// raise and never after their unsubscribe returned. Each probe prints its figure; the build with
// TRIFORM_PROBE_CYCLES=10000 is the long variant.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/StaticEvent.h"
#include "tests/ProbeSummary.h"

#ifdef TRIFORM_PROBE_CYCLES
#define EVENT_THREADS EventThreadsLong
#else
#define TRIFORM_PROBE_CYCLES 300
#define EVENT_THREADS EventThreads
#endif

namespace tf::test {
namespace {

constexpr int kCycles = TRIFORM_PROBE_CYCLES;

// What a handler reads to tell whether its owner is still there; kept apart from the owner so a
// call into a destroyed owner is counted instead of reading freed memory.
struct OwnerState {
    std::atomic<bool> destroyed{false};
    std::atomic<bool> running{false};
    std::atomic<int> calls{0};
    std::atomic<int> callsIntoDestroyed{0};
};

// Subscribes in its constructor, unsubscribes in its destructor, then marks itself destroyed.
// `spins` is how long its handler keeps working (re-reading its state) once it has started.
class Owner {
public:
    Owner(ThreadSafeStaticEvent<int>& event, std::shared_ptr<OwnerState> state, int spins)
        : m_event(event), m_state(std::move(state)) {
        m_id = m_event.Subscribe([this, s = m_state, spins](int) {
            if (s->destroyed) {
                ++s->callsIntoDestroyed;
                return;
            }
            s->running = true;
            for (int i = 0; i < spins; ++i) {
                ++m_work;  // the owner's own memory
                if (s->destroyed) ++s->callsIntoDestroyed;
                std::this_thread::yield();
            }
            ++s->calls;
            s->running = false;
        });
    }
    ~Owner() {
        m_event.Unsubscribe(m_id);
        m_state->destroyed = true;
    }

private:
    ThreadSafeStaticEvent<int>& m_event;
    std::shared_ptr<OwnerState> m_state;
    SubscriptionId m_id = 0;
    std::atomic<int> m_work{0};
};

TEST(EVENT_THREADS, AnOwnerDestroyedOnAnotherThreadBeforeItsTurnIsSkippedByTheRaiseUnderWay) {
    ThreadSafeStaticEvent<int> event;
    auto state = std::make_shared<OwnerState>();
    std::latch destroyed(1), raiseStarted(1);
    event.Subscribe([&](int) {
        raiseStarted.count_down();
        destroyed.wait();  // the raise holds here until the later owner is gone
    });
    auto owner = std::make_unique<Owner>(event, state, 0);
    std::thread raiser([&] { event.Raise(1); });
    raiseStarted.wait();
    std::thread destroyer([&] {
        owner.reset();
        destroyed.count_down();
    });
    destroyer.join();
    raiser.join();
    EXPECT_EQ(state->callsIntoDestroyed.load(), 0) << "the raise called into the destroyed owner";
    EXPECT_EQ(state->calls.load(), 0);
}

enum class When { Before, While, After };
const char* WhenName(When w) {
    return w == When::Before ? "before" : w == When::While ? "during" : "after";
}

// One cycle: an owner is made, a raise comes from another thread, the owner is destroyed before,
// while or after that raise reaches it, by the main thread or by a third thread. Returns whether
// the cycle went wrong.
bool RunCycle(ThreadSafeStaticEvent<int>& event, When when, bool destroyOnMain) {
    auto state = std::make_shared<OwnerState>();
    auto owner = std::make_unique<Owner>(event, state, when == When::While ? 40 : 0);
    auto destroy = [&] {
        if (destroyOnMain) {
            owner.reset();
        } else {
            std::thread([&] { owner.reset(); }).join();
        }
    };
    if (when == When::Before) destroy();
    std::thread raiser([&] { event.Raise(1); });
    if (when == When::While) {
        while (!state->running && !state->calls) std::this_thread::yield();
        destroy();  // the handler is at work on the raiser's thread
    }
    raiser.join();
    if (when == When::After) destroy();
    // A raise that comes late, after everything, reaches nobody.
    std::thread([&] { event.Raise(2); }).join();
    const int expectedCalls = when == When::Before ? 0 : 1;
    return state->callsIntoDestroyed != 0 || state->calls != expectedCalls || !event.empty();
}

TEST(EVENT_THREADS, RaisesFromOtherThreadsNeverReachADestroyedOwner) {
    for (When when : {When::Before, When::While, When::After}) {
        for (bool onMain : {true, false}) {
            ThreadSafeStaticEvent<int> event;
            long long failures = 0;
            for (int i = 0; i < kCycles; ++i) failures += RunCycle(event, when, onMain);
            PrintProbeSummary(std::string("event owner destroyed ") + WhenName(when) +
                                  " its raise, on " + (onMain ? "main" : "a thread"),
                              kCycles, failures);
            EXPECT_EQ(failures, 0) << WhenName(when) << (onMain ? " on main" : " on a thread");
        }
    }
}

// Stable handlers stay subscribed through every raise; churning threads subscribe handlers and
// unsubscribe them again while the main thread raises.
TEST(EVENT_THREADS, SubscribersComingAndGoingOnOtherThreadsAreCalledAtMostOncePerRaise) {
    ThreadSafeStaticEvent<int> event;
    constexpr int kStable = 4, kChurners = 3;
    std::atomic<long long> failures{0};
    std::vector<std::atomic<int>> stableCalls(kStable);
    std::vector<std::atomic<int>> stableLast(kStable);
    std::vector<SubscriptionId> stableIds;
    for (int h = 0; h < kStable; ++h) {
        stableLast[size_t(h)] = -1;
        stableIds.push_back(event.Subscribe([&, h](int raise) {
            ++stableCalls[size_t(h)];
            if (stableLast[size_t(h)].exchange(raise) == raise) ++failures;  // twice in a raise
        }));
    }
    // Each churner goes through kCycles handlers; the main thread raises until all are done.
    std::atomic<int> churning{kChurners};
    std::vector<std::thread> churners;
    for (int c = 0; c < kChurners; ++c)
        churners.emplace_back([&] {
            for (int i = 0; i < kCycles; ++i) {
                auto last = std::make_shared<std::atomic<int>>(-1);
                auto gone = std::make_shared<std::atomic<bool>>(false);
                const SubscriptionId id = event.Subscribe([last, gone, &failures](int raise) {
                    if (*gone) ++failures;                           // after its unsubscribe
                    if (last->exchange(raise) == raise) ++failures;  // twice in one raise
                });
                std::this_thread::yield();
                event.Unsubscribe(id);
                *gone = true;
            }
            --churning;
        });
    int raises = 0;
    while (churning > 0 || raises < kCycles) event.Raise(raises++);
    for (auto& t : churners) t.join();
    for (int h = 0; h < kStable; ++h) {
        if (stableCalls[size_t(h)] != raises) ++failures;
        event.Unsubscribe(stableIds[size_t(h)]);
    }
    PrintProbeSummary("event subscribe/unsubscribe while raising", raises, failures);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(event.empty());
}

}  // namespace
}  // namespace tf::test
