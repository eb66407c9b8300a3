// Recording a session and playing it back: a session driven the way the window drives it (SDL
// events for keys, mouse, fingers and focus; a controller through SDL's own device layer) is
// recorded, then `triform replay` plays the file and must log exactly what the session logged,
// frame numbers included; a file cut short plays up to its cut; another version is refused;
// a replay on one loaded processor logs what an idle one does.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "app/GameSetup.h"
#include "app/Recording.h"
#include "app/SessionFiles.h"
#include "app/WindowEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControls.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace {

namespace fs = std::filesystem;
using triform::test::GameRun;
using triform::test::RunGame;

// The file's lines without their line ends, for comparing logs whole. A file that cannot be opened
// gives an empty list.
std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
// The whole file as one string, empty when it cannot be opened, so a search in it then finds
// nothing.
std::string Text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// The number before the first space: "120 onPause" gives 120. A line that does not begin with a
// number makes std::stol throw.
long FrameOf(const std::string& logLine) {
    return std::stol(logLine.substr(0, logLine.find(' ')));
}

// The window's part, played by the test: SDL events made as SDL makes them, handed to the same
// dispatch the window loop uses (and so to the recorder).
struct FakeWindow {
    // Must be filled in before the first event: Finger divides by the drawable size, and the
    // recorder hears of an action through the record hook.
    tf::app::WindowDispatch to;
    void Key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        tf::app::DispatchWindowEvent(e, to);
    }
    void Mouse(bool down, tf::Vector2 p) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        // SDL's mouse events carry whole pixels, so the fraction is dropped: a centre at 50.5 is
        // sent as 50.
        e.button.x = int(p.x);
        e.button.y = int(p.y);
        tf::app::DispatchWindowEvent(e, to);
    }
    // SDL gives finger positions as fractions of the window, not as pixels. With a drawable of
    // 1280 by 720, the point (640, 180) is sent as (0.5, 0.25).
    void Finger(Uint32 type, tf::Vector2 p) {
        SDL_Event e{};
        e.type = type;
        // The same number is looked for in the recording, as "pointer":3.
        e.tfinger.fingerId = 3;
        e.tfinger.x = p.x / float(to.drawableWidth);
        e.tfinger.y = p.y / float(to.drawableHeight);
        tf::app::DispatchWindowEvent(e, to);
    }
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        tf::app::DispatchWindowEvent(e, to);
    }
};

// Finds an object by a path whose first part is the name of an active root object and whose rest
// is resolved below that root. "CanvasHUD/MainControls/RobotControls/Fire" takes the root
// CanvasHUD and asks its transform for "MainControls/RobotControls/Fire". If that root lacks the
// child, the search goes on with later roots of the same name; nullptr means that none had it.
tf::GameObject* FindPath(tf::World& world, const std::string& path) {
    const auto slash = path.find('/');
    for (tf::GameObject* r : world.RootObjects())
        if (r->name == path.substr(0, slash) && r->activeInHierarchy()) {
            // Has to come before the child search: without a slash, npos + 1 wraps to 0 and the
            // whole path would be looked for below its own root.
            if (slash == std::string::npos) return r;
            if (tf::Transform* t = r->transform()->Find(path.substr(slash + 1)))
                return t->gameObject();
        }
    return nullptr;
}
// The object must have a RectTransform; there is no check for one.
tf::Vector2 CenterOf(tf::GameObject* g) {
    return g->GetComponent<tf::RectTransform>()->screenRect().center();
}

