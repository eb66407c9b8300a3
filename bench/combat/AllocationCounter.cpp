/*
 * Counts heap allocations between StartCounting and StopCounting, by replacing the global operator
 * new and by giving Bullet its own allocation functions. Both routes pass through Count, which
 * raises one of two counters and, if tracing is on, prints the call stack. Counting covers the
 * whole process, so other threads' allocations are included.
 */
#include "bench/combat/AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace tf::bench {
namespace {

// Atomic because any thread may allocate. The constant initial values matter too: allocations made
// during static initialisation already find counting switched off.
std::atomic<bool> g_counting{false};
std::atomic<long> g_news{0};
std::atomic<long> g_bullet{0};
// Not atomic, so change it only while nothing is being counted.
bool g_trace = false;
// Per thread, so one thread printing its stack does not hide allocations made by the others.
thread_local bool t_inTrace = false;

// backtrace() may allocate the first time it runs; the guard keeps that out of the count.
void Trace() {
    if (!g_trace || t_inTrace) return;
    t_inTrace = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    // Written with write() and not stdio, which could allocate a buffer. The length leaves out the
    // terminating zero.
    static const char kLine[] = "--- allocation\n";
    (void)!write(2, kLine, sizeof kLine - 1);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, n, 2);
    t_inTrace = false;
}

// Counts requests, not successes, because it runs before the memory is obtained. Relaxed order is
// enough: the counters guard no other data.
void Count(std::atomic<long>& counter) {
    if (!g_counting.load(std::memory_order_relaxed) || t_inTrace) return;
    counter.fetch_add(1, std::memory_order_relaxed);
    Trace();
}

void* Allocate(std::size_t size) {
    Count(g_news);
    // operator new must return a non-null pointer even for size 0, but malloc(0) may return null,
    // which would be taken for a failure below.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(g_news);
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + a - 1) / a * a;
    // Size 20 with alignment 16 gives (20 + 15) / 16 * 16 = 32. Size 0 rounds to 0, so one whole
    // alignment unit is requested instead.
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}

// Unlike the operator new path, failure is passed on as null and not thrown.
void* BulletAlloc(size_t size) {
    Count(g_bullet);
    return std::malloc(size);
}

void BulletFree(void* p) {
    std::free(p);
}

}  // namespace

void HookBulletAllocator() {
    // Bullet's default allocator is malloc / free as well, so blocks made before the hook are
    // freed correctly after it.
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
}

void StartCounting() {
    // Both counters are cleared before the switch goes on, so no counted allocation is wiped.
    g_news = 0;
    g_bullet = 0;
    g_counting = true;
}

AllocationCount StopCounting() {
    g_counting = false;
    return {g_news.load(), g_bullet.load()};
}

void SetTraceAllocations(bool on) {
    g_trace = on;
}

}  // namespace tf::bench

// --- the replaced global allocation functions ------------------------------------------------

void* operator new(std::size_t size) {
    return tf::bench::Allocate(size);
}
void* operator new[](std::size_t size) {
    return tf::bench::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms are noexcept, so a bad_alloc escaping from here would end the program; it
    // becomes null instead.
    try {
        return tf::bench::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return tf::bench::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return tf::bench::AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return tf::bench::AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return tf::bench::AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return tf::bench::AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

// Every delete form is a plain free, since malloc and aligned_alloc memory are both released that
// way. Size and alignment are therefore ignored, and null is harmless.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow forms of delete are called by the language when a constructor throws inside a new
// (std::nothrow) expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
