// One level of the shipped game, played headless from the main menu by the autoplay bot, measured
// with the game's own frame statistics (the STATS figures) and the allocation counter: prints the
// bot's AUTOPLAY line, the STATS line of the whole run, and one STEADY line for the frames of the
// level after a warm-up (their simulation times and heap allocations per frame).
//
//   bench_levels Career:1 [--data-dir DIR] [--seed N] [--frames N] [--warmup N] [--trace N]
//
// --trace N prints the call stack of every allocation in the first N steady frames that allocate
// (stderr). bench/levels/run plays every level and prints the table.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/AutoplayRun.h"
#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/GameSetup.h"
#include "app/Services.h"
#include "bench/combat/AllocationCounter.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/autoplay/AutoplayBot.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kLevelScene = "MainScene";

struct BenchOptions {
    tf::app::Options game;
    long warmup = 120;  // frames of the level left out before the steady state
    long trace = 0;
};

bool ParseArgs(int argc, char** argv, BenchOptions& b) {
    if (argc < 2) return false;
    b.game.headless = true;
    b.game.autoplay = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--data-dir")
            b.game.dataDir = value;
        else if (flag == "--seed")
            b.game.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (flag == "--frames")
            b.game.frames = std::strtol(value.c_str(), nullptr, 10);
        else if (flag == "--warmup")
            b.warmup = std::strtol(value.c_str(), nullptr, 10);
        else if (flag == "--trace")
            b.trace = std::strtol(value.c_str(), nullptr, 10);
        else
            return false;
    }
    return (argc % 2) == 0;
}

// Simulation times and allocations of the level's frames after the warm-up.
struct Steady {
    tf::app::TimeHistogram sim;
    long frames = 0;
    long allocations = 0, bulletAllocations = 0;
    long maxPerFrame = 0, framesWithAllocations = 0;
};

int Play(const BenchOptions& b) {
    using namespace tf;
    std::string error;
    const auto target = game::autoplay::ParseAutoplayTarget(b.game.autoplay, &error);
    if (!target) {
        std::fprintf(stderr, "bench_levels: %s\n", error.c_str());
        return 2;
    }
    World world;
    world.SetLockstep(true);
    app::FrameStats stats;
    app::GameWorld game = app::AssembleGameWorld(world, b.game);
    if (!app::LoadFirstScene(world, b.game, &error)) {
        std::fprintf(stderr, "bench_levels: %s\n", error.c_str());
        return 1;
    }
    auto bot = std::make_unique<game::autoplay::AutoplayBot>(*target, game.scripted());
    const long frames = b.game.frames >= 0 ? b.game.frames : app::kAutoplayFrameLimit;
    Steady steady;
    long levelFrames = 0, traced = 0;
    for (long f = 0; f < frames && !bot->finished() && !world.quitRequested(); ++f) {
        const bool inLevel = SceneManager::GetActiveScene().name == kLevelScene;
        const bool measured = inLevel && levelFrames++ >= b.warmup;
        const bool trace = measured && traced < b.trace;
        if (measured) {
            bench::SetTraceAllocations(trace);
            bench::StartCounting();
        }
        stats.BeginFrame();
        world.Step(kStep);
        stats.EndFrame(world);
        if (measured) {
            const bench::AllocationCount n = bench::StopCounting();
            bench::SetTraceAllocations(false);
            if (trace && n.total() > 0) {
                std::fprintf(stderr, "--- frame %ld: %ld allocations\n", world.frameCount(),
                             n.total());
                ++traced;
            }
            steady.sim.Add(stats.recent(0).simMs);
            ++steady.frames;
            steady.allocations += n.news;
            steady.bulletAllocations += n.bullet;
            steady.maxPerFrame = std::max(steady.maxPerFrame, n.total());
            steady.framesWithAllocations += n.total() > 0;
        }
        bot->Tick(kStep);  // the player, not the game: outside the counted frame
    }
    if (!bot->error().empty()) {
        std::fprintf(stderr, "bench_levels: autoplay: %s\n", bot->error().c_str());
        return 1;
    }
    std::printf("%s\n", game::autoplay::FormatAutoplayLine(bot->result()).c_str());
    std::printf("%s\n", stats.FormatLine().c_str());
    const double n = steady.frames ? double(steady.frames) : 1;
    std::printf(
        "STEADY {\"frames\":%ld,\"sim_ms\":{\"mean\":%.3f,\"p50\":%.3f,\"p99\":%.3f,\"max\":%.3f},"
        "\"allocs_per_frame\":%.2f,\"bullet_allocs_per_frame\":%.2f,\"allocs_max\":%ld,"
        "\"frames_with_allocs_pct\":%.1f,\"objects\":%zu}\n",
        steady.frames, steady.sim.mean(), steady.sim.Percentile(0.5), steady.sim.Percentile(0.99),
        steady.sim.max(), double(steady.allocations + steady.bulletAllocations) / n,
        double(steady.bulletAllocations) / n, steady.maxPerFrame,
        100.0 * double(steady.framesWithAllocations) / n, world.objects().size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions b;
    if (!ParseArgs(argc, argv, b)) {
        std::fprintf(stderr,
                     "usage: bench_levels MODE:LEVEL [--data-dir DIR] [--seed N] [--frames N] "
                     "[--warmup N] [--trace N]\n");
        return 2;
    }
    tf::bench::HookBulletAllocator();
    std::string error;
    if (!tf::app::CheckCommandLineFiles(b.game, &error)) {
        std::fprintf(stderr, "bench_levels: %s\n", error.c_str());
        return 2;
    }
    tf::Random::InitState(b.game.seed.value_or(0x5EEDull));
    if (!tf::app::PrepareAutoplayFolder(b.game, &error) ||
        !tf::app::StartProcessServices(b.game, &error)) {
        std::fprintf(stderr, "bench_levels: %s\n", error.c_str());
        tf::app::RemoveAutoplayFolder();
        return 1;
    }
    const int rc = Play(b);
    tf::app::StopProcessServices();
    tf::app::RemoveAutoplayFolder();
    return rc;
}
