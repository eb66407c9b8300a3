// Remapping of handles while an instantiation copies the fields of a hierarchy.
#pragma once

#include <unordered_map>

#include "engine/core/Object.h"

namespace tf::detail {

struct RemapTable {
    std::unordered_map<Object*, Object*> map;  // original -> copy
};

// While alive, every Ref copied on this thread is remapped through `table`.
class RemapScope {
public:
    explicit RemapScope(const RemapTable& table) : m_prev(g_activeRemap) { g_activeRemap = &table; }
    ~RemapScope() { g_activeRemap = m_prev; }
    RemapScope(const RemapScope&) = delete;
    RemapScope& operator=(const RemapScope&) = delete;

private:
    const RemapTable* m_prev;
};

}  // namespace tf::detail
