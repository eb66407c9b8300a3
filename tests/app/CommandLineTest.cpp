/*
 * Runs the command-line parsers on lists of arguments and steps the demo scene in a world of its
 * own, without starting the program. Accepted lists are judged by the options they yield and the
 * frame times computed from those, refused ones by the exact text of the error. The help test
 * joins the two sides: it reads the flags out of the help text and gives each one back to the
 * parser.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "app/CommandLine.h"
#include "app/DemoScene.h"
#include "engine/core/World.h"

using namespace tf::app;

namespace {

// Builds the count and array that main would receive, with the program name first: two arguments
// give a count of 3. The pointers lead into the strings of args, which is taken by value and so
// lives until the parser returns. No null pointer follows the last entry here, so the parser has
// to go by the count.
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
    // Without the frame-time flags every headless frame lasts 1/60 s.
    for (long f : {1L, 2L, 500L}) EXPECT_FLOAT_EQ(HeadlessFrameTime(r.options, f), 1.0f / 60);
}

// Checks the length of single frames: every frame lasts one step, except the hitch frame, which
// lasts its own time. With a step of 1/120 and a hitch of 90:0.5, frame 89 lasts 1/120 s, frame 90
// half a second and frame 91 again 1/120 s.
TEST(CommandLine, FrameTimesFollowTheStepAndTheHitch) {
    struct Case {
        std::vector<std::string> args;
        float step;
        long hitchFrame;
        float hitchSeconds;
    };
    // A hitch frame of -1 matches no frame, so the 2 beside it is never expected in those rows. In
    // the third row the 2 does count: it is the length of a hitch given without seconds.
    const Case cases[] = {
        {{"--step", "1/30"}, 1.0f / 30, -1, 2},
        {{"--step", "0.008333"}, 0.008333f, -1, 2},
        {{"--hitch", "240"}, 1.0f / 60, 240, 2},
        {{"--step", "1/120", "--hitch", "90:0.5"}, 1.0f / 120, 90, 0.5f},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ParseResult r = Parse(args);
        ASSERT_EQ(r.error, "") << args[1];
        // The neighbours of 90 and 240 are there to show a hitch that lands one frame early or
        // late. Every row runs through the whole list, so frame 240 must also be an ordinary frame
        // when the hitch is on 90.
        for (long f : {1L, 89L, 90L, 91L, 239L, 240L, 241L}) {
            const float expected = f == c.hitchFrame ? c.hitchSeconds : c.step;
            EXPECT_FLOAT_EQ(HeadlessFrameTime(r.options, f), expected) << args[1] << " frame " << f;
        }
    }
}

// The arguments leave out the program name, which Parse adds. The error is compared whole, so
// rewording a message in the parser means changing it here as well.
struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsReportedPrecisely) {
    EXPECT_EQ(Parse(GetParam().args).error, GetParam().error);
}

// Each case becomes a test of its own, named by its index, so a case put in the middle renumbers
// those after it. Where two rules could apply, the expected text fixes which one is reported:
// --check with --step or --state-hash gets the message about --check, although --headless is
// missing too. The values 0 and 11 for --step lie on either side of the allowed range, and 1/0 is
// a fraction with no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadCase{{"--frames"}, "--frames needs a value"},
        BadCase{{"--frames", "-3"}, "--frames takes a whole number >= 0, got '-3'"},
        BadCase{{"--frames", "ten"}, "--frames takes a whole number >= 0, got 'ten'"},
        BadCase{{"--seed", "1x"}, "--seed takes a whole number, got '1x'"},
        BadCase{{"--fly"}, "unknown option '--fly' (see --help)"},
        // A data folder that would write where the player did not mean.
        BadCase{{"--data-dir", ""}, "--data-dir: the data folder is empty"},
        BadCase{{"--data-dir", "--headless"},
                "--data-dir: '--headless' looks like a flag, not a folder (write ./--headless for "
                "a folder of that name)"},
        BadCase{{"--data-dir", "/"},
                "--data-dir: '/' is the file-system root; give a folder of its own"},
        BadCase{{"--data-dir", "/tmp/../"},
                "--data-dir: '/tmp/../' is the file-system root; give a folder of its own"},
        BadCase{{"--check", "--stats"},
                "--check validates the content folder and exits; --stats does not apply to it"},
        BadCase{
            {"--check", "--state-hash"},
            "--check validates the content folder and exits; --state-hash does not apply to it"},
        BadCase{{"--state-hash"},
                "--state-hash needs --headless (a windowed run's frame times are not repeatable)"},
        // Frame times: seconds above 0 and at most 10, a hitch on a frame from 1, headless only.
        BadCase{{"--headless", "--step", "0"},
                "--step takes seconds above 0 and at most 10 (0.0333 or 1/30), got '0'"},
        BadCase{{"--headless", "--step", "1/0"},
                "--step takes seconds above 0 and at most 10 (0.0333 or 1/30), got '1/0'"},
        BadCase{{"--headless", "--step", "11"},
                "--step takes seconds above 0 and at most 10 (0.0333 or 1/30), got '11'"},
        BadCase{{"--headless", "--step", "fast"},
                "--step takes seconds above 0 and at most 10 (0.0333 or 1/30), got 'fast'"},
        BadCase{{"--headless", "--hitch", "0"},
                "--hitch takes FRAME (from 1) or FRAME:SECONDS (above 0, at most 10), got '0'"},
        BadCase{{"--headless", "--hitch", "50:-1"},
                "--hitch takes FRAME (from 1) or FRAME:SECONDS (above 0, at most 10), got "
                "'50:-1'"},
        BadCase{{"--step", "1/30"},
                "--step needs --headless (a window's frames take the time they take)"},
        BadCase{{"--check", "--step", "1/60"},
                "--check validates the content folder and exits; --step does not apply to it"},
        BadCase{{"--hitch", "50"},
                "--hitch needs --headless (a window's frames take the time they take)"},
        BadCase{{"--autoplay", "Career"},
                "--autoplay takes MODE:LEVEL (e.g. Career:1), got 'Career'"},
        BadCase{{"--autoplay", "Career:1", "--input", "run.json"},
                "--autoplay starts at the main menu and plays by itself; --demo, --scene and "
                "--input do not apply to it"},
        // Combinations in which a flag would do nothing or cannot work.
        BadCase{{"--headless", "--screenshot", "x.png", "--frames", "10"},
                "--screenshot needs a rendered frame and --headless renders none: run without "
                "--headless (without a display, scripts/screenshot renders offscreen)"},
        BadCase{{"--screenshot", "x.png", "--frames", "0"},
                "--screenshot needs --frames N with N >= 1"},
        BadCase{{"--demo", "--scene", "MainScene"},
                "--scene does not apply to --demo (the demo scene is built in code)"},
        BadCase{{"--demo", "--input", "t.json"},
                "--input does not apply to --demo (the demo reads no input)"},
        BadCase{{"--check", "--scene", "MainMenu"},
                "--check validates the content folder and exits; --scene does not apply to it"},
        BadCase{{"--check", "--headless"},
                "--check validates the content folder and exits; --headless does not apply to "
                "it"}));

// Every flag the help offers is one the parser takes, and no other: a flag in the help that is
// not read, or read but not offered, would do nothing a player can see.
TEST(CommandLine, HelpOffersExactlyTheFlagsTheParserTakes) {
    const std::string help = HelpText();
    std::vector<std::string> offered;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // A flag is offered on a line that starts with exactly two spaces and its dashes; deeper
        // indented lines and plain text are skipped.
        if (line.rfind("  --", 0) != 0) continue;
        std::istringstream words(line);
        std::string flag, value;
        // The second word is either the placeholder or the first word of the description. A flag
        // without a value therefore needs a description that does not begin with a capital, or it
        // would be given an argument below.
        words >> flag >> value;
        offered.push_back(flag);
        std::vector<std::string> args{flag};
        // A value placeholder is in capitals (N, DIR, FILE, NAME).
        if (!value.empty() && std::isupper(static_cast<unsigned char>(value[0])))
            args.push_back(flag == "--frames" || flag == "--seed" ? "3"
                           : flag == "--autoplay"                 ? "Career:1"
                           : flag == "--step"                     ? "1/30"
                           : flag == "--hitch"                    ? "100:2"
                                                                  : "x");
        // These three are refused without --headless, as the cases above show, so on their own
        // they would fail for a reason other than being unknown.
        if (flag == "--state-hash" || flag == "--step" || flag == "--hitch")
            args.push_back("--headless");
        EXPECT_EQ(Parse(args).error, "") << flag;
    }
    // The comparison covers order and repeats as well, so a new flag has to be added here at the
    // place where the help lists it.
    const std::vector<std::string> expected{
        "--help",     "--headless",   "--step",       "--hitch", "--frames",
        "--seed",     "--data-dir",   "--content",    "--scene", "--settings",
        "--log",      "--screenshot", "--input",      "--check", "--demo",
        "--autoplay", "--stats",      "--state-hash", "--record"};
    EXPECT_EQ(offered, expected);
    // Subcommands do not begin with dashes, so the loop above cannot collect them and they are
    // looked for by their text.
    EXPECT_NE(help.find("prefs list"), std::string::npos);
    EXPECT_NE(help.find("triform replay FILE"), std::string::npos);
}

// Replay has rules of its own: it accepts --headless together with --screenshot, a pair the main
// command line refuses, and it refuses --seed, which the main one takes.
TEST(CommandLine, ReplayTakesOneRecordingAndItsOwnFlags) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {{"replay", "r.json"}, ""},
        {{"replay", "r.json", "--headless", "--until", "120", "--screenshot", "o.png"}, ""},
        {{"replay"}, "replay: which recording? triform replay FILE"},
        {{"replay", "a.json", "b.json"},
         "replay: one recording at a time ('a.json', then 'b.json')"},
        {{"replay", "r.json", "--until", "0"},
         "replay: --until takes a frame number >= 1, got '0'"},
        {{"replay", "r.json", "--until"}, "replay: --until needs a value"},
        {{"replay", "r.json", "--seed", "3"}, "replay: unknown option '--seed' (see --help)"},
    };
    for (const Case& c : cases) {
        // This parser takes the strings directly, starting with the word replay and without a
        // program name, so Parse is not used.
        const auto r = tf::app::ParseReplayCommandLine(c.args);
        EXPECT_EQ(r.error, c.error) << c.args.back();
    }
    const auto r = tf::app::ParseReplayCommandLine({"replay", "r.json", "--until", "120"});
    EXPECT_EQ(r.options.file, "r.json");
    EXPECT_EQ(r.options.until, 120);
}

TEST(DemoScene, SpawnsAndDestroysOverTime) {
    tf::World world;
    BuildDemoScene(world);
    // 300 fixed steps of 1/60 s make 5 s of game time however fast the machine is, which is what
    // lets the counts below be exact.
    for (int i = 0; i < 300; ++i) world.Step(1.0f / 60);
    DemoSummary s = SummarizeDemo(world);
    EXPECT_EQ(s.frames, 300);
    EXPECT_EQ(s.spawned, 19);  // one every 0.25 s over 5 s, the first after 0.25 s
    EXPECT_GT(s.destroyed, 10);
    EXPECT_GT(s.sceneryObjects, 0u);
    // The books must balance: nine fixed objects and the scenery, plus the spawned ones not yet
    // destroyed. With 19 spawned and 12 destroyed, 7 remain, which makes 16 besides the scenery.
    EXPECT_EQ(s.liveObjects, size_t(8 + 1 + s.sceneryObjects + s.spawned - s.destroyed));
}

}  // namespace
