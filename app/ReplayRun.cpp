/*
 * Replays a recorded session by rebuilding its starting conditions and stepping the game with the
 * recorded frame durations. RunReplayCommand loads and checks the recording, has MakeReplayFolder
 * unpack settings, saved files and preferences into a temporary folder, and starts the process
 * services on that folder. The run then takes one of two paths, RunWindowed with a plan or a bare
 * World loop. Both use the same Prepare step and the same FrameTimes list, so the input and timing
 * fed to them are alike. Once the folder has been made, control falls through to its removal
 * whatever the exit code.
 */
#include "app/ReplayRun.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/GameSetup.h"
#include "app/GameVersion.h"
#include "app/Recording.h"
#include "app/Services.h"
#include "app/WindowedRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"

namespace tf::app {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding the recording's saved values and settings; empty on failure.
std::string MakeReplayFolder(const RecordingHeader& h, std::string* error) {
    // mkdtemp overwrites the six X's inside the string's own buffer, so after success `dir`
    // already holds the real folder name.
    std::string dir = (fs::temp_directory_path() / "triform-replay-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        *error = "cannot make a fresh data folder under the temp folder";
        return {};
    }
    // Has to be on disk before StartProcessServices runs, because Settings::Load reads the
    // settings from this folder.
    if (!DataFolder::AtomicWriteFile(dir + "/" + Settings::kFileName, h.settingsJson)) {
        *error = "cannot write the recorded settings into " + dir;
        return {};
    }
    for (const auto& [name, bytes] : h.files)
        if (!DataFolder::AtomicWriteFile(dir + "/" + name, bytes)) {
            *error = "cannot write the saved file " + name + " into " + dir;
            return {};
        }
    {
        // The inner block ends the life of `opened` before the folder is handed on:
        // StartProcessServices later opens the preferences of the same folder through PlayerPrefs.
        PreferenceOpenResult opened = PreferenceStore::Open(dir);
        if (!opened.store) {
            *error = "cannot make the preference store in " + dir + ": " + opened.error;
            return {};
        }
        for (const auto& [key, value] : h.prefs)
            if (!opened.store->Set(key, value)) {
                *error = "cannot write saved value " + key;
                return {};
            }
        opened.store->Sync();
    }
    return dir;
}

// Frame f's duration at [f - 1], for frames 1..last.
std::vector<float> FrameTimes(const Recording& r, long last) {
    std::vector<std::pair<long, float>> steps;
    for (const InputAction& a : r.timeline.actions)
        if (a.kind == InputAction::Kind::Step) steps.emplace_back(a.frame, a.value);
    // The stable sort keeps file order among steps of one frame, so the last one written for a
    // frame is the one that counts below.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<float> out(size_t(std::max(0L, last)), 1.0f / 60.0f);
    size_t next = 0;
    // Frames before the first recorded step take that step's duration; 1/60 s is used only when
    // the recording has no steps at all.
    float dt = steps.empty() ? 1.0f / 60.0f : steps.front().second;
    // A duration holds until the next step changes it. With steps 0.016 at frame 1 and 0.033 at
    // frame 4, and `last` 5, the result is 0.016, 0.016, 0.016, 0.033, 0.033.
    for (long f = 1; f <= last; ++f) {
        while (next < steps.size() && steps[next].first <= f) dt = steps[next++].second;
        out[size_t(f - 1)] = dt;
    }
    return out;
}

// One entry per Ready action, in ascending order with duplicates kept: actions at frames 12, 5, 12
// give 5, 12, 12.
std::deque<long> ReadyFrames(const Recording& r) {
    std::vector<long> frames;
    for (const InputAction& a : r.timeline.actions)
        if (a.kind == InputAction::Kind::Ready) frames.push_back(a.frame);
    std::stable_sort(frames.begin(), frames.end());
    return {frames.begin(), frames.end()};
}

// Pairs each Http action's frame with its `key`, ordered by frame alone. Pairs of one frame keep
// their file order, so (9,3), (4,1), (9,2) becomes (4,1), (9,3), (9,2).
std::deque<std::pair<long, int>> HttpFrames(const Recording& r) {
    std::vector<std::pair<long, int>> frames;
    for (const InputAction& a : r.timeline.actions)
        if (a.kind == InputAction::Kind::Http) frames.emplace_back(a.frame, a.key);
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return {frames.begin(), frames.end()};
}

// The world as the session began: the recorded input, the frames its loads were ready and the
// frames its network transfers ended.
void Prepare(GameWorld& game, const Recording& r) {
    game.scenes.SetReadyFrames(ReadyFrames(r));
    // `http` can be null, and then the recorded transfer frames go unused.
    if (game.http) game.http->SetCompletionFrames(HttpFrames(r));
    game.scripted().SetTimeline(r.timeline);
}

}  // namespace

