// A fixed set of worker threads for data-parallel loops of a frame. ParallelFor splits an index
// range into chunks whose boundaries depend only on the range, the grain and the thread count;
// the calling thread and the workers take chunks until none is left, and the call returns when
// every chunk is done. Nothing is allocated per call. Workers spin briefly between calls (loops
// of one frame follow each other closely) and then sleep.
//
// The body runs concurrently on several threads: it must write only what belongs to its indices,
// or to the scratch of the thread index it is given (0 = the calling thread, 1.. = workers).
// One caller at a time; a body must not call ParallelFor on the same pool.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tf {

class ThreadPool {
public:
    // `threads` counts the calling thread: threads - 1 workers are started (none for 1). An idle
    // worker looks for the next loop for `spin` before it sleeps: the loops of one frame are a
    // fraction of a millisecond apart, and a sleeping thread takes tens of microseconds to wake
    // (far longer on a busy machine), more than a chunk of a small loop takes.
    explicit ThreadPool(int threads,
                        std::chrono::microseconds spin = std::chrono::microseconds(1000));
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int threadCount() const { return int(m_workers.size()) + 1; }

    // Processors this process may run on (its affinity mask), at least 1.
    static int AvailableProcessors();

    // The chunk size ParallelFor uses for `count` items: at least `grain`, and few enough chunks
    // per thread that claiming them costs little next to the work.
    int ChunkSize(int count, int grain) const;

    // Calls body(begin, end, thread) over [0, count) in chunks of ChunkSize(count, grain). A
    // range of one chunk runs on the calling thread alone, without waking anyone.
    template <class Body>
    void ParallelFor(int count, int grain, Body&& body) {
        auto call = [](void* ctx, int begin, int end, int thread) {
            (*static_cast<std::remove_reference_t<Body>*>(ctx))(begin, end, thread);
        };
        Run(count, grain, call, &body);
    }

private:
    using ChunkFn = void (*)(void* ctx, int begin, int end, int thread);
    void Run(int count, int grain, ChunkFn fn, void* ctx);
    void WorkerLoop(int thread);
    // Takes and runs chunks of job `generation` until none is left or the job has changed.
    void RunChunks(uint32_t generation, int thread);

    // The job being run: written by the caller before it publishes the job's generation.
    ChunkFn m_fn = nullptr;
    void* m_ctx = nullptr;
    int m_count = 0;
    int m_chunk = 1;
    // Generation (high 32 bits), chunk count (16 bits) and next chunk to take (low 16 bits) in
    // one word, so a worker that arrives late cannot take a chunk of a later job by mistake.
    std::atomic<uint64_t> m_claim{0};
    std::atomic<int> m_done{0};
    std::atomic<uint32_t> m_generation{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<bool> m_stop{false};
    std::chrono::microseconds m_spin;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::thread> m_workers;
};

}  // namespace tf
