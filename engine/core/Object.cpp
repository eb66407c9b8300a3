/*
 * Gives each Object a slot and a generation in one shared table and takes them back on
 * destruction, so a handle whose generation no longer matches resolves to null.
 */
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

void AcquireIdentity(Object& o) {
    if (o.m_index != 0) return;
    auto& t = Handles();
    if (!t.freeList.empty()) {
        o.m_index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        o.m_index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    auto& slot = t.slots[o.m_index];
    slot.ptr = &o;
    o.m_generation = slot.generation;
}

void ReleaseIdentity(Object& o) {
    // Already released, as when an object that was put away is destroyed.
    if (o.m_index == 0) return;
    auto& t = Handles();
    auto& slot = t.slots[o.m_index];
    slot.ptr = nullptr;
    // A handle to slot 5, generation 1, stops matching once this makes it 2. On wrap-around 0 is
    // skipped, the value an object without identity holds.
    if (++slot.generation == 0) slot.generation = 1;
    t.freeList.push_back(o.m_index);
    o.m_index = 0;
    o.m_generation = 0;
}

}  // namespace detail

Object::Object() {
    detail::AcquireIdentity(*this);
}

Object::~Object() {
    detail::ReleaseIdentity(*this);
}

}  // namespace tf
