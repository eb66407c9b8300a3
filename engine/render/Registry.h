// The live instances of one component type that a system walks every frame (renderers, cameras,
// lights, particle systems, canvases). Members join in OnEnable and leave in OnDisable, so the
// list holds exactly the enabled components of active objects and never a destroyed one.
#pragma once

#include <cstdint>
#include <vector>

namespace tf {

template <class T>
class Registry {
public:
    void Add(T* item, int64_t& slot) {
        if (slot >= 0) return;
        slot = int64_t(m_items.size());
        m_items.push_back(item);
        m_slots.push_back(&slot);
    }
    void Remove(int64_t& slot) {
        if (slot < 0) return;
        const size_t i = size_t(slot), last = m_items.size() - 1;
        if (i != last) {
            m_items[i] = m_items[last];
            m_slots[i] = m_slots[last];
            *m_slots[i] = int64_t(i);
        }
        m_items.pop_back();
        m_slots.pop_back();
        slot = -1;
    }
    const std::vector<T*>& items() const { return m_items; }

private:
    std::vector<T*> m_items;
    std::vector<int64_t*> m_slots;
};

}  // namespace tf