int RunReplayCommand(const std::vector<std::string>& args) {
    ReplayParse parsed = ParseReplayCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "triform: %s\n", parsed.error.c_str());
        return 2;
    }
    const ReplayOptions& ro = parsed.options;
    std::string error;
    auto recording = LoadRecording(ro.file, &error);
    if (!recording) {
        std::fprintf(stderr, "triform: replay: %s\n", error.c_str());
        return 2;
    }
    const RecordingHeader& h = recording->header;
    if (h.version != GameVersion()) {
        std::fprintf(stderr,
                     "triform: replay: %s was recorded by version %s, and this is version %s; "
                     "a recording plays only on the version that made it (build %s to watch "
                     "it)\n",
                     ro.file.c_str(), h.version.c_str(), GameVersion(), h.version.c_str());
        return 1;
    }
    // The number of frames to play. It is the length of the FrameTimes list, so it bounds both the
    // windowed and the headless run.
    long last = recording->lastFrame;
    if (recording->cut)
        std::fprintf(stderr,
                     "triform: replay: %s ends at frame %ld without its closing line (the "
                     "session was cut short); playing up to there\n",
                     ro.file.c_str(), last);
    // Zero or less means no limit. For a recording of 600 frames, --until 200 plays 200, while
    // --until 900 only warns and plays 600.
    if (ro.until > 0) {
        if (ro.until > last)
            std::fprintf(stderr,
                         "triform: replay: --until %ld is past the recording's last "
                         "frame %ld\n",
                         ro.until, last);
        else
            last = ro.until;
    }
    const std::string dir = MakeReplayFolder(h, &error);
    if (dir.empty()) {
        std::fprintf(stderr, "triform: replay: %s\n", error.c_str());
        return 1;
    }
    // Scene, seed and data folder come from the recording; the content folder, log and screenshot
    // come from the replay command line. No settings file is passed on, so the recorded settings
    // in the folder are the ones used.
    Options o;
    o.dataDir = dir;
    o.contentDir = ro.contentDir;
    o.scene = h.scene;
    o.seed = h.seed;
    o.logFile = ro.logFile;
    o.screenshot = ro.screenshot;
    int rc = 0;
    if (!o.logFile.empty() && !Log::SetFile(o.logFile)) {
        std::fprintf(stderr, "triform: --log: cannot write '%s'\n", o.logFile.c_str());
        rc = 2;
    } else if (!CheckCommandLineFiles(o, &error)) {
        std::fprintf(stderr, "triform: replay: %s\n", error.c_str());
        rc = 2;
    } else {
        // Seeded before the services and the world exist, so random numbers drawn while they start
        // up already follow the recorded seed.
        Random::InitState(h.seed);
        if (!StartProcessServices(o, &error)) {
            std::fprintf(stderr, "triform: replay: %s\n", error.c_str());
            rc = 1;
        } else if (!ro.headless || !ro.screenshot.empty()) {
            // A picture needs a renderer: without a window, SDL's offscreen driver gives one.
            if (ro.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
            WindowedReplay plan;
            plan.frameTimes = FrameTimes(*recording, last);
            plan.width = h.screenWidth;
            plan.height = h.screenHeight;
            // Captures the recording by reference, which is sound because both it and `plan`
            // outlive the RunWindowed call.
            plan.prepare = [&](GameWorld& game) { Prepare(game, *recording); };
            rc = RunWindowed(o, {}, &plan);
        } else {
            // Declared before `game`, so it is destroyed after it. Both are gone when this branch
            // ends, while the preference store is still open.
            World world;
            Screen::SetSize(h.screenWidth, h.screenHeight);
            WorldOutputs outputs;
            outputs.lockstep = false;  // the recorded ready frames decide
            GameWorld game = AssembleGameWorld(world, o, std::move(outputs));
            // Must precede LoadFirstScene, so that the recorded ready frames are already in place
            // when the first load begins.
            Prepare(game, *recording);
            if (!LoadFirstScene(world, o, &error)) {
                std::fprintf(stderr, "triform: replay: %s\n", error.c_str());
                rc = 1;
            } else {
                for (float dt : FrameTimes(*recording, last)) {
                    // A quit request during play ends the replay early and still counts as
                    // success; the frame count printed below can then be less than `last`.
                    if (world.quitRequested()) break;
                    world.Step(dt);
                }
                std::printf("replay: frames=%ld game_time=%.2fs scene=%s\n", world.frameCount(),
                            world.time(), SceneManager::GetActiveScene().name.c_str());
            }
        }
        // Closes the preference store before the folder holding it is deleted.
        StopProcessServices();
    }
    // With an error code, a failed removal is not thrown and leaves the exit code as it was.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}

}  // namespace tf::app
