// Cost of one preference write (a committed transaction in the write-ahead log) and one read
// (memory), per call. A slider dragged at 60 writes per second needs a write well under 1 ms.
// The store lives in $TRIFORM_BENCH_DIR when set (to measure a particular disk), else in /tmp.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace {

struct BenchStore {
    std::string dir;
    std::unique_ptr<tf::PreferenceStore> store;
    BenchStore() {
        const char* base = std::getenv("TRIFORM_BENCH_DIR");
        std::string tmpl = std::string(base ? base : "/tmp") + "/tf-bench-prefs-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        store = tf::PreferenceStore::Open(dir).store;
        if (!store) std::abort();
        for (int i = 0; i < 200; ++i) store->SetInt("key" + std::to_string(i), i);
    }
    ~BenchStore() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_WriteFloat(benchmark::State& state) {
    BenchStore b;
    float v = 0;
    for (auto _ : state) {
        v += 0.001f;
        benchmark::DoNotOptimize(b.store->SetFloat("Music", v));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteFloat)->Unit(benchmark::kMicrosecond);

void BM_WriteText(benchmark::State& state) {
    BenchStore b;
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            b.store->SetString("ID_" + std::to_string(n++ % 20), "ca-app-pub-0000000000000000"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMicrosecond);

void BM_ReadInt(benchmark::State& state) {
    BenchStore b;
    int n = 0;
    const std::string keys[] = {"key7", "key150", "missing", "key42"};
    for (auto _ : state) benchmark::DoNotOptimize(b.store->GetInt(keys[n++ & 3]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadInt)->Unit(benchmark::kNanosecond);

// One write followed by the sync point (what level end or pause costs on top of the writes).
void BM_WriteThenSync(benchmark::State& state) {
    BenchStore b;
    int n = 0;
    for (auto _ : state) {
        b.store->SetInt("Score", n++);
        benchmark::DoNotOptimize(b.store->Sync());
    }
}
BENCHMARK(BM_WriteThenSync)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
