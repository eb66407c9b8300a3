// The shipped scenes loaded and unloaded again and again in one process: a cycle goes from the
// main menu into the shop and home again (a reload of the menu), to the level selection, through
// the loading screen into the gameplay scene at the next level of the catalogue, plays a second
// of it and goes home through the pause menu. The game loads every scene whole (none is loaded
// additively). After each cycle, back at the main menu, what the runtime holds — objects,
// behaviours, routines, physics colliders and bodies, navigation agents, audio sources and
// voices, the systems' registries, the static events' subscribers, and the textures and meshes
// alive — is what it held after the first round of levels; under the address sanitizer nothing
// leaks once the world is gone. The fast variant runs 20 cycles; the long one (label "long")
// TRIFORM_LOAD_CYCLES.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/ProbeSummary.h"
#include "tests/e2e/LevelRounds.h"
#include "tests/e2e/RuntimeCounts.h"
#include "tests/e2e/SanitizerBuild.h"
#include "tests/e2e/ShippedGame.h"

#ifndef TRIFORM_LOAD_CYCLES
#define TRIFORM_LOAD_CYCLES 20
#endif

namespace triform::e2e {
namespace {

// Frames at the main menu before its counts are taken: the last scene's deferred work is done.
constexpr int kSettleFrames = 30;

class LoadCycles : public ShippedGame {
protected:
    // Taps `path` and steps a few frames for the answer (and any scene load it asks for).
    bool TapAndSettle(const std::string& path) {
        if (!tf::EventSystem::Find()->TapPath(path)) return false;
        Step(10);
        return true;
    }
    // One cycle; false (with a failure recorded) where the flow did not go on.
    bool Cycle(const AutoplayTarget& level) {
        EXPECT_EQ(Scene(), "MainMenu");
        if (!TapAndSettle(Hub("MainMenuRoot/Buttons/Character"))) return false;
        EXPECT_TRUE(Shown(Hub("CharacterRoot"))) << "the shop";
        if (!TapAndSettle(Hub("CharacterRoot/Next"))) return false;
        if (!TapAndSettle(Hub("CharacterRoot/Home"))) return false;
        EXPECT_EQ(Scene(), "MainMenu");
        if (!TapAndSettle(Hub("MainMenuRoot/Buttons/Play"))) return false;
        if (Scene() != "LevelSelection") return false;
        // What the level selection's Play does once a level is chosen.
        tf::PlayerPrefs::SetInt("LevelType", int(level.mode));
        tf::PlayerPrefs::SetInt("CurrentLevel", level.level - 1);
        tf::SceneManager::LoadScene("Loading");
        Step(2);
        if (Scene() != "Loading") return false;
        if (!RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10)) return false;
        Run(1);
        // Home through the pause menu; a cut scene hides the pause button, and its level is
        // left from the hub as the pause menu's button does.
        if (TapAndSettle("CanvasHUD/Pause")) {
            if (!TapAndSettle(Hub("GameplayRoot/PausePanel/MainMenu"))) return false;
        } else {
            game::UIManager::ins->MainMenu();
            Step(2);
        }
        Step(kSettleFrames);
        return Scene() == "MainMenu";
    }
};

TEST_F(LoadCycles, EveryCycleLeavesTheRuntimeAsTheFirstRoundDid) {
    OpenEveryLevel();
    Boot();
    Run(0.5f);
    ASSERT_EQ(Scene(), "MainMenu");
    const std::vector<AutoplayTarget> catalogue = EveryShippedLevel();
    std::optional<Counts> baseline;
    long failures = 0;
    int cycles = 0;
    for (; cycles < TRIFORM_LOAD_CYCLES; ++cycles) {
        const AutoplayTarget& level = catalogue[size_t(cycles) % catalogue.size()];
        const bool went = Cycle(level);
        EXPECT_TRUE(went) << "cycle " << cycles + 1 << " (" << LevelName(level) << ") stopped in "
                          << Scene();
        if (!went) {
            ++failures;
            break;
        }
        Counts now = SceneCounts(*world);
        now.merge(CacheCounts());
        // The caches have met every asset once each level has been loaded.
        if (cycles + 1 == int(catalogue.size())) baseline = now;
        if (!baseline || cycles + 1 == int(catalogue.size())) continue;
        const std::string changed = Differences(*baseline, now);
        EXPECT_EQ(changed, "") << "after cycle " << cycles + 1 << " (" << LevelName(level) << ")";
        if (!changed.empty()) ++failures;
    }
    EXPECT_TRUE(baseline) << "fewer cycles than levels: nothing compared";
    world.reset();
    const int leaks = LeakReports();
    EXPECT_EQ(leaks, 0);
    tf::test::PrintProbeSummary(std::string("load cycles: every scene, back to the baseline") +
                                    (kUnderAsan ? " (asan)" : ""),
                                cycles, failures + leaks);
}

}  // namespace
}  // namespace triform::e2e
