/*
 * Counts heap traffic by defining the C allocation functions for the whole executable and keeping
 * running totals in shared atomics. Each replacement calls the C library first or last, whichever
 * leaves the block readable by malloc_usable_size, and reports it to Took or Gave. Both do nothing
 * until Start opens the counting window, and Stop closes it before reading the totals. In
 * sanitizer builds the replacements are compiled out and the figures stay zero.
 */
#include "tests/game/ads/HeapProbe.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
#define TF_HEAP_PROBE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TF_HEAP_PROBE 0
#endif
#endif
#ifndef TF_HEAP_PROBE
#define TF_HEAP_PROBE 1
#endif

namespace tf::test {
namespace {

std::atomic<bool> g_counting{false};
// Signed because a block taken before Start and freed while counting brings it below zero.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};
std::atomic<size_t> g_largest{0};
std::atomic<long long> g_count{0};

// Held bytes use the usable size, the one figure Gave can read back from the pointer, while the
// largest request uses the size asked for. Unused when the replacements are compiled out.
[[maybe_unused]] void Took(void* p, size_t asked) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const long long held =
        g_held.fetch_add((long long)malloc_usable_size(p), std::memory_order_relaxed) +
        (long long)malloc_usable_size(p);
    long long peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
    size_t largest = g_largest.load(std::memory_order_relaxed);
    while (asked > largest && !g_largest.compare_exchange_weak(largest, asked)) {
    }
    g_count.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] void Gave(void* p) {
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    g_held.fetch_sub((long long)malloc_usable_size(p), std::memory_order_relaxed);
}

}  // namespace

bool HeapProbe::Available() {
    return TF_HEAP_PROBE != 0;
}

void HeapProbe::Start() {
    g_counting = false;
    g_held = 0;
    g_peak = 0;
    g_largest = 0;
    g_count = 0;
    g_counting = true;
}

HeapFigures HeapProbe::Stop() {
    g_counting = false;
    return {g_peak.load(), g_largest.load(), g_count.load()};
}

}  // namespace tf::test

#if TF_HEAP_PROBE
// The C library's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    tf::test::Took(p, n);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    // When n * size overflows, calloc returns null and Took ignores the wrapped product.
    tf::test::Took(p, n * size);
    return p;
}
void* realloc(void* old, size_t n) {
    if (!old) return malloc(n);
    // The old block must be measured before realloc, which may free it. Taking it off first also
    // means the peak does not count the old and new blocks together.
    tf::test::Gave(old);
    void* p = __libc_realloc(old, n);
    // A failed realloc keeps the old block.
    tf::test::Took(p ? p : (n ? old : nullptr), n);
    return p;
}
void free(void* p) {
    tf::test::Gave(p);
    __libc_free(p);
}
void* memalign(size_t align, size_t n) {
    void* p = __libc_memalign(align, n);
    tf::test::Took(p, n);
    return p;
}
void* aligned_alloc(size_t align, size_t n) {
    return memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
    // Accepts powers of two from the pointer size up: 24 & 23 is 16, so 24 is refused. On either
    // error *out is left untouched.
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    return memalign(4096, n);
}
}
#endif
