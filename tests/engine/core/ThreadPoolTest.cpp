#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/ThreadPool.h"

using namespace tf;

namespace {

struct ForCase {
    const char* name;
    int threads, count, grain;
};

class PoolRanges : public ::testing::TestWithParam<ForCase> {};

// Every index is visited exactly once, in the chunks the split promises, each on a thread of the
// pool; the loop is repeated so that workers arriving late for one loop meet the next.
TEST_P(PoolRanges, VisitsEveryIndexOnceInTheDeterministicChunks) {
    const ForCase& c = GetParam();
    ThreadPool pool(c.threads);
    ASSERT_EQ(pool.threadCount(), c.threads);
    const int chunk = pool.ChunkSize(c.count, c.grain);
    ASSERT_GE(chunk, std::max(c.grain, 1));
    std::set<std::pair<int, int>> want;
    for (int b = 0; b < c.count; b += chunk) want.insert({b, std::min(c.count, b + chunk)});
    for (int round = 0; round < 200; ++round) {
        std::vector<int> visits(size_t(c.count), 0);
        std::mutex m;
        std::set<std::pair<int, int>> got;
        bool threadsOk = true;
        pool.ParallelFor(c.count, c.grain, [&](int begin, int end, int thread) {
            for (int i = begin; i < end; ++i) ++visits[size_t(i)];
            std::lock_guard<std::mutex> lock(m);
            got.insert({begin, end});
            threadsOk = threadsOk && thread >= 0 && thread < c.threads;
        });
        ASSERT_EQ(got, want) << "round " << round;
        ASSERT_TRUE(threadsOk);
        ASSERT_EQ(std::count(visits.begin(), visits.end(), 1), c.count) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(ThreadPool, PoolRanges,
                         ::testing::Values(ForCase{"Empty", 4, 0, 8}, ForCase{"OneItem", 4, 1, 8},
                                           ForCase{"OneChunk", 8, 20, 32},
                                           ForCase{"SingleThread", 1, 1000, 16},
                                           ForCase{"ManyChunks", 8, 1000, 1},
                                           ForCase{"UnevenTail", 3, 1001, 64},
                                           ForCase{"MoreThreadsThanItems", 16, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadPool, ARangeOfOneChunkRunsOnTheCallerAlone) {
    ThreadPool pool(8);
    std::vector<int> threads;
    pool.ParallelFor(10, 16, [&](int, int, int thread) { threads.push_back(thread); });
    EXPECT_EQ(threads, std::vector<int>{0});
}

// A loop whose chunks wait for each other finishes only if several threads take part at once.
TEST(ThreadPool, WorkersRunChunksAtTheSameTimeAsTheCaller) {
    ThreadPool pool(4);
    std::atomic<int> arrived{0};
    std::atomic<bool> allMet{true};
    pool.ParallelFor(4, 1, [&](int, int, int) {
        arrived.fetch_add(1);
        // Bounded so that a broken pool fails the test instead of hanging it.
        long spins = 0;
        while (arrived.load() < 2 && ++spins < 2000000000L) {
        }
        if (arrived.load() < 2) allMet = false;
    });
    EXPECT_TRUE(allMet.load());
    EXPECT_EQ(arrived.load(), 4);
}

TEST(ThreadPool, ChunkSizeDependsOnlyOnCountGrainAndThreads) {
    ThreadPool a(6), b(6), c(2);
    for (int count : {0, 1, 100, 1000, 100000, 5000000})
        for (int grain : {1, 16, 128}) {
            EXPECT_EQ(a.ChunkSize(count, grain), b.ChunkSize(count, grain));
            EXPECT_GE(a.ChunkSize(count, grain), grain);
            // Few enough chunks to be claimed through one 16-bit counter.
            EXPECT_LE((count + a.ChunkSize(count, grain) - 1) / a.ChunkSize(count, grain), 0xffff);
        }
    EXPECT_GT(c.ChunkSize(1000, 1), a.ChunkSize(1000, 1));
}

TEST(ThreadPool, AvailableProcessorsIsAtLeastOne) {
    EXPECT_GE(ThreadPool::AvailableProcessors(), 1);
}

}  // namespace
