// Counts heap allocations made while counting is switched on: every form of operator new in
// this executable (replaced in AllocationCounter.cpp) and Bullet's own allocator, which goes
// to malloc and not through operator new. For the benchmark executable only.
#pragma once

namespace tf::bench {

struct AllocationCount {
    long news = 0;    // operator new of any form
    long bullet = 0;  // Bullet's allocator
    long total() const { return news + bullet; }
};

// Sends Bullet's allocations through the counter. Call before the first physics world exists.
void HookBulletAllocator();

// Starts counting from zero / stops and gives what was counted since StartCounting.
void StartCounting();
AllocationCount StopCounting();

// While on, every counted allocation also prints its call stack to stderr (to find where a
// frame allocates). Switched on by the environment variable TF_BENCH_ALLOC_TRACE=1.
void SetTraceAllocations(bool on);

}  // namespace tf::bench
