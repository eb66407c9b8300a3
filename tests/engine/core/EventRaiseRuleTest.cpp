// The one rule of a raise, the same for both event types: the handlers subscribed when it began
// and still subscribed when their turn comes, each once, in subscription order. Changes made by
// the handlers themselves (subscribe, unsubscribe, clear, destroying an owner) in a table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/StaticEvent.h"
#include "engine/core/World.h"

namespace tf::test {
namespace {

template <class Event>
struct RaiseRule : ::testing::Test {
    World world;
    Event event;
    std::string calls;
    std::vector<SubscriptionId> ids;  // of handlers "a" to "d"

    void TearDown() override { event.Clear(); }

    // Subscribes "a".."d"; `a` is what handler "b" does before it records itself.
    void SubscribeFour(std::function<void(RaiseRule&)> b) {
        ids.clear();
        ids.push_back(event.Subscribe([this] { calls += 'a'; }));
        ids.push_back(event.Subscribe([this, b] {
            b(*this);
            calls += 'b';
        }));
        ids.push_back(event.Subscribe([this] { calls += 'c'; }));
        ids.push_back(event.Subscribe([this] { calls += 'd'; }));
    }
};

using EventTypes = ::testing::Types<StaticEvent<>, ThreadSafeStaticEvent<>>;
TYPED_TEST_SUITE(RaiseRule, EventTypes);

TYPED_TEST(RaiseRule, HandlersChangingTheListAffectOnlyWhatHasNotRunYet) {
    using Fixture = RaiseRule<TypeParam>;
    struct Case {
        const char* what;
        std::function<void(Fixture&)> inB;  // done by handler "b" during the first raise
        const char* first;                  // calls of the raise that "b" changed
        const char* second;                 // calls of the next raise
    };
    const std::vector<Case> cases = {
        {"nothing", [](Fixture&) {}, "abcd", "abcd"},
        {"unsubscribes a later one", [](Fixture& f) { f.event.Unsubscribe(f.ids[2]); }, "abd",
         "abd"},
        {"unsubscribes an earlier one", [](Fixture& f) { f.event.Unsubscribe(f.ids[0]); }, "abcd",
         "bcd"},
        {"unsubscribes itself", [](Fixture& f) { f.event.Unsubscribe(f.ids[1]); }, "abcd", "acd"},
        {"subscribes a new one",
         [](Fixture& f) {
             if (f.ids.size() == 4) f.ids.push_back(f.event.Subscribe([&f] { f.calls += 'e'; }));
         },
         "abcd", "abcde"},
        {"clears the event", [](Fixture& f) { f.event.Clear(); }, "ab", ""},
        {"unsubscribes a later one and subscribes it again",
         [](Fixture& f) {
             if (f.ids.size() != 4) return;
             f.event.Unsubscribe(f.ids[2]);
             f.ids.push_back(f.event.Subscribe([&f] { f.calls += 'c'; }));
         },
         "abd", "abdc"},
        {"raises the event again",
         [](Fixture& f) {
             static int depth = 0;
             if (depth++ == 0) f.event.Raise();
             --depth;
         },
         "aabcdbcd", "aabcdbcd"},
    };
    for (const Case& c : cases) {
        this->event.Clear();
        this->SubscribeFour(c.inB);
        this->calls.clear();
        this->event.Raise();
        EXPECT_EQ(this->calls, c.first) << c.what << ": the raise it happened in";
        this->calls.clear();
        this->event.Raise();
        EXPECT_EQ(this->calls, c.second) << c.what << ": the next raise";
    }
}

// An owner that unsubscribes in its destructor, as owners do. Its handler looks itself up in the
// list of destroyed owners before touching anything, so a call into a destroyed owner shows as '!'
// instead of reading freed memory.
template <class Event>
struct PlainOwner {
    Event& event;
    std::string& calls;
    std::vector<const void*>& destroyed;
    SubscriptionId id = 0;
    PlainOwner(Event& e, std::string& c, std::vector<const void*>& d)
        : event(e), calls(c), destroyed(d) {
        id = event.Subscribe([self = this, &c, &d] {
            const bool gone = std::find(d.begin(), d.end(), self) != d.end();
            c += gone ? '!' : 'L';
        });
    }
    ~PlainOwner() {
        event.Unsubscribe(id);
        destroyed.push_back(this);
    }
};

TYPED_TEST(RaiseRule, AHandlerThatDestroysALaterOwnerIsNeverFollowedIntoIt) {
    std::vector<const void*> destroyed;
    std::unique_ptr<PlainOwner<TypeParam>> later;
    // Subscribed first, it runs first: the owner after it is gone before its turn.
    this->event.Subscribe([&] {
        this->calls += 'k';
        later.reset();
    });
    later = std::make_unique<PlainOwner<TypeParam>>(this->event, this->calls, destroyed);
    this->event.Raise();
    EXPECT_EQ(this->calls, "k") << "'!': the destroyed owner's handler was called";
    this->event.Raise();
    EXPECT_EQ(this->calls, "kk");
}

class Hearer : public Behaviour {
    TF_COMPONENT(Hearer)
public:
    std::string* calls = nullptr;
    char mark = '?';
    void Hear() { *calls += mark; }
};

TYPED_TEST(RaiseRule, AMemberHandlerIsSkippedOnceItsObjectIsGone) {
    auto make = [&](char mark) {
        auto* h = GameObject::Create(std::string(1, mark))->template AddComponent<Hearer>();
        h->calls = &this->calls;
        h->mark = mark;
        return h;
    };
    Hearer* x = make('x');
    Hearer* y = make('y');
    this->event.Subscribe(x, &Hearer::Hear);
    this->event.Subscribe(y, &Hearer::Hear);
    this->event.Raise();
    Destroy(x->gameObject());
    this->world.Step(0.01f);
    this->event.Raise();
    this->event.Unsubscribe(y, &Hearer::Hear);
    this->event.Raise();
    EXPECT_EQ(this->calls, "xyy");
}

}  // namespace
}  // namespace tf::test
