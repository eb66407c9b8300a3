// Cost of the frame loop itself: empty Update callbacks and running timed routines.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace {

// Times World::Step over many objects that do almost nothing: ten thousand behaviours with an
// empty Update, or a thousand whose coroutine resumes once per frame. Each benchmark fills its own
// world, takes one step outside the timed loop so that first-frame work stays out, then times one
// step per iteration.
class Empty : public tf::Behaviour {
    TF_COMPONENT(Empty)
public:
    void Update() override {}
};

class Ticker : public tf::Behaviour {
    TF_COMPONENT(Ticker)
public:
    long ticks = 0;
    tf::Routine Tick() {
        for (;;) {
            // The endless loop relies on this suspension: without it the first resume would never
            // return to the frame loop.
            co_await tf::NextFrame{};
            ++ticks;
        }
    }
};

void BM_EmptyUpdates(benchmark::State& state) {
    tf::World world;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) tf::GameObject::Create("e")->AddComponent<Empty>();
    world.Step(1.0f / 60);
    for (auto _ : state) world.Step(1.0f / 60);
    // The inverted rate is time per behaviour in seconds: 50 microseconds for 10000 behaviours
    // give 5e-9.
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RunningRoutines(benchmark::State& state) {
    tf::World world;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* t = tf::GameObject::Create("t")->AddComponent<Ticker>();
        t->StartCoroutine(t->Tick());
    }
    world.Step(1.0f / 60);
    for (auto _ : state) world.Step(1.0f / 60);
    state.counters["ns_per_routine"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunningRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
