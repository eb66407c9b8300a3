/*
 * Plays one level with the autoplay bot and turns what the bot reports into console output and an
 * exit code. RunAutoplay reads the target, then either hands RunWindowed a callback that ticks the
 * bot, or steps its own World in lockstep. Both ways end in Take and Report. PrepareAutoplayFolder
 * has to come before the run, which gets the folder through the options, and RemoveAutoplayFolder
 * after it; the two share g_freshFolder.
 */
#include "app/AutoplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/FrameStats.h"
#include "app/GameSetup.h"
#include "app/SessionFiles.h"
#include "app/WindowedRun.h"
#include "engine/core/StateHash.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "game/autoplay/AutoplayBot.h"

namespace tf::app {

namespace {

// Set only when PrepareAutoplayFolder made the folder, so a folder named with --data-dir is never
// deleted.
std::string g_freshFolder;

// The outcome, taken from the bot before its world goes: the AUTOPLAY line is printed only once
// the world (and everything that logs while it shuts down) is gone, so that it is the last line.
struct Outcome {
    std::string error;
    std::string line;
};

Outcome Take(const game::autoplay::AutoplayBot& bot) {
    if (!bot.error().empty()) return {bot.error(), {}};
    return {{}, game::autoplay::FormatAutoplayLine(bot.result())};
}

int Report(const Outcome& outcome) {
    if (!outcome.error.empty()) {
        std::fprintf(stderr, "triform: autoplay: %s\n", outcome.error.c_str());
        return 1;
    }
    std::printf("%s\n", outcome.line.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

bool PrepareAutoplayFolder(Options& o, std::string* error) {
    if (!o.dataDir.empty()) return true;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "triform-autoplay-XXXXXX").string();
    // mkdtemp writes the real name over the XXXXXX in place, so pattern must be a writable buffer
    // and holds the folder's path afterwards.
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = "--autoplay: cannot make a fresh data folder under the temp folder";
        return false;
    }
    g_freshFolder = o.dataDir = pattern;
    return true;
}

void RemoveAutoplayFolder() {
    if (g_freshFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_freshFolder, ec);
    g_freshFolder.clear();
}

int RunAutoplay(const Options& o) {
    std::string error;
    const auto target = game::autoplay::ParseAutoplayTarget(o.autoplay, &error);
    if (!target) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        return 2;
    }
    // A negative value means no count was given: -1 becomes 108000 frames, while an explicit 0
    // stays 0.
    const long frames = o.frames >= 0 ? o.frames : kAutoplayFrameLimit;
    std::unique_ptr<game::autoplay::AutoplayBot> bot;
    if (!o.headless) {
        const int rc = RunWindowed(o, [&](GameWorld& game) {
            // The bot needs the game's scripted input, which is at hand only once RunWindowed
            // calls back, so the first call makes the bot.
            if (!bot) bot = std::make_unique<game::autoplay::AutoplayBot>(*target, game.scripted());
            bot->Tick(Time::unscaledDeltaTime());
            return !bot->finished();
        });
        if (rc != 0) return rc;
        return bot ? Report(Take(*bot)) : 1;
    }
    Outcome outcome;
    std::string statsLine, hashLine;
    {
        World world;
        world.SetLockstep(true);
        FrameStats stats;
        GameWorld game = AssembleGameWorld(world, o);
        if (!StartSessionRecording(world, game, o, false, {}, &error)) {
            std::fprintf(stderr, "triform: %s\n", error.c_str());
            return 1;
        }
        if (!LoadFirstScene(world, o, &error)) {
            std::fprintf(stderr, "triform: %s\n", error.c_str());
            return 1;
        }
        bot = std::make_unique<game::autoplay::AutoplayBot>(*target, game.scripted());
        for (long f = 0; f < frames && !bot->finished() && !world.quitRequested(); ++f) {
            stats.BeginFrame();
            const float dt = HeadlessFrameTime(o, f + 1);
            world.Step(dt);
            stats.EndFrame(world);
            // Ticked after EndFrame, so the bot's own work counts in neither sim_ms nor render_ms.
            bot->Tick(dt);
        }
        FinishSessionRecording(world);
        outcome = Take(*bot);
        if (o.stats && outcome.error.empty()) statsLine = stats.FormatLine();
        if (o.stateHash) hashLine = FormatStateHashLine(world);
        // The bot is declared outside this block and would otherwise outlive the game whose input
        // it was given.
        bot.reset();
    }
    if (!statsLine.empty()) std::printf("%s\n", statsLine.c_str());
    if (!hashLine.empty()) std::printf("%s\n", hashLine.c_str());
    return Report(outcome);
}

}  // namespace tf::app
