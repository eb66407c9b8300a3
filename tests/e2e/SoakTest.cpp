// The shipped game played level after level in one process: the autoplay bot through every mode
// through the real scene flow (main menu, level selection, loading, gameplay, result, home),
// round and round. Every level must end at its result panel, the main menu must hold the same
// objects, behaviours, routines, physics bodies, agents, sounds, registries and subscribers each
// time it comes back (nothing left behind by a level),
// and under the address sanitizer nothing may leak once the world is gone. The fast variant
// plays one level of each mode; the long one (label "long") goes round the whole catalogue for
// TRIFORM_SOAK_FRAMES frames.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/ProbeSummary.h"
#include "tests/e2e/LevelRounds.h"
#include "tests/e2e/RuntimeCounts.h"
#include "tests/e2e/SanitizerBuild.h"
#include "tests/e2e/ShippedGame.h"

#ifndef TRIFORM_SOAK_FRAMES
#define TRIFORM_SOAK_FRAMES 0  // the fast variant: the table of levels below, once each
#endif

namespace triform::e2e {
namespace {

// Ten minutes of play: every shipped level ends well before (Survival lasts five).
constexpr long kLevelFrames = 10L * 60 * 60;
// Frames at the main menu before its counts are taken: the last scene's deferred work is done.
constexpr int kSettleFrames = 30;

using Soak = ShippedGame;

struct Round {
    AutoplayTarget target;
    long frameCap;
    bool wantsResult;  // false: cut short on purpose, left through the pause menu
};

std::vector<Round> Plan() {
    std::vector<Round> plan;
    if (TRIFORM_SOAK_FRAMES == 0) {
        using game::LevelType;
        // Survival lasts five minutes: the fast variant plays its first waves, then goes home.
        plan = {{{LevelType::Career, 1}, kLevelFrames, true},
                {{LevelType::Transport, 1}, kLevelFrames, true},
                {{LevelType::Survival, 1}, 1500, false},
                {{LevelType::Career, 1}, kLevelFrames, true}};
    }
    return plan;
}

TEST_F(Soak, EveryLevelEndsAtItsResultAndTheMenuComesBackAsItWas) {
    OpenEveryLevel();
    Boot();
    LevelRounds rounds(*world, Input());
    ASSERT_TRUE(rounds.AwaitMainMenu(600));
    // The menu after the first level is the baseline: the first level the hub shows gives its
    // instruction text a localised text component, once.
    std::optional<Counts> home;

    const std::vector<AutoplayTarget> catalogue = EveryShippedLevel();
    std::vector<Round> plan = Plan();
    long failures = 0, levels = 0, mismatches = 0;
    Counts cachesAfterFirstRound;
    for (size_t i = 0;; ++i) {
        Round r;
        if (TRIFORM_SOAK_FRAMES == 0) {
            if (i == plan.size()) break;
            r = plan[i];
        } else {
            if (rounds.frames() >= TRIFORM_SOAK_FRAMES) break;
            r = {catalogue[i % catalogue.size()], kLevelFrames, true};
        }
        const LevelPlay play = rounds.Play(r.target, r.frameCap);
        ++levels;
        std::printf("soak: %-12s %-9s %6ld frames%s%s\n", LevelName(r.target).c_str(),
                    game::autoplay::OutcomeName(play.outcome), play.frames,
                    play.backHome ? "" : ", not home", play.error.c_str());
        const bool ok = play.backHome && (r.wantsResult ? play.hasResult() : play.error.empty());
        EXPECT_TRUE(ok) << LevelName(r.target) << ": " << game::autoplay::OutcomeName(play.outcome)
                        << " " << play.error;
        if (!ok) ++failures;
        if (!play.backHome) break;

        rounds.Step(kSettleFrames);
        if (!home) home = SceneCounts(*world);
        const std::string changed = Differences(*home, SceneCounts(*world));
        EXPECT_EQ(changed, "") << "at the main menu after " << LevelName(r.target);
        if (!changed.empty()) ++mismatches;
        // The caches have met every asset once the whole catalogue has been played.
        if (TRIFORM_SOAK_FRAMES != 0 && (i + 1) % catalogue.size() == 0) {
            if (cachesAfterFirstRound.empty()) {
                cachesAfterFirstRound = CacheCounts();
            } else {
                const std::string grown = Differences(cachesAfterFirstRound, CacheCounts());
                EXPECT_EQ(grown, "") << "the caches after round " << (i + 1) / catalogue.size();
                if (!grown.empty()) ++mismatches;
            }
        }
    }
    const long frames = rounds.frames();
    world.reset();
    const int leaks = LeakReports();
    EXPECT_EQ(leaks, 0);
    std::printf("soak: %ld levels, %ld frames\n", levels, frames);
    const std::string probe = TRIFORM_SOAK_FRAMES ? "soak: autoplay every level, round and round"
                                                  : "soak: autoplay one level of each mode";
    tf::test::PrintProbeSummary(probe + (kUnderAsan ? " (asan)" : ""), frames,
                                failures + mismatches + leaks);
}

}  // namespace
}  // namespace triform::e2e
