// The simulation state repeats: the same seed, content and input give the same state hash
// after the same number of steps, whether the machine is idle or the run shares its one core
// with a busy process. The bot plays a shipped Survival level from the main menu, so the hero, the
// enemies, the shots and the traffic all move; the hash of a shorter run differs, which shows
// the hash follows that movement.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/GameProcess.h"

#ifndef TRIFORM_HASH_STEPS
#define TRIFORM_HASH_STEPS 2000
#endif

namespace {

namespace fs = std::filesystem;

using triform::test::FirstAllowedCpu;
using triform::test::StartBusyProcess;

// The STATE_HASH line of a run's output, or "" when there is none.
std::string HashLine(const fs::path& output) {
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("STATE_HASH ", 0) == 0) return line;
    return "";
}

// Survival lasts past 10,000 steps with the bot playing it; the other modes end sooner.
constexpr const char* kLevel = "Survival:1";

TEST(StateHash, TheSameSeedAndInputGiveTheSameHashOnAnIdleAndOnABusyCore) {
    const long steps = TRIFORM_HASH_STEPS;
    const fs::path dir = fs::temp_directory_path() / ("triform-hash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto game = [&](const std::string& tag, long frames, std::optional<int> cpu) {
        const fs::path out = dir / (tag + ".out");
        const int rc = triform::test::RunGame(
            {.args = {"--headless", "--seed", "11", "--frames", std::to_string(frames), "--content",
                      TRIFORM_CONTENT_DIR, "--autoplay", kLevel, "--data-dir", (dir / tag).string(),
                      "--state-hash"},
             .output = out,
             .cpu = cpu});
        EXPECT_EQ(rc, 0) << "see " << out;
        return HashLine(out);
    };
    const std::string idle = game("idle", steps, std::nullopt);
    const int cpu = FirstAllowedCpu();
    const pid_t busy = StartBusyProcess(cpu);
    ASSERT_GT(busy, 0);
    const std::string loaded = game("busy", steps, cpu);
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
    const std::string shorter = game("shorter", steps - 300, std::nullopt);

    ASSERT_NE(idle, "") << "no STATE_HASH line in " << (dir / "idle.out");
    EXPECT_NE(idle.find("\"frames\":" + std::to_string(steps) + ","), std::string::npos)
        << idle << ": the run ended before its last step";
    EXPECT_EQ(idle, loaded) << "the busy run's state differs from the idle run's";
    EXPECT_NE(idle, shorter) << "300 steps fewer left the same hash: it does not follow the game";
    std::printf("state hash after %ld steps (%s): %s\n", steps, kLevel, idle.c_str());
    fs::remove_all(dir);
}

}  // namespace
