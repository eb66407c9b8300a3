// Multicast events held in static fields: subscribe, unsubscribe, raise. Raising with no
// subscriber does nothing. The one rule of a raise, for every event type: it calls, in the order
// they were subscribed, the handlers that were subscribed when it began and are still subscribed
// when their turn comes. A handler subscribed during a raise is first called by the next raise;
// one unsubscribed during a raise (by an earlier handler, or by another thread) is not called
// again, not even by that raise; a handler bound to a member of an Object is skipped once that
// object is gone. No handler is called twice by one raise.
//
// `ThreadSafeStaticEvent` swaps its handler list under a lock held only for the swap, and may be
// subscribed, unsubscribed and raised from any thread. Once Unsubscribe (or Clear) returns, the
// handler is not running on any other thread and never starts again, so an owner may unsubscribe in
// its destructor while another thread raises; called from inside the handler itself, Unsubscribe
// does not wait for that call. A handler must not unsubscribe a handler that may be running on
// another thread whose handler unsubscribes it in turn (each would wait for the other). Handlers
// bound to an Object's member are raised on the objects' (main) thread: object handles are not
// read across threads.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace tf {

using SubscriptionId = uint64_t;

namespace detail {

// One subscription. The list holds it by pointer, so a raise's snapshot and the list share it:
// unsubscribing marks it, and a raise that has not reached it yet sees the mark.
template <class... Args>
struct EventHandler {
    SubscriptionId id = 0;
    const void* owner = nullptr;
    std::array<unsigned char, 16> method{};  // member pointer bytes, for unsubscribe by method
    bool keyed = false;
    bool tracksLife = false;
    Ref<Object> life;
    std::function<void(Args...)> fn;
    std::atomic<bool> subscribed{true};
    // Thread-safe events only: calls under way, so that an unsubscribe can wait for them.
    std::mutex gate;
    std::condition_variable idle;
    int running = 0;
};

template <class T, class M>
std::array<unsigned char, 16> MethodKey(M method) {
    static_assert(sizeof(M) <= 16, "member pointer too large");
    std::array<unsigned char, 16> key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
}

inline std::atomic<uint64_t>& NextSubscriptionId() {
    static std::atomic<uint64_t> id{1};
    return id;
}

// The handlers this thread is inside of, innermost last: an unsubscribe from inside a handler
// must not wait for its own caller.
inline thread_local std::vector<const void*> t_runningHandlers;

// Copy-on-write list of handlers; a raise iterates the list as it was when the raise began.
template <bool Atomic, class... Args>
class EventCore {
public:
    using Handler = EventHandler<Args...>;
    using List = std::vector<std::shared_ptr<Handler>>;
    using Ptr = std::shared_ptr<const List>;

    EventCore() = default;
    EventCore(const EventCore&) = delete;
    EventCore& operator=(const EventCore&) = delete;

    SubscriptionId Subscribe(std::function<void(Args...)> fn) {
        auto h = std::make_shared<Handler>();
        h->id = NextSubscriptionId()++;
        h->fn = std::move(fn);
        const SubscriptionId id = h->id;
        Update([&](List& l, List&) { l.push_back(h); });
        return id;
    }

    template <class T>
    SubscriptionId Subscribe(T* owner, void (T::*method)(Args...)) {
        auto h = std::make_shared<Handler>();
        h->id = NextSubscriptionId()++;
        h->owner = owner;
        h->method = MethodKey<T>(method);
        h->keyed = true;
        if constexpr (std::is_base_of_v<Object, T>) {
            h->tracksLife = true;
            h->life = Ref<Object>(static_cast<Object*>(owner));
        }
        h->fn = [owner, method](Args... a) { (owner->*method)(a...); };
        const SubscriptionId id = h->id;
        Update([&](List& l, List&) { l.push_back(h); });
        return id;
    }

    void Unsubscribe(SubscriptionId id) {
        Update([&](List& l, List& removed) {
            for (auto it = l.begin(); it != l.end(); ++it)
                if ((*it)->id == id) {
                    removed.push_back(*it);
                    l.erase(it);
                    return;
                }
        });
    }

    // Removes one subscription of that owner and method (as `event -= handler` does).
    template <class T>
    void Unsubscribe(T* owner, void (T::*method)(Args...)) {
        auto key = MethodKey<T>(method);
        Update([&](List& l, List& removed) {
            for (auto it = l.begin(); it != l.end(); ++it)
                if ((*it)->keyed && (*it)->owner == owner && (*it)->method == key) {
                    removed.push_back(*it);
                    l.erase(it);
                    return;
                }
        });
    }

    void Clear() {
        Update([](List& l, List& removed) {
            removed = std::move(l);
            l.clear();
        });
    }

    void Raise(Args... args) const {
        Ptr snap = Load();
        if (!snap) return;
        for (const std::shared_ptr<Handler>& h : *snap) {
            if constexpr (Atomic) {
                {
                    std::lock_guard lock(h->gate);
                    if (!h->subscribed.load(std::memory_order_relaxed)) continue;
                    ++h->running;
                }
                Running mark(*h);
                if (h->tracksLife && !h->life) continue;
                h->fn(args...);
            } else {
                if (!h->subscribed.load(std::memory_order_relaxed)) continue;
                if (h->tracksLife && !h->life) continue;
                h->fn(args...);
            }
        }
    }

    size_t count() const {
        Ptr snap = Load();
        return snap ? snap->size() : 0;
    }
    bool empty() const { return count() == 0; }

private:
    // A call of a thread-safe handler under way on this thread; ends it even if it throws.
    struct Running {
        Handler& h;
        explicit Running(Handler& handler) : h(handler) { t_runningHandlers.push_back(&h); }
        ~Running() {
            t_runningHandlers.pop_back();
            std::lock_guard lock(h.gate);
            if (--h.running == 0) h.idle.notify_all();
        }
    };

    Ptr Load() const {
        if constexpr (Atomic) {
            std::lock_guard lock(m_listMutex);
            return m_list;
        } else {
            return m_list;
        }
    }

    // Marks the removed handlers, so no raise under way calls them, and (thread-safe events)
    // waits for their calls on other threads to end.
    static void Retire(const List& removed) {
        for (const auto& h : removed) {
            if constexpr (Atomic) {
                const auto mine = std::count(t_runningHandlers.begin(), t_runningHandlers.end(),
                                             static_cast<const void*>(h.get()));
                std::unique_lock lock(h->gate);
                h->subscribed.store(false, std::memory_order_relaxed);
                h->idle.wait(lock, [&] { return h->running == mine; });
            } else {
                h->subscribed.store(false, std::memory_order_relaxed);
            }
        }
    }

    // `edit(list, removed)` changes a copy of the list and names what it took out; the copy then
    // takes the list's place, and raises under way keep the list they began with.
    template <class F>
    void Update(F&& edit) {
        List removed;
        {
            std::unique_lock<std::mutex> lock;
            if constexpr (Atomic) lock = std::unique_lock(m_listMutex);
            auto next = std::make_shared<List>(m_list ? *m_list : List{});
            edit(*next, removed);
            m_list = std::move(next);
        }
        Retire(removed);
    }

    // Thread-safe events: guards only the swap of the list pointer, never a handler's call.
    mutable std::mutex m_listMutex;
    Ptr m_list;
};

}  // namespace detail

template <class... Args>
class StaticEvent : public detail::EventCore<false, Args...> {};

template <class... Args>
class ThreadSafeStaticEvent : public detail::EventCore<true, Args...> {};

}  // namespace tf
