// Multicast events held in static fields: subscribe, unsubscribe, raise. Raising with no
// subscriber does nothing; raising iterates a snapshot, so handlers may subscribe or unsubscribe
// while it runs. A handler bound to a member of an Object is skipped once that object is gone.
// `ThreadSafeStaticEvent` swaps its handler list by compare-and-swap and may be used from any
// thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace tf {

using SubscriptionId = uint64_t;

namespace detail {

template <class... Args>
struct EventEntry {
    SubscriptionId id = 0;
    const void* owner = nullptr;
    std::array<unsigned char, 16> method{};  // member pointer bytes, for unsubscribe by method
    bool keyed = false;
    bool tracksLife = false;
    Ref<Object> life;
    std::function<void(Args...)> fn;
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

// Copy-on-write list. `Holder` is either a plain shared_ptr or an atomic one.
template <bool Atomic, class... Args>
class EventCore {
public:
    using Entry = EventEntry<Args...>;
    using List = std::vector<Entry>;
    using Ptr = std::shared_ptr<const List>;

    SubscriptionId Subscribe(std::function<void(Args...)> fn) {
        Entry e;
        e.id = NextSubscriptionId()++;
        e.fn = std::move(fn);
        SubscriptionId id = e.id;
        Update([&](List& l) { l.push_back(e); });
        return id;
    }

    template <class T>
    SubscriptionId Subscribe(T* owner, void (T::*method)(Args...)) {
        Entry e;
        e.id = NextSubscriptionId()++;
        e.owner = owner;
        e.method = MethodKey<T>(method);
        e.keyed = true;
        if constexpr (std::is_base_of_v<Object, T>) {
            e.tracksLife = true;
            e.life = Ref<Object>(static_cast<Object*>(owner));
        }
        e.fn = [owner, method](Args... a) { (owner->*method)(a...); };
        SubscriptionId id = e.id;
        Update([&](List& l) { l.push_back(e); });
        return id;
    }

    void Unsubscribe(SubscriptionId id) {
        Update([&](List& l) { std::erase_if(l, [&](const Entry& e) { return e.id == id; }); });
    }

    // Removes one subscription of that owner and method (as `event -= handler` does).
    template <class T>
    void Unsubscribe(T* owner, void (T::*method)(Args...)) {
        auto key = MethodKey<T>(method);
        Update([&](List& l) {
            for (auto it = l.begin(); it != l.end(); ++it)
                if (it->keyed && it->owner == owner && it->method == key) {
                    l.erase(it);
                    return;
                }
        });
    }

    void Clear() {
        Update([](List& l) { l.clear(); });
    }

    void Raise(Args... args) const {
        Ptr snap = Load();
        if (!snap) return;
        for (const Entry& e : *snap) {
            if (e.tracksLife && !e.life) continue;
            e.fn(args...);
        }
    }

    size_t count() const {
        Ptr snap = Load();
        return snap ? snap->size() : 0;
    }
    bool empty() const { return count() == 0; }

private:
    Ptr Load() const {
        if constexpr (Atomic)
            return m_list.load(std::memory_order_acquire);
        else
            return m_list;
    }

    template <class F>
    void Update(F&& edit) {
        if constexpr (Atomic) {
            Ptr cur = m_list.load(std::memory_order_acquire);
            for (;;) {
                auto next = std::make_shared<List>(cur ? *cur : List{});
                edit(*next);
                if (m_list.compare_exchange_weak(cur, Ptr(std::move(next)),
                                                 std::memory_order_acq_rel))
                    return;
            }
        } else {
            auto next = std::make_shared<List>(m_list ? *m_list : List{});
            edit(*next);
            m_list = std::move(next);
        }
    }

    std::conditional_t<Atomic, std::atomic<Ptr>, Ptr> m_list{};
};

}  // namespace detail

template <class... Args>
class StaticEvent : public detail::EventCore<false, Args...> {};

template <class... Args>
class ThreadSafeStaticEvent : public detail::EventCore<true, Args...> {};

}  // namespace tf
