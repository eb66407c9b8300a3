// The STATS line through the executable: `--stats` prints it once at exit, in the documented
// shape, with figures that agree with the run (frames, the scenes loaded in their order).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GameProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

struct GameOutput {
    int exitCode = -1;
    std::vector<std::string> stdoutLines;  // lines of the output that are not log lines
};

GameOutput RunGame(std::vector<std::string> args, const fs::path& dir) {
    const fs::path out = dir / "output.txt";
    args.insert(args.end(), {"--data-dir", (dir / "data").string()});
    GameOutput r;
    r.exitCode = triform::test::RunGame({.args = args, .output = out, .folder = dir});
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind('[', 0) != 0) r.stdoutLines.push_back(line);
    return r;
}

std::vector<std::string> Keys(const ordered_json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The shape every STATS line has, and the order within each time summary.
void ExpectStatsShape(const ordered_json& s, long frames) {
    ASSERT_EQ(Keys(s), (std::vector<std::string>{"frames", "sim_ms", "render_ms", "draw_calls",
                                                 "physics_steps", "peak_rss_mb", "load_ms"}));
    EXPECT_EQ(s["frames"].get<long>(), frames);
    for (const char* key : {"sim_ms", "render_ms"}) {
        SCOPED_TRACE(key);
        const ordered_json& t = s[key];
        ASSERT_EQ(Keys(t), (std::vector<std::string>{"mean", "p50", "p99", "max"}));
        for (const auto& v : t) ASSERT_TRUE(v.is_number());
        EXPECT_GE(t["p50"].get<double>(), 0);
        EXPECT_LE(t["p50"].get<double>(), t["p99"].get<double>());
        EXPECT_LE(t["p99"].get<double>(), t["max"].get<double>());
        EXPECT_LE(t["mean"].get<double>(), t["max"].get<double>());
    }
    ASSERT_EQ(Keys(s["draw_calls"]), (std::vector<std::string>{"mean", "max"}));
    // The menus and the level draw something every frame, the UI at least.
    EXPECT_GT(s["draw_calls"]["mean"].get<double>(), 0);
    EXPECT_LE(s["draw_calls"]["mean"].get<double>(), s["draw_calls"]["max"].get<double>());
    ASSERT_EQ(Keys(s["physics_steps"]), (std::vector<std::string>{"total", "max_per_frame"}));
    // 1/60 s frames of 0.02 s steps: one step in most frames, none in some, never two.
    EXPECT_GT(s["physics_steps"]["total"].get<long>(), frames / 2);
    EXPECT_LE(s["physics_steps"]["total"].get<long>(), frames);
    EXPECT_EQ(s["physics_steps"]["max_per_frame"].get<int>(), 1);
    EXPECT_GT(s["peak_rss_mb"].get<double>(), 1);
    for (const auto& v : s["load_ms"]) EXPECT_GE(v.get<double>(), 0);
}

class StatsLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("triform-stats-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StatsLine, PrintedOnceAtExitWithTheRunsFigures) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        long frames;
        std::vector<std::string> loads;  // scenes of load_ms, in order
        std::string lastLinePrefix;      // the line printed after STATS
    };
    const Case cases[] = {
        {"main menu", {"--headless", "--frames", "30"}, 30, {"MainMenu"}, ""},
        {"level", {"--headless", "--scene", "MainScene", "--frames", "5"}, 5, {"MainScene"}, ""},
        // The bot's run: the flow's scenes in the order they loaded, and AUTOPLAY stays last.
        {"autoplay",
         {"--headless", "--autoplay", "Career:1", "--seed", "1", "--frames", "400"},
         400,
         {"MainMenu", "LevelSelection", "Loading"},
         "AUTOPLAY "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.args;
        args.push_back("--stats");
        const GameOutput r = RunGame(args, dir);
        ASSERT_EQ(r.exitCode, 0);
        std::vector<size_t> at;
        for (size_t i = 0; i < r.stdoutLines.size(); ++i)
            if (r.stdoutLines[i].rfind("STATS ", 0) == 0) at.push_back(i);
        ASSERT_EQ(at.size(), 1u);
        if (!c.lastLinePrefix.empty()) {
            ASSERT_EQ(at[0] + 2, r.stdoutLines.size());
            EXPECT_EQ(r.stdoutLines.back().rfind(c.lastLinePrefix, 0), 0u);
        }
        const ordered_json s = ordered_json::parse(r.stdoutLines[at[0]].substr(6));
        ExpectStatsShape(s, c.frames);
        EXPECT_EQ(Keys(s["load_ms"]), c.loads);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
    }
}

TEST_F(StatsLine, NotPrintedWithoutTheFlag) {
    const GameOutput r = RunGame({"--headless", "--frames", "3"}, dir);
    ASSERT_EQ(r.exitCode, 0);
    for (const std::string& line : r.stdoutLines) EXPECT_NE(line.rfind("STATS", 0), 0u) << line;
}

}  // namespace
