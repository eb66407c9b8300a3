#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/DemoScene.h"
#include "engine/core/World.h"

using namespace tf::app;

namespace {

ParseResult Parse(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("triform")};
    for (auto& a : args) argv.push_back(a.data());
    return ParseCommandLine(int(argv.size()), argv.data());
}

TEST(CommandLine, ParsesFlags) {
    auto r = Parse({"--headless", "--frames", "12", "--seed", "7", "--data-dir", "/tmp/x",
                    "--scene", "MainScene", "--log", "l.txt", "--content", "c"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 12);
    EXPECT_EQ(r.options.seed.value(), 7u);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.scene, "MainScene");
    EXPECT_EQ(r.options.logFile, "l.txt");
    EXPECT_EQ(r.options.contentDir, "c");
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsReportedPrecisely) {
    EXPECT_EQ(Parse(GetParam().args).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadCase{{"--frames"}, "--frames needs a value"},
                      BadCase{{"--frames", "-3"}, "--frames takes a whole number >= 0, got '-3'"},
                      BadCase{{"--frames", "ten"}, "--frames takes a whole number >= 0, got 'ten'"},
                      BadCase{{"--seed", "1x"}, "--seed takes a whole number, got '1x'"},
                      BadCase{{"--fly"}, "unknown option '--fly' (see --help)"}));

TEST(CommandLine, HelpListsEveryFlag) {
    std::string help = HelpText();
    for (const char* flag :
         {"--headless", "--frames", "--seed", "--data-dir", "--content", "--scene", "--log",
          "--settings", "--screenshot", "--input", "--autoplay", "--check", "--demo", "prefs"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST(DemoScene, SpawnsAndDestroysOverTime) {
    tf::World world;
    BuildDemoScene(world);
    for (int i = 0; i < 300; ++i) world.Step(1.0f / 60);
    DemoSummary s = SummarizeDemo(world);
    EXPECT_EQ(s.frames, 300);
    EXPECT_EQ(s.spawned, 19);  // one every 0.25 s over 5 s, the first after 0.25 s
    EXPECT_GT(s.destroyed, 10);
    EXPECT_GT(s.sceneryObjects, 0u);
    EXPECT_EQ(s.liveObjects, size_t(8 + 1 + s.sceneryObjects + s.spawned - s.destroyed));
}

}  // namespace
