// Cost of playing a long, unsorted input timeline: 600 frames (10 s at 60 Hz) of a timeline whose
// actions, frame- and time-placed, are spread over those frames in shuffled order. The timeline
// is sorted once, so the cost grows with the number of actions, not with actions times frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "engine/input/ScriptedInput.h"

namespace {

constexpr int kFrames = 600;
constexpr double kStep = 1.0 / 60;

tf::InputTimeline Shuffled(int count) {
    std::mt19937 rng(7);
    tf::InputTimeline t;
    t.actions.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        tf::InputAction a;
        a.kind = tf::InputAction::Kind::Axis;
        a.name = i % 2 ? "Horizontal" : "Vertical";
        a.value = float(i % 3) - 1;
        if (i % 4 == 0)
            a.time = double(rng() % kFrames) * kStep;
        else
            a.frame = long(1 + rng() % kFrames);
        t.actions.push_back(std::move(a));
    }
    std::shuffle(t.actions.begin(), t.actions.end(), rng);
    return t;
}

void BM_UnsortedTimeline600Frames(benchmark::State& state) {
    const tf::InputTimeline timeline = Shuffled(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        tf::ScriptedInput input;
        tf::InputTimeline copy = timeline;
        state.ResumeTiming();
        input.SetTimeline(std::move(copy));
        tf::InputFrame frame;
        for (long f = 1; f <= kFrames; ++f) {
            frame = {};
            input.Sample({f, double(f - 1) * kStep}, frame);
        }
        if (!input.finished()) state.SkipWithError("timeline not played to the end");
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnsortedTimeline600Frames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
