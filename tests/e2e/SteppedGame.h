// The shipped game headless, as ShippedGame boots it, but repeatable and at any frame time: the
// world runs in lockstep (a background scene load is ready at a fixed frame, as in the
// executable's headless runs), and frames follow a schedule: one frame time, and optionally one
// long frame (a hitch) where the test asks for it.
#pragma once

#include <cmath>
#include <string>

#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {

struct FrameSchedule {
    const char* name;
    float step;       // every frame's time, seconds
    float hitch = 0;  // one frame this long, seconds; 0: none
};

// The schedules the game must play at: 1/30, 1/60 and 1/120 s, and a 2 s stall at 1/60 s.
inline const FrameSchedule kSchedules[] = {
    {"1/30 s", 1.0f / 30},
    {"1/60 s", 1.0f / 60},
    {"1/120 s", 1.0f / 120},
    {"a 2 s hitch", 1.0f / 60, 2.0f},
};

class SteppedGame : public ShippedGame {
protected:
    FrameSchedule schedule{"1/60 s", kStep};

    // Ends the running game and empties the data folder: the next boot starts from a fresh save,
    // as the first did (saved counters such as the plays before an ad change a play).
    void FreshDataFolder() {
        world.reset();
        tf::PlayerPrefs::Close();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(tf::PlayerPrefs::Open(dir.string()));
    }
    void BootRepeatable(const std::string& scene = {}, uint64_t seed = 0x5EEDull) {
        Boot(scene, seed, /*lockstep=*/true);
    }
    void OpenLevelRepeatable(game::LevelType mode, int level) {
        tf::PlayerPrefs::SetInt("LevelType", int(mode));
        tf::PlayerPrefs::SetInt("CurrentLevel", level);
        tf::PlayerPrefs::SetInt("Tutorial", 1);
        BootRepeatable("MainScene");
    }
    // Career 1 past its instruction panel, at the fixed 1/60 s step.
    void PlayCareerOneRepeatable() {
        OpenLevelRepeatable(game::LevelType::Career, 0);
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
    }

    // Runs `seconds` of frames on the schedule; its hitch (if any) is the first frame after
    // `hitchWhen` holds. `each` runs after every frame; false from it stops the run. The most
    // physics steps a frame took go to `mostSteps`.
    template <class When, class Each>
    void RunScheduled(float seconds, When&& hitchWhen, Each&& each) {
        float elapsed = 0;
        bool hitched = schedule.hitch <= 0;
        hitchTaken = false;
        while (elapsed < seconds) {
            float dt = schedule.step;
            if (!hitched && hitchWhen()) {
                dt = schedule.hitch;
                hitched = hitchTaken = true;
            }
            world->Step(dt);
            elapsed += dt;
            mostSteps = std::max(mostSteps, world->fixedStepsThisFrame());
            if (!each()) return;
        }
    }
    int mostSteps = 0;
    bool hitchTaken = false;  // the last RunScheduled ran its hitch
    // A schedule with a hitch must have run it, or the case did not test it.
    void ExpectHitchTaken() const {
        if (schedule.hitch > 0) {
            EXPECT_TRUE(hitchTaken) << "the hitch never came";
        }
    }
};

}  // namespace triform::e2e
