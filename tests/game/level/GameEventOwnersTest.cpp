// The game's own static events, each by its real field: an owner that unsubscribes in its
// destructor is never called into once it is gone, whether it ends before a raise, during one (an
// earlier handler of the same raise ends it) or after; the thread-safe ones also while another
// thread raises. Each event prints its figure; the build with TRIFORM_PROBE_CYCLES=10000 is the
// long variant.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SoundEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticEvent.h"
#include "engine/core/World.h"
#include "engine/render/AppEvents.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsSequence.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"
#include "tests/ProbeSummary.h"

#ifdef TRIFORM_PROBE_CYCLES
#define EVENT_OWNERS GameEventOwnersLong
#else
#define TRIFORM_PROBE_CYCLES 300
#define EVENT_OWNERS GameEventOwners
#endif

namespace game::test {
namespace {

constexpr int kCycles = TRIFORM_PROBE_CYCLES;

// One of the game's events, reached through its real field.
struct GameEvent {
    const char* name;
    bool threadSafe;
    std::function<tf::SubscriptionId(std::function<void()>)> subscribe;
    std::function<void(tf::SubscriptionId)> unsubscribe;
    std::function<void()> raise;
};

template <class Event, class... Args>
GameEvent Wrap(const char* name, bool threadSafe, Event& e, Args... args) {
    return {name, threadSafe,
            [&e](std::function<void()> f) { return e.Subscribe([f](auto&&...) { f(); }); },
            [&e](tf::SubscriptionId id) { e.Unsubscribe(id); },
            [&e, args...] { e.Raise(args...); }};
}

// Counts calls into owners that are gone; each owner's handler reads its own tombstone, kept
// apart from the owner, before anything else.
struct Graveyard {
    std::atomic<int> callsIntoGone{0};
};

class Owner {
public:
    Owner(const GameEvent& e, Graveyard& g)
        : m_event(e), m_gone(std::make_shared<std::atomic<bool>>(false)) {
        m_id = e.subscribe([this, &g, gone = m_gone] {
            if (*gone) {
                ++g.callsIntoGone;
                return;
            }
            ++calls;
        });
    }
    ~Owner() {
        m_event.unsubscribe(m_id);
        *m_gone = true;
    }
    std::atomic<int> calls{0};

private:
    const GameEvent& m_event;
    std::shared_ptr<std::atomic<bool>> m_gone;
    tf::SubscriptionId m_id = 0;
};

// Before, during and after a raise on the main thread; and, for a thread-safe event, while
// another thread raises. False when a cycle went wrong.
bool Cycle(const GameEvent& e, Graveyard& graves, int i) {
    auto owner = std::make_unique<Owner>(e, graves);
    Owner* raw = owner.get();
    switch (i % 4) {
        case 0:  // before
            owner.reset();
            e.raise();
            return true;
        case 1: {  // during: an earlier handler of the raise ends it
            std::unique_ptr<Owner>* holder = &owner;
            owner.reset();
            tf::SubscriptionId killer = e.subscribe([holder] { holder->reset(); });
            owner = std::make_unique<Owner>(e, graves);
            e.raise();
            e.unsubscribe(killer);
            return owner == nullptr;
        }
        case 2: {  // after
            e.raise();
            const bool heard = raw->calls == 1;
            owner.reset();
            e.raise();
            return heard;
        }
        default: {  // while another thread raises (main-thread events: on the main thread)
            if (!e.threadSafe) {
                e.raise();
                owner.reset();
                return true;
            }
            std::thread raiser([&] { e.raise(); });
            owner.reset();
            raiser.join();
            e.raise();
            return true;
        }
    }
}

TEST(EVENT_OWNERS, NoGameEventCallsIntoAnOwnerThatIsGone) {
    tf::World world;
    auto* sound = tf::GameObject::Create("Sound")->AddComponent<tf::SoundEffects>();
    const std::vector<GameEvent> events = {
        Wrap("GameManager.OnAttackDisabled", true, GameManager::OnAttackDisabled),
        Wrap("AdsSequence.onRewardedVideoAdCompletedEvent", true,
             AdsSequence::onRewardedVideoAdCompletedEvent),
        Wrap("AdsSequence.onRewardedVideoAdClosedEvent", true,
             AdsSequence::onRewardedVideoAdClosedEvent),
        Wrap("UIManager.gameStart", false, UIManager::gameStart),
        Wrap("UIManager.pause", false, UIManager::pause),
        Wrap("Button.clickSound", false, tf::Button::clickSound, static_cast<tf::Button*>(nullptr)),
        Wrap("AppEvents.onPauseRequested", false, tf::AppEvents::onPauseRequested,
             tf::PauseReason::EscapeKey),
        Wrap("AppEvents.onFocusChanged", false, tf::AppEvents::onFocusChanged, false),
    };
    std::vector<GameEvent> all = events;
    all.push_back({"SoundEffects.created", false,
                   [](std::function<void()> f) {
                       return tf::SoundEffects::created.Subscribe([f](tf::SoundEffects&) { f(); });
                   },
                   [](tf::SubscriptionId id) { tf::SoundEffects::created.Unsubscribe(id); },
                   [sound] { tf::SoundEffects::created.Raise(*sound); }});
    for (const GameEvent& e : all) {
        Graveyard graves;
        long long failures = 0;
        for (int i = 0; i < kCycles; ++i) failures += !Cycle(e, graves, i);
        failures += graves.callsIntoGone;
        tf::test::PrintProbeSummary(std::string("event owners of ") + e.name, kCycles, failures);
        EXPECT_EQ(failures, 0) << e.name;
    }
}

}  // namespace
}  // namespace game::test
