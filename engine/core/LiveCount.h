// How many objects of a kind are alive: a member that counts itself in on construction (copies
// included) and out on destruction. For checks that a cycle of loads and unloads leaves as many
// textures or meshes as it found; one relaxed atomic add per object made, nothing per use.
#pragma once

#include <atomic>

namespace tf {

template <class Kind>
class LiveCount {
public:
    LiveCount() noexcept { s_live.fetch_add(1, std::memory_order_relaxed); }
    LiveCount(const LiveCount&) noexcept : LiveCount() {}
    LiveCount& operator=(const LiveCount&) noexcept { return *this; }
    ~LiveCount() { s_live.fetch_sub(1, std::memory_order_relaxed); }

    static long live() { return s_live.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<long> s_live{0};
};

}  // namespace tf
