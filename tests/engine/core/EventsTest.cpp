/*
 * Exercises the routes by which one piece of code calls another: events subscribed by lambda or
 * member pointer, event lists bound to methods by name, messages sent to an object, and work
 * posted to the world from another thread. Handlers on Listener append to one vector owned by the
 * fixture, so a test compares both which calls happened and in what order. Destruction is
 * deferred, so tests about dead targets call Destroy and then step the world before they raise or
 * invoke.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/EventList.h"
#include "engine/core/Methods.h"
#include "engine/core/StaticEvent.h"
#include "engine/core/World.h"

using namespace tf;

namespace {

class Listener : public Behaviour {
    TF_COMPONENT(Listener)
public:
    // Shared by the Listener objects of the running test. SetUp points it at the current fixture's
    // vector, so a handler that ran before SetUp would dereference null.
    static inline std::vector<std::string>* sink = nullptr;
    std::string id;
    void Ping() { sink->push_back(id + ".Ping"); }
    void Score(int n) { sink->push_back(id + ".Score " + std::to_string(n)); }
    void OnGameStart() { sink->push_back(id + ".GameStart"); }
    void OnLevel(int n) { sink->push_back(id + ".Level " + std::to_string(n)); }
};

struct Events : ::testing::Test {
    World world;
    std::vector<std::string> calls;
    void SetUp() override {
        Listener::sink = &calls;
        // Name lookup for bindings and SendMessage finds only what is bound here. OnLevel needs no
        // entry because its test subscribes it by member pointer.
        MethodRegistry::Bind<Listener>("Ping", &Listener::Ping);
        MethodRegistry::Bind<Listener>("Score", &Listener::Score);
    }
    Listener* Make(const std::string& id) {
        auto* l = GameObject::Create(id)->AddComponent<Listener>();
        l->id = id;
        return l;
    }
};

TEST_F(Events, StaticEventWithoutSubscribersDoesNothing) {
    StaticEvent<> e;
    e.Raise();
    EXPECT_TRUE(e.empty());
}

TEST_F(Events, StaticEventUnsubscribeByMethodAndSkipsDestroyedOwners) {
    StaticEvent<int> level;
    Listener* a = Make("a");
    Listener* b = Make("b");
    level.Subscribe(a, &Listener::OnLevel);
    level.Subscribe(b, &Listener::OnLevel);
    level.Raise(1);
    level.Unsubscribe(a, &Listener::OnLevel);
    level.Raise(2);
    // Destroy alone leaves b in place until the frame ends, so the step must come before the third
    // raise.
    Destroy(b->gameObject());
    world.Step(0.01f);
    level.Raise(3);  // b is gone: its handler is skipped, nothing dangles
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Level 1", "b.Level 1", "b.Level 2"}));
}

TEST_F(Events, HandlerMayUnsubscribeItselfWhileRaising) {
    StaticEvent<> e;
    int n = 0;
    // Declared before Subscribe and captured by reference, because the handler needs the id that
    // Subscribe returns only after the lambda has been built.
    SubscriptionId id = 0;
    id = e.Subscribe([&] {
        ++n;
        e.Unsubscribe(id);
    });
    e.Subscribe([&] { ++n; });
    e.Raise();
    e.Raise();
    // The first raise runs both handlers although the first one removes itself midway, and the
    // second raise runs only the remaining one: 2 + 1 = 3.
    EXPECT_EQ(n, 3);
}

TEST_F(Events, ThreadSafeEventSubscribesFromManyThreads) {
    ThreadSafeStaticEvent<> e;
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // The handler outlives the thread that subscribes it, which works because hits belongs
            // to the test body. Eight threads with 100 subscriptions each give the 800 expected
            // below, so a lost insertion would show in the count.
            for (int i = 0; i < 100; ++i) e.Subscribe([&] { ++hits; });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(e.count(), 800u);
    e.Raise();
    EXPECT_EQ(hits.load(), 800);
}

TEST_F(Events, EventListCallsBindingsInOrderSkipsDestroyedThenCodeListeners) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* c = Make("c");
    EventList list;
    // The last value in a binding is the argument stored with it: Score would get 7, while Ping
    // takes none.
    list.bindings = {{a->gameObject(), "Listener", "Ping", {}},
                     {b->gameObject(), "Listener", "Score", 7},
                     {c->gameObject(), "Listener", "Ping", {}}};
    auto id = list.AddListener([&] { calls.push_back("code"); });
    Destroy(b->gameObject());
    world.Step(0.01f);
    list.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "c.Ping", "code"}));
    calls.clear();
    // Removes only listeners added from code; the bindings stay and are called by the next Invoke.
    list.RemoveAllListeners();
    list.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Ping", "c.Ping"}));
    (void)id;
}

TEST_F(Events, TypedEventListPassesItsValueToDynamicBindings) {
    Listener* a = Make("a");
    EventListT<int> changed;
    // A dynamic binding gets the value given to Invoke, so the stored 1 is ignored and 9 arrives.
    // The second binding keeps its stored 5.
    changed.bindings = {{a->gameObject(), "Listener", "Score", 1, /*dynamic=*/true},
                        {a->gameObject(), "Listener", "Score", 5, /*dynamic=*/false}};
    changed.Invoke(9);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Score 9", "a.Score 5"}));
}

TEST_F(Events, SendMessageReachesEveryBehaviourWithTheMethod) {
    Listener* a = Make("a");
    auto* second = a->gameObject()->AddComponent<Listener>();
    second->id = "a2";
    // The result is the number of behaviours that had the method, so two Listeners on one object
    // give 2 and an unbound name gives 0.
    EXPECT_EQ(SendMessage(*a->gameObject(), "Score", 3), 2);
    EXPECT_EQ(SendMessage(*a->gameObject(), "Missing"), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Score 3", "a2.Score 3"}));
}

TEST_F(Events, PostedWorkRunsOnTheMainThreadAndIsDroppedForDeadTargets) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    // The Refs are made in the capture list, on the main thread before the worker starts; the
    // worker only copies them into the queue.
    std::thread worker([&, ra = Ref<Object>(a), rb = Ref<Object>(b)] {
        world.Post(ra, [&] { calls.push_back("for a"); });
        world.Post(rb, [&] { calls.push_back("for b"); });
        world.Post([&] { calls.push_back("untargeted"); });
    });
    worker.join();
    EXPECT_TRUE(calls.empty());
    Destroy(b->gameObject());
    world.Step(0.01f);  // b is destroyed at the end of this frame, after the queue ran
    EXPECT_EQ(calls, (std::vector<std::string>{"for a", "for b", "untargeted"}));
    calls.clear();
    world.Post(Ref<Object>(a), [&] { calls.push_back("for a again"); });
    world.DestroySceneObjects(world.activeSceneHandle());  // a is gone before the queue drains
    world.Step(0.01f);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
