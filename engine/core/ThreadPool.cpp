/*
 * Splits a range of items into chunks that the calling thread and the workers claim from one
 * shared atomic word. Run publishes a job, works on it as thread 0 and returns once its chunks are
 * done. Workers spin for the next generation, then sleep on m_wake. The pool holds one job at a
 * time, so a second Run must not begin before the first returns.
 */
#include "engine/core/ThreadPool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace tf {

namespace {

// Chunks per thread: enough that a thread held up by the machine leaves its share to others.
constexpr int kChunksPerThread = 4;
// The claim word keeps the chunk count in 16 bits.
constexpr int kMaxChunks = 0xffff;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

// The caller counts as a thread: 4 gives three workers, numbered 1 to 3, and 1 or less gives none.
ThreadPool::ThreadPool(int threads, std::chrono::microseconds spin) : m_spin(spin) {
    const int workers = std::max(threads, 1) - 1;
    m_workers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) m_workers.emplace_back([this, i] { WorkerLoop(i + 1); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        m_wake.notify_all();
    }
    for (std::thread& t : m_workers) t.join();
}

int ThreadPool::AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    return std::max(CPU_COUNT(&set), 1);
}

// With 4 threads, 1000 items and a grain of 10, the aim is 16 chunks, so a chunk is 1015 / 16 = 63
// items; Run then makes 16 chunks, the last with 55.
int ThreadPool::ChunkSize(int count, int grain) const {
    const int chunks = threadCount() * kChunksPerThread;
    int chunk = std::max({grain, 1, (count + chunks - 1) / chunks});
    return std::max(chunk, (count + kMaxChunks - 1) / kMaxChunks);
}

void ThreadPool::Run(int count, int grain, ChunkFn fn, void* ctx) {
    if (count <= 0) return;
    const int chunk = ChunkSize(count, grain);
    const int chunks = (count + chunk - 1) / chunk;
    if (chunks == 1 || m_workers.empty()) {
        for (int begin = 0; begin < count; begin += chunk)
            fn(ctx, begin, std::min(count, begin + chunk), 0);
        return;
    }
    m_fn = fn;
    m_ctx = ctx;
    m_count = count;
    m_chunk = chunk;
    m_done.store(0, std::memory_order_relaxed);
    const uint32_t generation = m_generation.load(std::memory_order_relaxed) + 1;
    // Generation in the top 32 bits, chunk count in the next 16, next chunk in the low 16. This
    // goes out before m_generation: a worker that saw the new generation with the old claim would
    // sit the job out.
    m_claim.store((uint64_t(generation) << 32) | (uint64_t(chunks) << 16),
                  std::memory_order_release);
    m_generation.store(generation);
    // A worker counts itself a sleeper before it checks the generation under the lock, so
    // either it sees the new generation or this sees it sleeping.
    if (m_sleepers.load() > 0) {
        // Without the lock, the notify could fall between a worker's check and its sleep and be
        // lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wake.notify_all();
    }
    RunChunks(generation, 0);
    for (int spins = 0; m_done.load(std::memory_order_acquire) < chunks; ++spins) {
        if (spins < 4096)
            CpuRelax();
        else
            std::this_thread::yield();  // a worker holding a chunk was put off the processor
    }
}

void ThreadPool::RunChunks(uint32_t generation, int thread) {
    uint64_t v = m_claim.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(v >> 32) != generation) return;
        const uint32_t chunks = uint32_t(v >> 16) & 0xffff, next = uint32_t(v) & 0xffff;
        if (next >= chunks) return;
        // A failed exchange reloads v and the loop tests it again, so a late worker cannot take a
        // chunk of another generation. Adding 1 cannot carry into the count, since next is below
        // chunks.
        if (!m_claim.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            continue;
        // The job cannot change before this chunk is counted done.
        const int begin = int(next) * m_chunk;
        m_fn(m_ctx, begin, std::min(m_count, begin + m_chunk), thread);
        // Pairs with the acquire load in Run, so the caller sees what the chunks wrote.
        m_done.fetch_add(1, std::memory_order_release);
        v = m_claim.load(std::memory_order_acquire);
    }
}

void ThreadPool::WorkerLoop(int thread) {
    uint32_t seen = 0;
    for (;;) {
        bool found = false;
        const auto until = std::chrono::steady_clock::now() + m_spin;
        for (int spins = 0; !found; ++spins) {
            found = m_generation.load(std::memory_order_acquire) != seen ||
                    m_stop.load(std::memory_order_relaxed);
            if (found) break;
            CpuRelax();
            // The clock is read only once in 64 spins.
            if ((spins & 63) == 63 && std::chrono::steady_clock::now() > until) break;
        }
        if (!found) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_sleepers.fetch_add(1);
            m_wake.wait(lock, [&] { return m_stop.load() || m_generation.load() != seen; });
            m_sleepers.fetch_sub(1);
        }
        if (m_stop.load()) return;
        seen = m_generation.load(std::memory_order_acquire);
        RunChunks(seen, thread);
    }
}

}  // namespace tf
