// Frame cost of a fight: 300 shots in flight (half laser bolts moved every frame, half missiles
// swept by physics) and 50 free-standing effects, on the null renderer, at a fixed 1/60 s step.
// Reports mean / p99 / max of the frame (the re-firing of ended shots plus World::Step) and the
// heap allocations made in the measured frames. The flight-only case fires and spawns nothing
// while it is measured, so any allocation it counts is made per shot or per effect per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/combat/AllocationCounter.h"
#include "bench/combat/CombatWorkload.h"
#include "engine/core/World.h"

namespace tf::bench {
namespace {

constexpr float kStep = 1.0f / 60;
// Every lane is first fired 3 per frame (so that shots end spread over time), then everything
// runs until each lane has been fired again at least once.
constexpr int kFirstShotsPerFrame = 3;
constexpr int kWarmUpFrames = 400;

struct FrameSample {
    double seconds = 0;
    long allocations = 0;
};

void RunCombat(benchmark::State& state, const CombatOptions& options) {
    CombatWorkload combat;  // outlives the world: shots report their end while it shuts down
    World world;
    std::string error;
    if (!combat.Build(world, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int f = 0; f < kWarmUpFrames; ++f) {
        combat.TopUp(kFirstShotsPerFrame, kFirstShotsPerFrame);
        world.Step(kStep);
    }
    const bool refire = options.refire;
    std::vector<FrameSample> samples;
    samples.reserve(size_t(state.max_iterations));
    long made = 0, bulletAllocations = 0;
    int fewestInFlight = combat.lanes();
    const bool trace = std::getenv("TF_BENCH_ALLOC_TRACE") != nullptr;
    SetTraceAllocations(trace);
    for (auto _ : state) {
        StartCounting();
        const auto start = std::chrono::steady_clock::now();
        if (refire) made += combat.TopUp(1 << 20, 1 << 20);
        fewestInFlight = std::min(fewestInFlight, combat.inFlight());
        world.Step(kStep);
        const auto end = std::chrono::steady_clock::now();
        const AllocationCount counted = StopCounting();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples.push_back({seconds, counted.total()});
        bulletAllocations += counted.bullet;
    }
    SetTraceAllocations(false);
    if (samples.empty()) return;

    const double frames = double(samples.size());
    double sum = 0;
    long allocations = 0, mostAllocations = 0, framesWithout = 0;
    for (const FrameSample& s : samples) {
        sum += s.seconds;
        allocations += s.allocations;
        mostAllocations = std::max(mostAllocations, s.allocations);
        if (s.allocations == 0) ++framesWithout;
    }
    std::vector<double> sorted(samples.size());
    std::transform(samples.begin(), samples.end(), sorted.begin(),
                   [](const FrameSample& s) { return s.seconds; });
    std::sort(sorted.begin(), sorted.end());
    const size_t p99 = std::min(sorted.size() - 1, size_t(frames * 0.99));
    state.counters["mean_ms"] = sum / frames * 1e3;
    state.counters["p99_ms"] = sorted[p99] * 1e3;
    state.counters["max_ms"] = sorted.back() * 1e3;
    state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["allocs_max"] = double(mostAllocations);
    state.counters["bullet_allocs_per_frame"] = double(bulletAllocations) / frames;
    state.counters["frames_no_alloc_pct"] = double(framesWithout) / frames * 100;
    state.counters["made_per_frame"] = double(made) / frames;
    state.counters["allocs_per_made"] = made ? double(allocations) / double(made) : 0;
    state.counters["in_flight_min"] = fewestInFlight;
    state.counters["effects"] = combat.liveEffects();
    state.counters["particles"] = double(CombatWorkload::liveParticles());
    state.counters["objects"] = double(world.objects().size());
}

void BM_CombatFrame(benchmark::State& state) {
    RunCombat(state, CombatOptions{});
}
BENCHMARK(BM_CombatFrame)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CombatFlightOnly(benchmark::State& state) {
    CombatOptions o;
    o.refire = false;
    RunCombat(state, o);
}
BENCHMARK(BM_CombatFlightOnly)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tf::bench

int main(int argc, char** argv) {
    // Before the first physics world: Bullet's own allocations are counted too.
    tf::bench::HookBulletAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
