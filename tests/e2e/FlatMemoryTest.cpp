// Resident memory stays flat while the shipped game is played level after level in one process:
// the autoplay bot goes round the levels through the real scene flow (as in the soak test), and
// the process's resident size (/proc/self/statm) is sampled every few thousand frames. After the
// warm-up (the first round, in which every cache meets its content), the highest sample may not
// pass the warm-up's highest by more than the bound. It also prints the allocations per frame
// after the warm-up, counted by this binary's operator new. The long variant (label "long") plays
// every level for TRIFORM_MEMORY_FRAMES frames with a 2 % bound; the fast one repeats Career 1
// and Transport 1 with a looser bound. Memory figures mean nothing under a sanitizer (it holds
// freed memory back and adds its own): there the test skips itself.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "tests/ProbeSummary.h"
#include "tests/e2e/LevelRounds.h"
#include "tests/e2e/SanitizerBuild.h"
#include "tests/e2e/ShippedGame.h"

#ifndef TRIFORM_MEMORY_FRAMES
#define TRIFORM_MEMORY_FRAMES 0  // the fast variant: Career 1 and Transport 1, three times
#endif

#if !TRIFORM_ASAN && !TRIFORM_TSAN
namespace {
std::atomic<long long> g_allocations{0};
}
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
long long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
#else
long long Allocations() {
    return 0;
}
#endif

namespace triform::e2e {
namespace {

constexpr long kLevelFrames = 10L * 60 * 60;
constexpr bool kLong = TRIFORM_MEMORY_FRAMES != 0;
constexpr long kSampleEvery = kLong ? 5000 : 500;
constexpr double kBound = kLong ? 0.02 : 0.05;

// Resident size of this process in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using FlatMemory = ShippedGame;

TEST_F(FlatMemory, ResidentMemoryStaysFlatAfterTheWarmUp) {
    if (kUnderSanitizer) GTEST_SKIP() << "resident memory means nothing under a sanitizer";
    OpenEveryLevel();
    Boot();
    LevelRounds rounds(*world, Input());
    ASSERT_TRUE(rounds.AwaitMainMenu(600));

    std::vector<AutoplayTarget> round = EveryShippedLevel();
    if (!kLong) round = {{game::LevelType::Career, 1}, {game::LevelType::Transport, 1}};
    const long frameTarget = kLong ? TRIFORM_MEMORY_FRAMES : 0;
    const size_t levelTarget = kLong ? 0 : 3 * round.size();

    bool warm = false;
    double warmMax = 0, warmEnd = 0, afterMax = 0, last = 0;
    long warmFrames = 0;
    long long warmAllocations = 0;
    long samples = 0;
    long long windowStart = Allocations();
    std::vector<double> windows;  // allocations per frame in each sample window after the warm-up
    long long stepStart = 0, inSteps = 0;  // allocations inside World::Step after the warm-up
    rounds.beforeFrame = [&](long) { stepStart = Allocations(); };
    rounds.afterFrame = [&](long frame) {
        if (warm) inSteps += Allocations() - stepStart;
        if (frame % kSampleEvery != 0) return;
        last = ResidentMiB();
        ++samples;
        const long long now = Allocations();
        if (warm) windows.push_back(double(now - windowStart) / double(kSampleEvery));
        windowStart = now;
        if (warm)
            afterMax = std::max(afterMax, last);
        else
            warmMax = std::max(warmMax, last);
    };
    long failures = 0;  // levels the bot did not bring to a result
    size_t levels = 0;
    while (kLong ? rounds.frames() < frameTarget : levels < levelTarget) {
        const AutoplayTarget& target = round[levels % round.size()];
        const long startFrame = rounds.frames();
        const LevelPlay play = rounds.Play(target, kLevelFrames);
        ++levels;
        if (!play.hasResult() || !play.backHome) {
            ++failures;
            // Where in the run, so that the run (which repeats exactly) can be taken up there.
            ADD_FAILURE() << LevelName(target) << ": " << game::autoplay::OutcomeName(play.outcome)
                          << " " << play.error << " (level " << levels << " of the run, from frame "
                          << startFrame << ")";
            if (!play.backHome) break;
        }
        if (!warm && levels == round.size()) {
            warm = true;
            warmEnd = ResidentMiB();
            warmMax = std::max(warmMax, warmEnd);
            warmFrames = rounds.frames();
            warmAllocations = Allocations();
        }
    }
    ASSERT_TRUE(warm) << "the warm-up round did not end";
    last = ResidentMiB();
    afterMax = std::max(afterMax, last);
    const long steadyFrames = rounds.frames() - warmFrames;
    const double perFrame =
        steadyFrames > 0 ? double(Allocations() - warmAllocations) / double(steadyFrames) : 0;
    const double perStep = steadyFrames > 0 ? double(inSteps) / double(steadyFrames) : 0;
    std::printf(
        "resident memory: warm-up max %.1f MiB (%.1f at its end, %ld frames), max after %.1f MiB "
        "(%+.2f %%), end %.1f MiB; %ld samples over %ld frames, %zu levels\n",
        warmMax, warmEnd, warmFrames, afterMax, 100.0 * (afterMax / warmMax - 1), last, samples,
        rounds.frames(), levels);
    std::sort(windows.begin(), windows.end());
    const double median = windows.empty() ? 0 : windows[windows.size() / 2];
    const double least = windows.empty() ? 0 : windows.front();
    std::printf(
        "allocations after the warm-up: %.1f per frame with the scene loads, %.1f in the median "
        "window of %ld frames, %.1f in the quietest; %.1f per frame inside World::Step, the rest "
        "in the bot\n",
        perFrame, median, kSampleEvery, least, perStep);
    const bool flat = afterMax <= warmMax * (1 + kBound);
    EXPECT_TRUE(flat) << "resident memory grew from " << warmMax << " to " << afterMax << " MiB";
    tf::test::PrintProbeSummary(kLong ? "resident memory flat within 2 % after warm-up"
                                      : "resident memory flat within 5 % (two levels)",
                                rounds.frames(), flat ? 0 : 1);
    tf::test::PrintProbeSummary(kLong
                                    ? "memory run: every level brought to its result"
                                    : "memory run (two levels): every level brought to its result",
                                long(levels), failures);
}

}  // namespace
}  // namespace triform::e2e
