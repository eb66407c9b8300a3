#include "app/AutoplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/FrameStats.h"
#include "app/GameSetup.h"
#include "app/WindowedRun.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "game/autoplay/AutoplayBot.h"

namespace tf::app {

namespace {

constexpr float kHeadlessStep = 1.0f / 60.0f;
std::string g_freshFolder;

int Report(const game::autoplay::AutoplayBot& bot) {
    if (!bot.error().empty()) {
        std::fprintf(stderr, "triform: autoplay: %s\n", bot.error().c_str());
        return 1;
    }
    std::printf("%s\n", game::autoplay::FormatAutoplayLine(bot.result()).c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

bool PrepareAutoplayFolder(Options& o, std::string* error) {
    if (!o.dataDir.empty()) return true;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "triform-autoplay-XXXXXX").string();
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
    const long frames = o.frames >= 0 ? o.frames : kAutoplayFrameLimit;
    std::unique_ptr<game::autoplay::AutoplayBot> bot;
    if (!o.headless) {
        const int rc = RunWindowed(o, [&](GameWorld& game) {
            if (!bot) bot = std::make_unique<game::autoplay::AutoplayBot>(*target, game.scripted());
            bot->Tick(Time::unscaledDeltaTime());
            return !bot->finished();
        });
        if (rc != 0) return rc;
        return bot ? Report(*bot) : 1;
    }
    World world;
    world.SetLockstep(true);
    FrameStats stats;
    GameWorld game = AssembleGameWorld(world, o);
    if (!LoadFirstScene(world, o, &error)) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        return 1;
    }
    bot = std::make_unique<game::autoplay::AutoplayBot>(*target, game.scripted());
    for (long f = 0; f < frames && !bot->finished() && !world.quitRequested(); ++f) {
        stats.BeginFrame();
        world.Step(kHeadlessStep);
        stats.EndFrame(world);
        bot->Tick(kHeadlessStep);
    }
    if (o.stats && bot->error().empty()) std::printf("%s\n", stats.FormatLine().c_str());
    return Report(*bot);
}

}  // namespace tf::app
