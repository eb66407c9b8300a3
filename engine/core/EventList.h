// Event lists: ordered calls bound in scene data (target object, component type, method,
// argument), plus listeners added by code. Raising calls the bound ones in order, skipping
// targets that are gone, then the code listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Value.h"

namespace tf {

struct EventBinding {
    Ref<GameObject> target;
    std::string component;  // type name of the component on the target
    std::string method;
    Value argument;
    // Pass the event's own argument instead of `argument` (events that carry a value).
    bool dynamic = false;
};

namespace detail {
// Calls one data-bound binding; false if its target, component or method is missing.
bool InvokeBinding(const EventBinding& b, const Value* dynamicArg);
}  // namespace detail

template <class... Args>
class EventListT {
    static_assert(sizeof...(Args) <= 1, "event lists carry at most one argument");

public:
    using ListenerId = uint64_t;

    std::vector<EventBinding> bindings;

    ListenerId AddListener(std::function<void(Args...)> fn) {
        m_listeners.push_back({++m_nextId, std::move(fn)});
        return m_nextId;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(m_listeners, [&](const auto& l) { return l.first == id; });
    }
    // Removes the listeners added by code; the bindings from scene data stay.
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    int GetPersistentEventCount() const { return int(bindings.size()); }

    void Invoke(Args... args) const {
        // Copies: a call may edit this list (or destroy its owner).
        const std::vector<EventBinding> bound = bindings;
        for (const EventBinding& b : bound) {
            if constexpr (sizeof...(Args) == 1) {
                Value v = ToValue(args...);
                detail::InvokeBinding(b, &v);
            } else {
                detail::InvokeBinding(b, nullptr);
            }
        }
        const auto listeners = m_listeners;
        for (const auto& l : listeners) l.second(args...);
    }

private:
    template <class A>
    static Value ToValue(const A& a) {
        if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, int> ||
                      std::is_same_v<A, float> || std::is_same_v<A, std::string>)
            return Value(a);
        else
            return Value(Ref<Object>(a));
    }

    std::vector<std::pair<ListenerId, std::function<void(Args...)>>> m_listeners;
    ListenerId m_nextId = 0;
};

using EventList = EventListT<>;

}  // namespace tf
