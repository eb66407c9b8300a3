// Frame cost of the city's life around a driving bus: the shipped gameplay scene at Transport
// level 1 on the null renderer, with 40 traffic cars (the manager's maximum raised to 40) and 60
// pedestrians around the bus, which drives along its street on a steady throttle. A frame is
// World::Step(1/60); reports mean / p99 / max and the live cars and pedestrians at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/GameSetup.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/kits/Pedestrians.h"
#include "engine/kits/Traffic.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace tf::bench {
namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kWarmUpFrames = 300;

void BM_TrafficAroundADrivingBus(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("triform-bench-traffic-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    DataFolder::SetPath(dir.string());
    PlayerPrefs::Open(dir.string());
    PlayerPrefs::SetInt("LevelType", 1);
    PlayerPrefs::SetInt("CurrentLevel", 0);
    PlayerPrefs::SetInt("Tutorial", 1);
    Screen::SetSize(1920, 1080);
    {
        World world;
        app::Options o;
        o.contentDir = TRIFORM_CONTENT_DIR;
        o.scene = "MainScene";
        ScriptedInput& input = app::AssembleGameWorld(world, o).scripted();
        std::string error;
        if (!app::LoadFirstScene(world, o, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The counts are set before the first frame, so that no other number is ever spawned.
        game::GameManager* gm = game::GameManager::ins.get();
        game::UIManager* ui = game::UIManager::ins.get();
        PedestrianSpawner* walkers =
            gm && gm->NPC_Humans ? gm->NPC_Humans->GetComponent<PedestrianSpawner>() : nullptr;
        TrafficManager* manager =
            gm && gm->AiManager ? gm->AiManager->GetComponent<TrafficManager>() : nullptr;
        if (!ui || !walkers || !manager) {
            state.SkipWithError("no hub, pedestrian spawner or traffic manager");
            return;
        }
        const bool life = state.range(0) != 0;
        walkers->count = life ? 60 : 0;
        manager->maxVehicles = life ? 40 : 0;
        for (int f = 0; f < 30; ++f) world.Step(kStep);
        EventSystem::Find()->TapPath(ui->gameObject()->name +
                                     "/HubCanvas/GameplayRoot/InstructionPanel/Ok");
        for (int f = 0; f < 3; ++f) world.Step(kStep);
        if (TrafficManager::live.get() != manager) {
            state.SkipWithError("the traffic did not start");
            return;
        }
        input.SetAxis("Vertical", 0.35f);  // about 7 m/s: the street lasts the whole run
        for (int f = 0; f < kWarmUpFrames; ++f) world.Step(kStep);

        std::vector<double> samples;
        samples.reserve(size_t(state.max_iterations));
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            world.Step(kStep);
            const auto end = std::chrono::steady_clock::now();
            const double s = std::chrono::duration<double>(end - start).count();
            state.SetIterationTime(s);
            samples.push_back(s);
        }
        if (!samples.empty()) {
            double sum = 0;
            for (double s : samples) sum += s;
            std::sort(samples.begin(), samples.end());
            const size_t p99 = std::min(samples.size() - 1, size_t(double(samples.size()) * 0.99));
            state.counters["mean_ms"] = sum / double(samples.size()) * 1e3;
            state.counters["p99_ms"] = samples[p99] * 1e3;
            state.counters["max_ms"] = samples.back() * 1e3;
        }
        TrafficSpawner* spawner = gm->AiManager.get();
        state.counters["cars"] = spawner ? spawner->liveCount() : 0;
        state.counters["pedestrians"] = double(walkers->pedestrians().size());
        const GameObject* bus = gm->Players[1].player.get();
        state.counters["bus_z"] = bus ? bus->transform()->position().z : 0;
        state.counters["bus_x"] = bus ? bus->transform()->position().x : 0;
    }
    PlayerPrefs::Close();
    fs::remove_all(dir);
}

// Arg 1: the city's life as described; arg 0: the same drive through an empty city, for the
// share the traffic and the pedestrians add.
BENCHMARK(BM_TrafficAroundADrivingBus)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tf::bench

BENCHMARK_MAIN();
