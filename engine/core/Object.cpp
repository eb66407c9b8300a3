#include "engine/core/Object.h"

#include <unordered_map>

#include "engine/core/Remap.h"

namespace tf {
namespace detail {

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

Object* RemapTarget(const RemapTable& table, Object* original) {
    auto it = table.map.find(original);
    return it == table.map.end() ? original : it->second;
}

}  // namespace detail

Object::Object() {
    auto& t = detail::Handles();
    if (!t.freeList.empty()) {
        m_index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        m_index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    auto& slot = t.slots[m_index];
    slot.ptr = this;
    m_generation = slot.generation;
}

Object::~Object() {
    auto& t = detail::Handles();
    auto& slot = t.slots[m_index];
    slot.ptr = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    t.freeList.push_back(m_index);
}

}  // namespace tf