// Gives each test an empty folder of its own, with the process id and the test's name in its path,
// so tests running side by side do not touch each other's recordings and logs.
class ReplayTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("triform-replay-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    // GoogleTest calls this after a fatal failure in the test body as well, so the folder goes
    // either way.
    void TearDown() override { fs::remove_all(dir); }

    // Plays a recording in a child process and returns its exit code, or -1 if it did not exit
    // normally. The child keeps this process's working folder, so callers pass full paths. With
    // cpu set, the child runs on that processor only.
    int PlayBack(const std::vector<std::string>& args, const fs::path& out,
                 std::optional<int> cpu = {}) {
        GameRun run;
        run.args = {"replay"};
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.output = out;
        run.cpu = cpu;
        return RunGame(run);
    }

    // Career 1 from its start, played for about 17 s of varied frame times through every
    // window source: keys, the mouse on the HUD's buttons, a finger on the stick, a controller,
    // focus lost and regained, Escape's pause and its Resume.
    void RecordWindowedSession(const fs::path& recording, const fs::path& log) {
        tf::DataFolder::SetPath((dir / "data").string());
        ASSERT_TRUE(tf::PlayerPrefs::Open((dir / "data").string()));
        tf::PlayerPrefs::SetInt("LevelType", 0);
        tf::PlayerPrefs::SetInt("CurrentLevel", 0);
        tf::PlayerPrefs::SetInt("Tutorial", 1);
        // The same size as the drawable given to the fake window below, so the centres taken from
        // screen rectangles are valid pointer positions.
        tf::Screen::SetSize(1280, 720);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // The index of the new virtual device, negative on failure. It is needed again to detach
        // the device at the end.
        const int pad =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(pad, 0) << SDL_GetError();
        SDL_Joystick* stick = SDL_JoystickOpen(pad);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        {
            // The same seed goes into the options below. The enclosing block ends the lives of the
            // world and the game before the controller is closed and the preferences are closed.
            tf::Random::InitState(77);
            tf::World world;
            tf::app::Options o;
            o.contentDir = TRIFORM_CONTENT_DIR;
            o.scene = "MainScene";
            o.seed = 77;
            o.recordFile = recording.string();
            tf::app::WorldOutputs out;
            out.lockstep = false;  // as the windowed game: loads finish when they are ready
            tf::app::GameWorld game = tf::app::AssembleGameWorld(world, o, std::move(out));
            ASSERT_TRUE(tf::Log::SetFile(log.string()));
            std::string error;
            // Recording starts before the first scene is loaded, so that the load belongs to the
            // recorded session, and before the current recorder is asked for below.
            ASSERT_TRUE(tf::app::StartSessionRecording(world, game, o, false, {}, &error)) << error;
            ASSERT_TRUE(tf::app::LoadFirstScene(world, o, &error)) << error;
            tf::app::SessionRecorder* rec = tf::app::CurrentSessionRecorder();
            FakeWindow w;
            w.to.events = &game.events;
            w.to.input = &game.input;
            w.to.drawableWidth = 1280;
            w.to.drawableHeight = 720;
            // The hook keeps a plain pointer to the recorder, so events go through w only between
            // the start of the recording and its finish after the loop.
            w.to.record = [rec](const tf::InputAction& a) { rec->RecordWindowEvent(a); };
            // Taken in turn by frame number modulo 5: frame 1 steps 0.017 s, frame 3 steps 1/30 s
            // and frame 5 steps 1/60 s. The 1/30 step is the one the test looks for as
            // "dt":0.03333.
            const float steps[] = {1 / 60.f, 0.017f, 0.0152f, 1 / 30.f, 0.0161f};
            const std::string hud = "CanvasHUD/MainControls/RobotControls/";
            for (long f = 1; f <= 1000; ++f) {
                // The button is looked up at the moment of the press, so it must be there and
                // active in that frame. A failed ASSERT leaves only this lambda; the session plays
                // on and the test stops later at HasFatalFailure.
                auto click = [&](const std::string& path) {
                    tf::GameObject* g = FindPath(world, path);
                    ASSERT_NE(g, nullptr) << path << " at frame " << f;
                    w.Mouse(true, CenterOf(g));
                };
                // No assertion here: the button may be gone by the time of the release, and then
                // no release is sent.
                auto unclick = [&](const std::string& path) {
                    if (tf::GameObject* g = FindPath(world, path)) w.Mouse(false, CenterOf(g));
                };
                const std::string ok = "UIManager/HubCanvas/GameplayRoot/InstructionPanel/Ok";
                if (f == 40) click(ok);
                if (f == 42) unclick(ok);
                // W is held from frame 60 to 150, with A held over it from 100 to 130, so the
                // recording has two keys down together.
                if (f == 60) w.Key(SDLK_w, true);
                if (f == 100) w.Key(SDLK_a, true);
                if (f == 130) w.Key(SDLK_a, false);
                if (f == 150) w.Key(SDLK_w, false);
                if (f == 170) click(hud + "Fire");
                if (f == 174) unclick(hud + "Fire");
                if (f == 200) w.Key(SDLK_k, true);
                if (f == 203) w.Key(SDLK_k, false);
                // Close to the end of SDL's axis range of -32768 to 32767; negative Y is the stick
                // pushed up. It stays there until frame 300 sets it back to 0.
                if (f == 230) SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
                if (f == 260) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
                if (f == 263) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
                if (f == 300) SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
                if (f == 320) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 1);
                if (f == 322) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 0);
                // The finger goes down on the centre at frame 350, moves one pixel right and one
                // up per frame, from (1, -1) at 351 to (68, -68) at 418, and lifts at (69, -69) in
                // 419. Y grows downwards, hence the minus.
                if (f >= 350 && f < 420) {
                    // A finger on the stick, pushed up and to the right, then lifted.
                    auto* joystick = FindPath(world, "CanvasHUD")
                                         ->GetComponentInChildren<tf::VirtualJoystick>(false);
                    ASSERT_NE(joystick, nullptr);
                    const tf::Vector2 c = CenterOf(joystick->gameObject());
                    if (f == 350) w.Finger(SDL_FINGERDOWN, c);
                    if (f > 350 && f < 419)
                        w.Finger(SDL_FINGERMOTION,
                                 c + tf::Vector2(float(f - 350), -float(f - 350)));
                    if (f == 419) w.Finger(SDL_FINGERUP, c + tf::Vector2(69, -69));
                }
                if (f == 500) w.Focus(false);
                if (f == 520) w.Focus(true);
                if (f == 600) w.Key(SDLK_ESCAPE, true);
                if (f == 602) w.Key(SDLK_ESCAPE, false);
                const std::string resume = "UIManager/HubCanvas/GameplayRoot/PausePanel/Resume";
                if (f == 640) click(resume);
                if (f == 642) unclick(resume);
                if (f == 700) w.Key(SDLK_SPACE, true);
                if (f == 720) w.Key(SDLK_SPACE, false);
                // Nothing pumps SDL's events here, so this call is what brings the virtual axis
                // and button values into SDL's controller state. It comes before the step so that
                // the same frame can see them.
                SDL_GameControllerUpdate();
                world.Step(steps[f % 5]);
            }
            // Done while the world still exists, since the call takes it, and after the last
            // frame, so that all 1000 are in the recording.
            tf::app::FinishSessionRecording(world);
            tf::Log::SetFile("");
        }
        // Undone in the reverse order of the set-up: the handle, then the device, then the
        // subsystem both belong to.
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(pad);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        tf::PlayerPrefs::Close();
    }
};

