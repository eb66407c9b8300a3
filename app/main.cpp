// triform: the game's executable. Parses the command line, sets up the world and runs the frame
// loop, windowed or headless.
#include <cstdio>
#include <exception>

#include "app/AutoplayRun.h"
#include "app/CommandLine.h"
#include "app/DemoScene.h"
#include "app/FrameStats.h"
#include "app/GameSetup.h"
#include "app/ReplayRun.h"
#include "app/Services.h"
#include "app/SessionFiles.h"
#include "app/WindowedRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StateHash.h"
#include "engine/core/World.h"
#include "engine/platform/PrefsCommand.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"

namespace {

// Chooses how the program runs and turns the outcome into an exit code. Run parses the options,
// answers help and subcommands, checks what was asked for, and only then starts the process
// services around one autoplay, headless or windowed run. RunHeadless steps a world with the null
// renderer for a set number of frames and prints a summary. Code 2 means the command line was
// refused, 1 that setup or the run failed; main turns a standard exception into 1 as well.
int RunHeadless(const tf::app::Options& o) {
    tf::World world;
    // Set before any scene is loaded, so the first load already runs in lockstep.
    world.SetLockstep(true);
    tf::app::FrameStats stats;
    // There is no window to close, so an unset (negative) count becomes 300 rather than endless.
    // An explicit 0 is kept and steps no frame.
    const long frames = o.frames >= 0 ? o.frames : 300;
    if (o.demo) {
        tf::app::SetContentFolders(o);
        tf::app::StartLocalization(o);
        // The null renderer: same scene, culling, batching and UI layout, no window and no GL.
        world.AddSystem<tf::RenderSystem>();
        tf::EventSystem::Install(world);
        tf::app::BuildDemoScene(world);
        for (long f = 0; f < frames && !world.quitRequested(); ++f) {
            stats.BeginFrame();
            // Frame times are asked for by a number that starts at 1, so f = 0 requests frame 1.
            world.Step(tf::app::HeadlessFrameTime(o, f + 1));
            stats.EndFrame(world);
        }
        std::printf("%s\n", tf::app::FormatSummary(tf::app::SummarizeDemo(world)).c_str());
        if (o.stats) std::printf("%s\n", stats.FormatLine().c_str());
        if (o.stateHash) std::printf("%s\n", tf::FormatStateHashLine(world).c_str());
        return 0;
    }
    tf::app::GameWorld game = tf::app::AssembleGameWorld(world, o);  // null renderer and audio
    std::string error;
    // Comes before the first scene load, as in the windowed run.
    if (!tf::app::StartSessionRecording(world, game, o, false, {}, &error)) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        return 1;
    }
    if (!tf::app::LoadFirstScene(world, o, &error)) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        return 1;
    }
    for (long f = 0; f < frames && !world.quitRequested(); ++f) {
        stats.BeginFrame();
        world.Step(tf::app::HeadlessFrameTime(o, f + 1));
        stats.EndFrame(world);
    }
    // Closes the recording before the results are printed and while the world is still alive.
    tf::app::FinishSessionRecording(world);
    const tf::Scene scene = tf::SceneManager::GetActiveScene();
    std::printf("headless: frames=%ld game_time=%.2fs scene=%s objects=%zu\n", world.frameCount(),
                world.time(), scene.name.c_str(), world.objects().size());
    if (o.stats) std::printf("%s\n", stats.FormatLine().c_str());
    // Computed after the last step, so it describes the final state of the run.
    if (o.stateHash) std::printf("%s\n", tf::FormatStateHashLine(world).c_str());
    return 0;
}

// The order matters: everything that can refuse the command line comes before
// StartProcessServices, so those early returns have no services to stop.
int Run(int argc, char** argv) {
    auto parsed = tf::app::ParseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "triform: %s\n", parsed.error.c_str());
        return 2;
    }
    tf::app::Options& o = parsed.options;
    if (o.help) {
        std::fputs(tf::app::HelpText().c_str(), stdout);
        return 0;
    }
    // Subcommands are handed over before the log file, the seed and the services are set up here,
    // so they cannot count on any of these.
    if (!o.subcommand.empty() && o.subcommand[0] == "prefs")
        return tf::RunPrefsCommand(o.subcommand);
    if (!o.subcommand.empty() && o.subcommand[0] == "replay")
        return tf::app::RunReplayCommand(o.subcommand);
    if (!o.subcommand.empty()) {
        std::fprintf(stderr, "triform: unknown command '%s' (see --help)\n",
                     o.subcommand[0].c_str());
        return 2;
    }
    // Opened ahead of the content check and the run, so their log messages can reach the file.
    if (!o.logFile.empty() && !tf::Log::SetFile(o.logFile)) {
        std::fprintf(stderr, "triform: --log: cannot write '%s'\n", o.logFile.c_str());
        return 2;
    }
    if (o.check) return tf::app::RunContentCheck(o);
    std::string error;
    if (!tf::app::CheckCommandLineFiles(o, &error)) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        return 2;
    }
    // Without a seed option the fixed default is used, so two such runs start from the same random
    // state.
    tf::Random::InitState(o.seed.value_or(tf::app::kDefaultSeed));
    if (!o.autoplay.empty() && !tf::app::PrepareAutoplayFolder(o, &error)) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        return 1;
    }
    if (!tf::app::StartProcessServices(o, &error)) {
        std::fprintf(stderr, "triform: %s\n", error.c_str());
        tf::app::RemoveAutoplayFolder();
        return 1;
    }
    // Autoplay takes precedence over headless when both are set.
    int rc = !o.autoplay.empty() ? tf::app::RunAutoplay(o)
             : o.headless        ? RunHeadless(o)
                                 : tf::app::RunWindowed(o);
    // Reported while the services are still running. Other non-zero codes are passed on without a
    // report.
    if (rc == 1) tf::app::ReportSessionFailure("the run ended with an error");
    // Undoes the setup in reverse: the services stop before the autoplay folder is removed.
    tf::app::StopProcessServices();
    tf::app::RemoveAutoplayFolder();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // Printed first, so the message is out before the failure report is attempted.
        std::fprintf(stderr, "triform: fatal: %s\n", e.what());
        tf::app::ReportSessionFailure(std::string("fatal error: ") + e.what());
        return 1;
    }
}
