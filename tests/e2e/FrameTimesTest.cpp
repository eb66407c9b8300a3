// The game stays playable at other frame times and across a stall: the executable's headless run
// at 1/30, 1/60 and 1/120 s frames, and at 1/60 s with one 2 s frame in the middle of play, is
// played by the bot from a fresh save to a win of Career 1 and of Transport 1 and through
// Survival without a death; no frame runs more than the capped number of physics steps, and the
// stall costs at most that many. The fast variant plays the first 90 s of a Survival run with
// one seed; the long one (label "long") plays every case with three seeds and Survival to its
// end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "tests/ProbeSummary.h"
#include "tests/app/AutoplayLine.h"
#include "tests/app/GameProcess.h"

#ifndef TRIFORM_SURVIVAL_TO_THE_END
#define TRIFORM_SURVIVAL_TO_THE_END 0
#endif

namespace {

namespace fs = std::filesystem;
using triform::test::Field;

struct Schedule {
    const char* name;  // as the probe line names it
    const char* step;  // --step
    double stepSeconds;
    bool hitch;  // one 2 s frame 30 s into the run: past the menus, inside the level
};
constexpr Schedule kSchedules[] = {
    {"1/30 s", "1/30", 1.0 / 30, false},
    {"1/60 s", "1/60", 1.0 / 60, false},
    {"1/120 s", "1/120", 1.0 / 120, false},
    {"1/60 s with a 2 s hitch", "1/60", 1.0 / 60, true},
};
// The menus take the bot about 22 s; Career 1 and Transport 1 last 15 to 20 s more.
constexpr double kHitchAt = 30;

struct Level {
    const char* target;     // --autoplay
    const char* probeName;  // as the probe line names it
    const char* outcome;    // what a played level ends in
    double runSeconds;      // --frames as game seconds of the run; 0: to the level's result
};

struct PlayedRun {
    std::string autoplay, stats;  // the AUTOPLAY and STATS lines
    int exitCode = -1;
};

PlayedRun Play(const fs::path& dir, const Schedule& s, const Level& l, int seed) {
    std::vector<std::string> args{"--headless",         "--autoplay", l.target, "--seed",
                                  std::to_string(seed), "--step",     s.step,   "--content",
                                  TRIFORM_CONTENT_DIR,  "--stats"};
    if (s.hitch) {
        args.push_back("--hitch");
        args.push_back(std::to_string(long(std::lround(kHitchAt / s.stepSeconds))) + ":2");
    }
    if (l.runSeconds > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(long(std::lround(l.runSeconds / s.stepSeconds))));
    }
    const fs::path out = dir / "out.txt";
    PlayedRun r;
    r.exitCode = triform::test::RunGame({args, out});
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("AUTOPLAY ", 0) == 0) r.autoplay = line;
        if (line.rfind("STATS ", 0) == 0) r.stats = line;
    }
    return r;
}

// The most physics steps of one frame, from the STATS line; -1 without it.
int MostStepsInAFrame(const std::string& stats) {
    const std::string v = Field(stats, "max_per_frame");
    return v.empty() ? -1 : std::stoi(v);
}

TEST(FrameTimes, TheBotWinsAndSurvivesAtEveryFrameTimeAndAcrossAHitch) {
    const fs::path dir =
        fs::temp_directory_path() / ("triform-frame-times-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const double survival = TRIFORM_SURVIVAL_TO_THE_END ? 0 : 90;
    const Level levels[] = {
        {"Career:1", "career 1 won", "\"won\"", 0},
        {"Transport:1", "transport 1 won", "\"won\"", 0},
        {"Survival:1", TRIFORM_SURVIVAL_TO_THE_END ? "survival survived" : "survival 90 s alive",
         TRIFORM_SURVIVAL_TO_THE_END ? "\"survived\"" : "\"timeout\"", survival},
    };
    // The long variant plays each case with three seeds.
    const std::vector<int> seeds =
        TRIFORM_SURVIVAL_TO_THE_END ? std::vector<int>{5, 6, 7} : std::vector<int>{5};
    for (const Schedule& s : kSchedules) {
        for (const Level& l : levels) {
            int failures = 0;
            for (int seed : seeds) {
                SCOPED_TRACE(std::string(s.name) + ", " + l.target + ", seed " +
                             std::to_string(seed));
                const PlayedRun r = Play(dir, s, l, seed);
                const int most = MostStepsInAFrame(r.stats);
                const bool played = r.exitCode == 0 && Field(r.autoplay, "outcome") == l.outcome &&
                                    Field(r.autoplay, "deaths") == "0";
                // A hitch takes the capped frame's steps; no other frame comes near them.
                const bool bounded =
                    most >= 1 && most <= tf::Time::kMaximumFixedStepsPerFrame &&
                    (!s.hitch || most >= tf::Time::kMaximumFixedStepsPerFrame - 1) &&
                    (s.hitch || most <= 2);
                EXPECT_EQ(r.exitCode, 0);
                EXPECT_EQ(Field(r.autoplay, "outcome"), l.outcome) << r.autoplay;
                EXPECT_EQ(Field(r.autoplay, "deaths"), "0") << r.autoplay;
                EXPECT_TRUE(bounded) << "most physics steps in a frame: " << most << "\n"
                                     << r.stats;
                if (!played || !bounded) ++failures;
            }
            tf::test::PrintProbeSummary(std::string("frame time ") + s.name + ": " + l.probeName,
                                        long(seeds.size()), failures);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