// Records in this process, replays in a child process and compares the two logs line by line; then
// does the same with a copy of the recording that breaks off half way.
TEST_F(ReplayTest, WindowedSessionReplaysWithTheSameLogFrameForFrame) {
    const fs::path rec = dir / "session.json", log = dir / "session.log";
    RecordWindowedSession(rec, log);
    // An ASSERT in the helper returns only from the helper, so without this line the test would go
    // on with a half-made recording.
    ASSERT_FALSE(HasFatalFailure());
    // Every window source reached the recording.
    const std::string text = Text(rec);
    // Key 119 is W and 107 is K; pointer -1 is the mouse and 3 the fake finger. The texts are
    // matched as they stand, so a change in the order of the keys or in the spacing of the
    // recording breaks this check.
    for (const char* what :
         {R"("action":"pointer","phase":"down","pointer":-1)",
          R"("action":"pointer","phase":"move","pointer":3)", R"("action":"focus","focused":false)",
          R"("action":"gamepad")", R"("action":"hold","key":119)", R"("action":"hold","key":107)",
          R"("action":"axis","axis":"Vertical")", R"("action":"step","dt":0.03333)",
          R"("action":"end")"})
        EXPECT_NE(text.find(what), std::string::npos) << what;
    const auto recorded = Lines(log);
    // Two logs can agree by both lacking something, so the session's own log must first show that
    // it paused, resumed and saw the controller.
    for (const char* line : {"onPause", "onResume", "gamepad connected: "}) {
        bool found = false;
        for (const auto& l : recorded) found |= l.find(line) != std::string::npos;
        EXPECT_TRUE(found) << "the session should have logged '" << line << "'";
    }

    const fs::path replayLog = dir / "replay.log";
    ASSERT_EQ(PlayBack({rec.string(), "--headless", "--log", replayLog.string()}, dir / "out.txt"),
              0)
        << Text(dir / "out.txt");
    EXPECT_EQ(Lines(replayLog), recorded);

    // Cut in the middle of a line, as a killed process leaves it: it plays up to the cut.
    const std::string whole = Text(rec);
    const size_t actions = whole.find("\"actions\"");
    ASSERT_NE(actions, std::string::npos);
    // Half way through the action list, on to the start of the next line, then half of that line.
    // With "actions" at 200 in a text of 10200, the search starts at 5200; line ends at 5230 and
    // 5291 give a line start of 5231 and a cut at 5261. Measuring from "actions" keeps what stands
    // before it whole.
    const size_t lineStart = whole.find("\n", actions + (whole.size() - actions) / 2) + 1;
    const size_t middle = lineStart + (whole.find("\n", lineStart) - lineStart) / 2;
    { std::ofstream(dir / "cut.json") << whole.substr(0, middle); }
    // Loaded here as well, to learn the last frame the cut file still covers; the expected log
    // depends on it.
    auto cut = tf::app::LoadRecording((dir / "cut.json").string(), nullptr);
    ASSERT_TRUE(cut.has_value());
    EXPECT_TRUE(cut->cut);
    // The cut has to fall well inside the 1000 frames, or the comparison would cover next to
    // nothing or the whole session.
    ASSERT_GT(cut->lastFrame, 100);
    ASSERT_LT(cut->lastFrame, 1000);
    const fs::path cutLog = dir / "cut.log";
    // A cut recording is still played with success, exit code 0; only the output mentions the cut.
    ASSERT_EQ(PlayBack({(dir / "cut.json").string(), "--headless", "--log", cutLog.string()},
                       dir / "cut-out.txt"),
              0);
    EXPECT_NE(Text(dir / "cut-out.txt").find("cut short"), std::string::npos);
    // The expected log is the session's own up to and including the last frame: with lastFrame
    // 480, a line of frame 480 stays and one of 481 goes.
    std::vector<std::string> upToCut;
    for (const auto& l : recorded)
        if (FrameOf(l) <= cut->lastFrame) upToCut.push_back(l);
    EXPECT_EQ(Lines(cutLog), upToCut);
}

