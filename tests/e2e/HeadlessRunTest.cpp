// Headless runs repeat: the same seed, content and input give the same log, line for line and
// frame numbers included, whether the machine is idle or the run shares its one core with a busy
// process. The scenario (MenuToPause.json) plays the shipped game from a fresh data folder:
// first-launch panels, level selection, the loading screen, the first play's tutorial, back to
// the menu, the level again through the loading screen, the instruction, a walk, and Escape.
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

namespace {

namespace fs = std::filesystem;

using triform::test::FirstAllowedCpu;
using triform::test::StartBusyProcess;

// Runs the game with `args`, pinned to `cpu` if given; its output goes to `output`. The exit
// code, or -1 when it did not exit normally.
int RunGame(const std::vector<std::string>& args, std::optional<int> cpu, const fs::path& output) {
    return triform::test::RunGame({.args = args, .output = output, .cpu = cpu});
}

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(HeadlessRun, TheSameInputGivesTheSameLogOnAnIdleAndOnABusyCore) {
    const fs::path dir = fs::temp_directory_path() / ("triform-repeat-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto args = [&](const std::string& run) {
        return std::vector<std::string>{"--headless",
                                        "--seed",
                                        "7",
                                        "--frames",
                                        "1760",
                                        "--content",
                                        TRIFORM_CONTENT_DIR,
                                        "--input",
                                        TRIFORM_SOURCE_DIR "/tests/e2e/MenuToPause.json",
                                        "--log",
                                        (dir / (run + ".log")).string(),
                                        "--data-dir",
                                        (dir / run).string()};
    };
    const int idleExit = RunGame(args("idle"), std::nullopt, dir / "idle.out");
    const int cpu = FirstAllowedCpu();
    const pid_t busy = StartBusyProcess(cpu);
    ASSERT_GT(busy, 0);
    const int busyExit = RunGame(args("busy"), cpu, dir / "busy.out");
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);

    ASSERT_EQ(idleExit, 0) << "see " << (dir / "idle.out");
    ASSERT_EQ(busyExit, 0) << "see " << (dir / "busy.out");
    const auto idle = Lines(dir / "idle.log"), loaded = Lines(dir / "busy.log");
    // The scenario got where it meant to: gameplay through the loading screen, twice, then the
    // pause that the timeline's Escape asks for.
    EXPECT_TRUE(Contains(idle, "info loadedMainScene"));
    EXPECT_TRUE(Contains(idle, "info onGameStart"));
    EXPECT_TRUE(Contains(idle, "info onPause"));
    for (size_t i = 0; i < std::max(idle.size(), loaded.size()); ++i) {
        const std::string a = i < idle.size() ? idle[i] : "(no line)";
        const std::string b = i < loaded.size() ? loaded[i] : "(no line)";
        ASSERT_EQ(a, b) << "line " << i + 1 << " differs between the idle and the busy run";
    }
    EXPECT_FALSE(Contains(idle, " error "));
    fs::remove_all(dir);
}

}  // namespace
