// Frame cost of Career 1 with 60 ground enemies and 10 enemy craft active around the robot, on
// the null renderer at a fixed 1/60 s step: mean / p99 / max of World::Step, and of the
// simulation alone (the step less the null renderer's own frame build: culling and batching of
// the city's renderers, which the enemies hardly change), the path
// computations per frame (paths handed to the crowd from the agents' shared queue, plus the
// enemies' own reachability paths) and the heap allocations made in the measured frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/combat/AllocationCounter.h"
#include "bench/enemies/EnemyWorkload.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgentSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/RenderSystem.h"

namespace tf::bench {
namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kWarmUpFrames = 600;  // 10 s: walks, detections and cool-downs out of step

struct FrameSample {
    double seconds = 0;
    double render = 0;  // the render system's part of it
    long allocations = 0;
    int served = 0;   // paths handed to the crowd
    int queries = 0;  // reachability paths computed on the spot
    int pending = 0;  // requests waiting after the frame
};

void RunEnemies(benchmark::State& state, const EnemyOptions& options, int pathBudget) {
    EnemyWorkload enemies;  // outlives the world
    World world;
    std::string error;
    if (!enemies.Build(world, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    NavAgentSystem& nav = NavAgentSystem::Of(world);
    const RenderSystem& render = *world.GetSystem<RenderSystem>();
    nav.SetPathBudget(pathBudget);
    for (int f = 0; f < kWarmUpFrames; ++f) {
        enemies.SteerRobot();
        world.Step(kStep);
    }
    std::vector<FrameSample> samples;
    samples.reserve(size_t(state.max_iterations));
    double walking = 0, following = 0, attacking = 0, craftDetecting = 0, craftAttacking = 0;
    const float healthBefore = enemies.robotHealthLost();
    for (auto _ : state) {
        enemies.SteerRobot();
        const long served = nav.pathsServed(), queries = NavMesh::pathQueries();
        StartCounting();
        const auto start = std::chrono::steady_clock::now();
        world.Step(kStep);
        const auto end = std::chrono::steady_clock::now();
        const AllocationCount counted = StopCounting();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples.push_back({seconds, render.stats().cpuMilliseconds * 1e-3, counted.total(),
                           int(nav.pathsServed() - served), int(NavMesh::pathQueries() - queries),
                           nav.pendingRequests()});
        const EnemyActivity a = enemies.Activity();
        walking += a.walking;
        following += a.following;
        attacking += a.attacking;
        craftDetecting += a.craftDetecting;
        craftAttacking += a.craftAttacking;
    }
    if (samples.empty()) return;

    const double frames = double(samples.size());
    double sum = 0;
    long allocations = 0, paths = 0;
    int mostServed = 0, mostQueries = 0, mostPaths = 0, mostPending = 0;
    for (const FrameSample& s : samples) {
        sum += s.seconds;
        allocations += s.allocations;
        paths += s.served + s.queries;
        mostServed = std::max(mostServed, s.served);
        mostQueries = std::max(mostQueries, s.queries);
        mostPaths = std::max(mostPaths, s.served + s.queries);
        mostPending = std::max(mostPending, s.pending);
    }
    const size_t p99 = std::min(samples.size() - 1, size_t(frames * 0.99));
    std::vector<double> sorted(samples.size()), sim(samples.size());
    double simSum = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sorted[i] = samples[i].seconds;
        sim[i] = samples[i].seconds - samples[i].render;
        simSum += sim[i];
    }
    std::sort(sorted.begin(), sorted.end());
    std::sort(sim.begin(), sim.end());
    state.counters["mean_ms"] = sum / frames * 1e3;
    state.counters["p99_ms"] = sorted[p99] * 1e3;
    state.counters["max_ms"] = sorted.back() * 1e3;
    state.counters["sim_mean_ms"] = simSum / frames * 1e3;
    state.counters["sim_p99_ms"] = sim[p99] * 1e3;
    state.counters["sim_max_ms"] = sim.back() * 1e3;
    state.counters["paths_per_frame"] = double(paths) / frames;
    state.counters["paths_max"] = mostPaths;
    state.counters["served_max"] = mostServed;
    state.counters["reach_max"] = mostQueries;
    state.counters["pending_max"] = mostPending;
    state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["walking"] = walking / frames;
    state.counters["following"] = following / frames;
    state.counters["attacking"] = attacking / frames;
    state.counters["craft_detecting"] = craftDetecting / frames;
    state.counters["craft_attacking"] = craftAttacking / frames;
    state.counters["enemies"] = enemies.groundEnemies();
    state.counters["craft"] = enemies.craft();
    state.counters["robot_damage"] = enemies.robotHealthLost() - healthBefore;
}

// The argument: the navigation layer's path budget per frame.
void BM_EnemiesFrame(benchmark::State& state) {
    RunEnemies(state, EnemyOptions{}, int(state.range(0)));
}
BENCHMARK(BM_EnemiesFrame)
    ->Arg(NavAgentSystem::kDefaultPathBudget)
    ->Arg(64)
    ->Iterations(3600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The level as shipped (its five enemies, no craft), the robot on the same walk: what the city,
// the robot and the null renderer cost without the crowd.
void BM_CareerOneAsShipped(benchmark::State& state) {
    EnemyOptions o;
    o.groundEnemies = 5;
    o.craft = 0;
    RunEnemies(state, o, NavAgentSystem::kDefaultPathBudget);
}
BENCHMARK(BM_CareerOneAsShipped)->Iterations(3600)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tf::bench

int main(int argc, char** argv) {
    tf::bench::HookBulletAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