// The executable makes the recording itself, so the file carries its own version, which is then
// swapped for another.
TEST_F(ReplayTest, AnotherVersionIsRefusedBeforeItStarts) {
    const fs::path rec = dir / "r.json";
    GameRun record;
    record.args = {"--headless", "--frames",  "30", "--data-dir", (dir / "data").string(),
                   "--record",   rec.string()};
    record.output = dir / "rec-out.txt";
    ASSERT_EQ(RunGame(record), 0) << Text(record.output);
    std::string text = Text(rec);
    const std::string key = "\"version\":\"";
    // Position of the first character of the version's value. In {"version":"abc" the key starts
    // at 1 and is 11 long, so at is 12, the closing quote is at 15 and ours is abc.
    const size_t at = text.find(key) + key.size();
    const std::string ours = text.substr(at, text.find('"', at) - at);
    // Replaces exactly the old value, whatever its length, so the file stays valid JSON and the
    // version is all that differs.
    text.replace(at, ours.size(), "0123456789ab");
    { std::ofstream(dir / "other.json") << text; }
    const fs::path log = dir / "never.log";
    EXPECT_EQ(PlayBack({(dir / "other.json").string(), "--headless", "--log", log.string()},
                       dir / "out.txt"),
              1);
    const std::string said = Text(dir / "out.txt");
    EXPECT_NE(said.find("was recorded by version 0123456789ab, and this is version " + ours),
              std::string::npos)
        << said;
    // The log named on the command line was not even created, so the refusal came before the log
    // was opened.
    EXPECT_FALSE(fs::exists(log)) << "nothing may start";
}

// Compares three logs of one session: the recording's, a replay's with nothing added to the load,
// and a replay's that shares its only processor with a spinning process.
TEST_F(ReplayTest, OneLoadedProcessorReplaysAsAnIdleMachine) {
    // From the menu to the level's background load, recorded on an idle machine.
    const fs::path rec = dir / "r.json", recLog = dir / "r.log";
    GameRun record;
    record.args = {"--headless",
                   "--frames",
                   "400",
                   "--data-dir",
                   (dir / "data").string(),
                   "--input",
                   TRIFORM_MENU_TO_PAUSE,
                   "--record",
                   rec.string(),
                   "--log",
                   recLog.string()};
    record.output = dir / "rec-out.txt";
    ASSERT_EQ(RunGame(record), 0) << Text(record.output);
    // The comparison is about a background load finishing, so the recording must hold such a
    // "ready" entry for the test to mean anything.
    ASSERT_NE(Text(rec).find(R"("action":"ready")"), std::string::npos);

    const fs::path idle = dir / "idle.log", loaded = dir / "loaded.log";
    ASSERT_EQ(PlayBack({rec.string(), "--headless", "--log", idle.string()}, dir / "o1.txt"), 0);
    // A sibling that keeps processor 0 busy while the replay shares it.
    const pid_t busy = triform::test::StartBusyProcess(0);
    // Has to come before the kill below: a failed fork gives -1, and kill with -1 signals every
    // process this user may signal.
    ASSERT_GT(busy, 0);
    // The last argument pins the replay to processor 0, the one the busy process spins on, so the
    // two compete for it.
    const int rc =
        PlayBack({rec.string(), "--headless", "--log", loaded.string()}, dir / "o2.txt", 0);
    // The busy process never ends by itself. It is killed and reaped before rc is checked, so that
    // a failed replay does not leave it running.
    kill(busy, SIGKILL);
    waitpid(busy, nullptr, 0);
    ASSERT_EQ(rc, 0) << Text(dir / "o2.txt");
    EXPECT_EQ(Lines(idle), Lines(recLog));
    EXPECT_EQ(Lines(loaded), Lines(recLog));
}

}  // namespace
