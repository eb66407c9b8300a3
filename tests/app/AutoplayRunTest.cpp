// `triform --autoplay` run as a script runs it: headless, pinned to one processor, from a fresh
// data folder. The bot wins Career 1 through the front end and the first-play tutorial, a level
// the folder has not unlocked ends at once as locked, and a seed makes the run repeat exactly.
// It drives every Transport level to its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/app/AutoplayLine.h"
#include "tests/app/GameProcess.h"

namespace triform::test {
namespace {

namespace fs = std::filesystem;

class AutoplayRun : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("triform-autoplay-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Outcome {
        int rc = -1;
        std::string line;  // the AUTOPLAY line, empty when none
        std::string output;
    };
    Outcome Play(const std::vector<std::string>& args, const std::string& name) {
        Outcome o;
        const fs::path out = dir / (name + ".txt");
        o.rc = RunGame({args, out, std::nullopt, 0});
        std::ifstream in(out);
        for (std::string l; std::getline(in, l);) {
            o.output += l + "\n";
            if (l.rfind("AUTOPLAY ", 0) == 0) o.line = l;
        }
        return o;
    }
};

TEST_F(AutoplayRun, WinsCareerOneFromAFreshFolderThroughTheMenusAndTheTutorial) {
    const Outcome o = Play({"--headless", "--autoplay", "Career:1", "--seed", "7", "--log",
                            (dir / "log.txt").string()},
                           "career1");
    ASSERT_EQ(o.rc, 0) << o.output;
    ASSERT_TRUE(IsReport(o.line)) << o.line;
    EXPECT_EQ(Field(o.line, "outcome"), "\"won\"") << o.line;
    EXPECT_GE(std::stoi(Field(o.line, "score")), 1100) << "five rewards of 200 and the bonus";
    EXPECT_GT(std::stod(Field(o.line, "time_s")), 5);
    EXPECT_EQ(Field(o.line, "deaths"), "0");
    EXPECT_GT(std::stoi(Field(o.line, "health")), 0);
    // The way a player comes: the first-launch panels, the level selection, the tutorial that
    // sends the first player home, then the selection and loading again.
    std::ifstream log(dir / "log.txt");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(InOrder(all, {"loadedMainMenu", "loadedLevelSelection", "loadedLoading",
                              "loadedMainScene", "loadedMainMenu", "loadedLevelSelection",
                              "loadedLoading", "loadedMainScene", "onGameStart"}))
        << all;
    // The last line is the report.
    EXPECT_EQ(o.output.substr(o.output.size() - o.line.size() - 1), o.line + "\n");
}

// Transport: the bot drives the bus to the checkpoints the HUD points to and parks in them; the
// level is won by the cut scene at the last one (boarding, or leaving the prisoners off).
TEST_F(AutoplayRun, DrivesTransportOneToItsPickUpFromAFreshFolder) {
    const Outcome o =
        Play({"--headless", "--autoplay", "Transport:1", "--seed", "7", "--frames", "7200"}, "t1");
    ASSERT_EQ(o.rc, 0) << o.output;
    ASSERT_TRUE(IsReport(o.line)) << o.line;
    EXPECT_EQ(Field(o.line, "outcome"), "\"won\"") << o.line;
    EXPECT_GE(std::stoi(Field(o.line, "score")), 350) << "the park's bonus and the level's end";
    EXPECT_GT(std::stod(Field(o.line, "time_s")), 5) << "65 m to drive and a 5 s park";
    EXPECT_EQ(Field(o.line, "deaths"), "0");
}

TEST_F(AutoplayRun, WinsEveryTransportLevelFromAFolderThatHasThemOpen) {
    // A returning player: first launch, the tutorial and every Transport level behind them.
    const fs::path folder = dir / "open";
    for (const char* kv : {"Lang=1", "Policy=2", "Tutorial=1", "Transport=999"}) {
        const std::string s(kv);
        const auto eq = s.find('=');
        ASSERT_EQ(RunGame({{"prefs", "set", s.substr(0, eq), s.substr(eq + 1), "--type", "int",
                            "--data-dir", folder.string()},
                           dir / "prefs.txt",
                           std::nullopt,
                           0}),
                  0);
    }
    struct Case {
        const char* level;
        double atMostS;  // game seconds: the drive, the parks and their cut scenes
    };
    // Level 3 crosses the town (a pick-up, then ~180 m round corners to the drop-off) within
    // its 300 s.
    for (const Case c :
         {Case{"Transport:1", 40}, Case{"Transport:2", 40}, Case{"Transport:3", 120}}) {
        SCOPED_TRACE(c.level);
        const fs::path played = dir / "played";
        fs::remove_all(played);
        fs::copy(folder, played, fs::copy_options::recursive);
        const Outcome o = Play({"--headless", "--autoplay", c.level, "--seed", "3", "--frames",
                                "12000", "--data-dir", played.string()},
                               "transport");
        ASSERT_EQ(o.rc, 0) << o.output;
        ASSERT_TRUE(IsReport(o.line)) << o.line;
        EXPECT_EQ(Field(o.line, "outcome"), "\"won\"") << o.line;
        EXPECT_LT(std::stod(Field(o.line, "time_s")), c.atMostS) << o.line;
        EXPECT_EQ(Field(o.line, "deaths"), "0");
    }
}

TEST_F(AutoplayRun, ALevelTheFolderHasNotUnlockedEndsAtOnceAsLocked) {
    for (const char* level : {"Career:2", "Transport:3"}) {
        SCOPED_TRACE(level);
        const Outcome o = Play({"--headless", "--autoplay", level, "--frames", "600"}, "locked");
        ASSERT_EQ(o.rc, 0) << o.output;
        ASSERT_TRUE(IsReport(o.line)) << o.line;
        EXPECT_EQ(Field(o.line, "outcome"), "\"locked\"") << "well within 10 s of menus";
        EXPECT_EQ(Field(o.line, "time_s"), "0.0");
        EXPECT_EQ(o.output.find("loadedMainScene"), std::string::npos) << "never played";
    }
}

TEST_F(AutoplayRun, TheSameSeedGivesTheSameLine) {
    const Outcome a = Play({"--headless", "--autoplay", "Career:1", "--seed", "11"}, "a");
    const Outcome b = Play({"--headless", "--autoplay", "Career:1", "--seed", "11"}, "b");
    ASSERT_EQ(a.rc, 0) << a.output;
    ASSERT_FALSE(a.line.empty()) << a.output;
    EXPECT_EQ(a.line, b.line);
}

TEST_F(AutoplayRun, FramesCutTheRunShortAsATimeout) {
    const Outcome o = Play({"--headless", "--autoplay", "Career:1", "--frames", "900"}, "cut");
    ASSERT_EQ(o.rc, 0) << o.output;
    EXPECT_EQ(Field(o.line, "outcome"), "\"timeout\"") << o.line;
}

TEST_F(AutoplayRun, BadTargetsAndFlagsThatDoNotApplyAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--headless", "--autoplay", "Career"}, "MODE:LEVEL"},
        {{"--headless", "--autoplay", "Arcade:1"}, "unknown mode 'Arcade'"},
        {{"--headless", "--autoplay", "Career:0"}, "numbered from 1"},
        {{"--headless", "--autoplay", "Career:1", "--scene", "MainScene"}, "do not apply"},
        {{"--check", "--autoplay", "Career:1"}, "--autoplay does not apply"},
    };
    for (const Case& c : cases) {
        const Outcome o = Play(c.args, "bad");
        EXPECT_EQ(o.rc, 2) << o.output;
        EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
        EXPECT_TRUE(o.line.empty());
    }
    // A level the selection does not show.
    const Outcome o = Play({"--headless", "--autoplay", "Career:9"}, "nine");
    EXPECT_EQ(o.rc, 1) << o.output;
    EXPECT_NE(o.output.find("shows no Career level 9"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace triform::test
