/*
 * Feeds keys, scripted actions, on-screen controls and timeline files into one InputSystem and
 * checks what the static Input queries report. Events are queued first, world.Step then samples
 * them, and the queries are read after that step, so the order of feed, step and read matters
 * throughout. Edges such as GetKeyDown last for one step. Timelines place actions by frame or by
 * game time, and the parser tests compare whole error messages. A fresh world, input system and
 * log capture serve each fixture test.
 */
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/OnScreenControls.h"
#include "engine/render/AppEvents.h"
#include "tests/engine/platform/Fifo.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

// One frame of game time. Timeline times in the tests are worked out from it: frame 1 samples at 0
// s, frame 2 at 0.02 s, frame 6 at 0.10 s.
constexpr float kStep = 0.02f;

// The order of the members matters: input is initialised from world, so world has to be declared
// before it.
struct InputFixture : ::testing::Test {
    World world;
    InputSystem& input = InputSystem::Install(world);
    LogCapture log;
};

// --- keyboard and script feed the same names ---------------------------------------------------

struct AxisCase {
    const char* label;
    // SDL key codes held down together during one frame.
    std::vector<int> sdlKeys;
    // Timeline actions that must give the same axis values as the keys above.
    std::vector<InputAction> script;
    float horizontal, vertical, jump;
};

// Frame 1 makes the action due in the first step after SetTimeline, also in later cases when the
// world has already run some frames.
InputAction Axis(const char* name, float v) {
    InputAction a;
    a.kind = InputAction::Kind::Axis;
    a.frame = 1;
    a.name = name;
    a.value = v;
    return a;
}

TEST_F(InputFixture, KeyboardAndScriptGiveTheSameAxes) {
    const AxisCase cases[] = {
        {"right arrow", {SDLK_RIGHT}, {Axis("Horizontal", 1)}, 1, 0, 0},
        {"A and W", {SDLK_a, SDLK_w}, {Axis("Horizontal", -1), Axis("Vertical", 1)}, -1, 1, 0},
        {"S and space", {SDLK_s, SDLK_SPACE}, {Axis("Vertical", -1), Axis("Jump", 1)}, 0, -1, 1},
        {"left and right cancel", {SDLK_LEFT, SDLK_RIGHT}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (int k : c.sdlKeys) input.keyboard().OnKey(k, true);
        world.Step(kStep);
        // The keyboard's values are saved here because the scripted step below overwrites what
        // GetAxis returns.
        const float kh = Input::GetAxis("Horizontal"), kv = Input::GetAxis("Vertical"),
                    kj = Input::GetAxis("Jump");
        // The keys go up before the script plays, otherwise a held key could supply the value that
        // the script is meant to give.
        for (int k : c.sdlKeys) input.keyboard().OnKey(k, false);

        input.scripted().SetTimeline({c.script});
        world.Step(kStep);
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), c.vertical);
        EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), c.jump);
        EXPECT_FLOAT_EQ(kh, c.horizontal);
        EXPECT_FLOAT_EQ(kv, c.vertical);
        EXPECT_FLOAT_EQ(kj, c.jump);
        // A scripted axis keeps its value until it is changed. Without this the last case, whose
        // script is empty, would still read the values of the case before.
        input.scripted().ReleaseAll();
    }
}

TEST_F(InputFixture, KeyboardReportsLettersShiftAndSpaceByTheirNames) {
    input.keyboard().OnKey(SDLK_k, true);
    input.keyboard().OnKey('H', true);  // upper case folds to the emulated lower-case code
    input.keyboard().OnKey(SDLK_LSHIFT, true);
    input.keyboard().OnKey(SDLK_SPACE, true);
    world.Step(kStep);
    // 107 and 104 are the ASCII codes of lower-case 'k' and 'h', written as numbers to pin the
    // codes behind the KeyCode names.
    EXPECT_TRUE(Input::GetKey(107));
    EXPECT_TRUE(Input::GetKey(104));
    EXPECT_TRUE(Input::GetButton("Sprint"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    // U was never pressed, so a keyboard that reported every key as held would fail here.
    EXPECT_FALSE(Input::GetKey(KeyCode::U));
}

// --- one-frame edges ----------------------------------------------------------------------------

TEST_F(InputFixture, PressedAndReleasedThisFrameLastOneFrame) {
    // One entry per frame, so a missing edge and an edge that lasts too long both show up as a
    // difference in the list.
    std::vector<std::string> seen;
    auto record = [&] {
        std::string s;
        s += Input::GetKey(KeyCode::K) ? "held" : "-";
        s += Input::GetKeyDown(KeyCode::K) ? "+down" : "";
        s += Input::GetKeyUp(KeyCode::K) ? "+up" : "";
        seen.push_back(s);
    };
    input.keyboard().OnKey(SDLK_k, true);
    world.Step(kStep);
    record();
    world.Step(kStep);
    record();
    input.keyboard().OnKey(SDLK_k, false);
    world.Step(kStep);
    record();
    world.Step(kStep);
    record();
    EXPECT_EQ(seen, (std::vector<std::string>{"held+down", "held", "-+up", "-"}));
}

// Both events arrive before the step, so a plain look at the key's state would miss the press. It
// is reported as down in one frame and as released in the next.
TEST_F(InputFixture, KeyTappedBetweenTwoFramesStillCountsOnce) {
    input.keyboard().OnKey(SDLK_p, true);
    input.keyboard().OnKey(SDLK_p, false);
    world.Step(kStep);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::P));
    world.Step(kStep);
    EXPECT_FALSE(Input::GetKey(KeyCode::P));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::P));
}

TEST_F(InputFixture, ScriptedPressHoldsForExactlyOneFrameAndHoldUntilRelease) {
    InputTimeline t;
    // Fields are kind, frame, time, name, key code and value. An action is placed by frame or by
    // time, and -1 marks the one not used.
    t.actions.push_back({InputAction::Kind::Press, 2, -1, "Jump", 0, 0});
    t.actions.push_back({InputAction::Kind::Hold, 3, -1, "", KeyCode::U, 0});
    // 0.099 lies between the clock of frame 5 (0.08 s) and frame 6 (0.10 s), so rounding in the
    // summed clock cannot move the release to another frame.
    t.actions.push_back({InputAction::Kind::Release, -1, 0.099, "", KeyCode::U, 0});
    input.scripted().SetTimeline(t);
    std::vector<int> jumpDown, uHeld;
    for (int f = 1; f <= 7; ++f) {
        world.Step(kStep);
        jumpDown.push_back(Input::GetButtonDown("Jump") ? 1 : 0);
        uHeld.push_back(Input::GetKey(KeyCode::U) ? 1 : 0);
    }
    // The press comes down in frame 2 alone, while the hold of U lasts from frame 3 until its
    // release.
    EXPECT_EQ(jumpDown, (std::vector<int>{0, 1, 0, 0, 0, 0, 0}));
    // time 0.099 is reached in frame 6 (time counted from 0 at the first sampled frame)
    EXPECT_EQ(uHeld, (std::vector<int>{0, 0, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(input.scripted().finished());
}

TEST_F(InputFixture, UnsortedTimelinePlaysInOrderWithSameFrameActionsInFileOrder) {
    std::string error;
    // Frame and time placements are mixed on purpose. 0.04 s falls on frame 3, where 0.3 is listed
    // before 0.7, so 0.7 wins; in frame 1 the value 1 follows -1 and wins likewise.
    auto t = InputTimeline::Parse(R"({"actions": [
        {"frame": 4, "action": "axis", "axis": "Vertical", "value": 0.4},
        {"time": 0.04, "action": "axis", "axis": "Vertical", "value": 0.3},
        {"frame": 3, "action": "axis", "axis": "Vertical", "value": 0.7},
        {"frame": 2, "action": "hold", "key": "k"},
        {"frame": 2, "action": "release", "key": "k"},
        {"frame": 5, "action": "release", "button": "Sprint"},
        {"frame": 5, "action": "hold", "button": "Sprint"},
        {"time": 0.0, "action": "axis", "axis": "Horizontal", "value": -1},
        {"frame": 1, "action": "axis", "axis": "Horizontal", "value": 1},
        {"time": 0.11, "action": "press", "key": "r"},
        {"frame": 7, "action": "press", "key": "p"}
    ]})",
                                  "order.json", &error);
    ASSERT_TRUE(t) << error;
    input.scripted().SetTimeline(std::move(*t));
    std::vector<std::string> frames;
    auto record = [&] {
        // to_string writes six decimals, so the first three characters keep one of them: 0.7 gives
        // "0.700000" and then "0.7". This holds for values that are not negative.
        std::string s = "V" + std::to_string(Input::GetAxis("Vertical")).substr(0, 3) + " H" +
                        std::to_string(int(Input::GetAxis("Horizontal")));
        if (Input::GetKey(KeyCode::K)) s += " k";
        if (Input::GetButton("Sprint")) s += " sprint";
        // Presses are recorded by their down edge, holds above by their state, so a press shows in
        // a single entry.
        if (Input::GetKeyDown(KeyCode::R)) s += " r";
        if (Input::GetKeyDown(KeyCode::P)) s += " p";
        if (Input::GetKeyDown(KeyCode::U)) s += " u";
        frames.push_back(s);
    };
    for (int f = 1; f <= 6; ++f) {
        world.Step(kStep);
        record();
    }
    // Added while running: due at once (a frame already passed), and a time the frozen clock
    // holds back while frame-placed actions still run.
    input.scripted().Schedule({InputAction::Kind::Press, 2, -1, "", KeyCode::U, 0});
    // The clock stands at 0.10 s after frame 6 and no longer moves, so the press at 0.11 s has to
    // wait. The p of frame 7 and the late u still come through.
    Time::SetTimeScale(0);
    for (int f = 7; f <= 9; ++f) {
        world.Step(kStep);
        record();
    }
    Time::SetTimeScale(1);
    // With the scale back at 1 this tenth frame brings the clock to 0.12 s, past 0.11 s, and r is
    // pressed at last.
    world.Step(kStep);
    record();
    EXPECT_EQ(frames, (std::vector<std::string>{
                          "V0.0 H1",         // frame 1: time 0 and frame 1, file order
                          "V0.0 H1",         // hold then release in one frame: not held
                          "V0.7 H1",         // time 0.04 and frame 3 in file order
                          "V0.4 H1",         //
                          "V0.4 H1 sprint",  // release then hold: held
                          "V0.4 H1 sprint",  //
                          "V0.4 H1 sprint p u",
                          "V0.4 H1 sprint",  // time 0.11 held back by the frozen clock
                          "V0.4 H1 sprint",  //
                          "V0.4 H1 sprint r",
                      }));
    // True once the held-back press has played too; nothing in the timeline may be left over.
    EXPECT_TRUE(input.scripted().finished());
}

// --- on-screen controls -------------------------------------------------------------------------

TEST_F(InputFixture, SwitchedOffButtonDoesNotPress) {
    auto* b = GameObject::Create("Power")->AddComponent<VirtualButton>();
    b->keyCode = KeyCode::H;
    b->SetPressBindingEnabled(false);
    // The pointer goes down while the binding is off, so the touch must not reach the key.
    b->PointerDown(1);
    world.Step(kStep);
    EXPECT_FALSE(Input::GetKey(KeyCode::H));
    // Lifts the pointer so that the next PointerDown starts a new press instead of continuing this
    // one.
    b->PointerUp(1);

    b->SetPressBindingEnabled(true);
    b->PointerDown(1);
    world.Step(kStep);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::H));
    // switching off mid-press lets go at once, even while the finger stays down
    b->SetPressBindingEnabled(false);
    world.Step(kStep);
    EXPECT_FALSE(Input::GetKey(KeyCode::H));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::H));
    // Tap must respect the switch as well and not only the pointer calls.
    b->Tap();
    world.Step(kStep);
    EXPECT_FALSE(Input::GetKey(KeyCode::H));
}

TEST_F(InputFixture, ButtonHeldByAnyOfSeveralPointersAndSilentWhenInactive) {
    auto* go = GameObject::Create("Jump");
    auto* b = go->AddComponent<VirtualButton>();
    // One control can feed a button and an axis at once; both are read after the step.
    b->buttonName = "Jump";
    b->axisName = "Jump";
    b->PointerDown(1);
    b->PointerDown(2);
    // Pointer 2 still holds the button. Letting go at the first PointerUp would end the press too
    // early.
    b->PointerUp(1);
    world.Step(kStep);
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 1);
    go->SetActive(false);
    world.Step(kStep);
    EXPECT_FALSE(Input::GetButton("Jump"));
    // Pointer 2 was never lifted, so a button that remembered it would come back pressed.
    go->SetActive(true);
    world.Step(kStep);
    EXPECT_FALSE(Input::GetButton("Jump"));  // deactivation let go of pointer 2
}

TEST_F(InputFixture, JoystickMapsOffsetOverRadiusAndKeepsItsPointer) {
    auto* j = GameObject::Create("Stick")->AddComponent<VirtualJoystick>();
    j->center = {200, 800};
    j->radius = 100;
    // The touch is 200 away from the centre, twice the radius, so the stick refuses it and stays
    // free for the next pointer.
    EXPECT_FALSE(j->PointerDown(7, {400, 800}));  // outside the stick
    ASSERT_TRUE(j->PointerDown(1, {200, 800}));
    EXPECT_FALSE(j->PointerDown(2, {210, 800}));  // a second finger does not steal it
    j->PointerDrag(1, {250, 750});                // right and up on screen
    // Pointer 2 does not own the stick. If its drag counted, the axes would point left and down
    // instead of right and up.
    j->PointerDrag(2, {100, 900});
    world.Step(kStep);
    // The offset is (50, -50) over a radius of 100. Screen y grows downwards, so 50 pixels up
    // gives +0.5 on Vertical.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-5);
    // The offset of 300 is three times the radius, so Vertical would be -3 without the clamp.
    j->PointerDrag(1, {200, 1100});  // far below: clamped to the rim
    world.Step(kStep);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -1.f, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.f, 1e-5);
    j->PointerUp(1);
    world.Step(kStep);
    // Letting go returns the axis to exactly 0, not merely near it.
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
}

// --- taps and timeline files --------------------------------------------------------------------

TEST_F(InputFixture, ScriptedTapGoesToHandlerThenToOnScreenButtonAtPath) {
    auto* canvas = GameObject::Create("Canvas");
    auto* fire = GameObject::Create("Fire");
    // The parent link makes the button reachable as "Canvas/Fire", the path that the tap uses.
    fire->transform()->SetParent(canvas->transform());
    auto* b = fire->AddComponent<VirtualButton>();
    b->keyCode = KeyCode::K;

    std::vector<std::string> handled;
    // The handler is asked first and returns true to claim a tap. It declines "Canvas/Fire", so
    // that tap goes on to the button at the path.
    input.scripted().SetTapHandler([&](const std::string& p) {
        handled.push_back(p);
        return p == "Canvas/Pause";
    });
    input.scripted().Tap("Canvas/Pause");
    input.scripted().Tap("Canvas/Fire");
    world.Step(kStep);
    // Both taps are handled in the same step, in the order they were made.
    EXPECT_EQ(handled, (std::vector<std::string>{"Canvas/Pause", "Canvas/Fire"}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::K));
    world.Step(kStep);
    EXPECT_FALSE(Input::GetKey(KeyCode::K));

    // Neither the handler nor an on-screen button takes this path, so the tap ends in a log
    // message instead of vanishing silently.
    input.scripted().Tap("Canvas/Nothing");
    world.Step(kStep);
    EXPECT_TRUE(log.Has("scripted input: no UI element at 'Canvas/Nothing'"));
}

TEST_F(InputFixture, TimelineFileDrivesInput) {
    const std::string file = ::testing::TempDir() + "/timeline.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(file) << R"({"actions": [
        {"frame": 1, "action": "axis", "axis": "Vertical", "value": 0.5},
        {"frame": 2, "action": "press", "key": "r"},
        {"time": 0.05, "action": "hold", "button": "Sprint"},
        {"frame": 4, "action": "press", "key": 107}
    ]})";
    std::string error;
    // The loader gets no world or input system, yet its actions must show up in the fixture's
    // input.
    ASSERT_TRUE(LoadInputTimeline(file, &error)) << error;
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        world.Step(kStep);
        std::string s = std::to_string(Input::GetAxis("Vertical")).substr(0, 3);
        if (Input::GetKeyDown(KeyCode::R)) s += " r";
        if (Input::GetButton("Sprint")) s += " sprint";
        if (Input::GetKeyDown(KeyCode::K)) s += " k";
        frames.push_back(s);
    }
    // The hold at 0.05 s misses frame 3 (0.04 s) and lands in frame 4 (0.06 s), together with the
    // key given as code 107, which is k.
    EXPECT_EQ(frames, (std::vector<std::string>{"0.5", "0.5 r", "0.5", "0.5 sprint k"}));
}

// --- Escape asks for a pause, whoever presses it ------------------------------------------------

struct EscapeCase {
    const char* label;
    // How one source presses Escape and lets it go. The timeline case needs no release, because a
    // timeline press ends by itself.
    std::function<void(InputSystem&)> press, release;
};

TEST_F(InputFixture, EscapeFromAnySourceAsksForOnePausePerPress) {
    std::vector<PauseReason> requests;
    // onPauseRequested does not belong to the fixture and the callback holds a reference to the
    // local list, so it has to be unsubscribed before the test returns.
    const auto sub = AppEvents::onPauseRequested.Subscribe(
        [&requests](PauseReason r) { requests.push_back(r); });
    const EscapeCase cases[] = {
        {"window keyboard", [](InputSystem& in) { in.keyboard().OnKey(SDLK_ESCAPE, true); },
         [](InputSystem& in) { in.keyboard().OnKey(SDLK_ESCAPE, false); }},
        {"scripted hold", [](InputSystem& in) { in.scripted().HoldKey(KeyCode::Escape); },
         [](InputSystem& in) { in.scripted().ReleaseKey(KeyCode::Escape); }},
        {"timeline press",
         [](InputSystem& in) {
             std::string error;
             auto t = InputTimeline::Parse(
                 R"({"actions": [{"frame": 1, "action": "press", "key": "escape"}]})", "t.json",
                 &error);
             // ASSERT_TRUE leaves only this lambda, not the test. The request check in the loop
             // would then fail as well.
             ASSERT_TRUE(t) << error;
             in.scripted().SetTimeline(std::move(*t));
         },
         [](InputSystem&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared before the step below, so a request that arrives late from the previous case is
        // counted here and fails the comparison.
        requests.clear();
        world.Step(kStep);
        c.press(input);
        // Three steps show that a held key does not ask again in each frame.
        for (int i = 0; i < 3; ++i) world.Step(kStep);  // held or not, one request per press
        c.release(input);
        world.Step(kStep);
        EXPECT_EQ(requests, std::vector<PauseReason>{PauseReason::EscapeKey});
    }
    AppEvents::onPauseRequested.Unsubscribe(sub);
}

TEST(InputTimelineFile, BadTimelinesAreRejectedWithWhere) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has one mistake, and the message must name the file and, inside the array, the
    // index of the action. 4294967400 is 2^32 + 104 and -4294967192 is -2^32 + 104, so both would
    // turn into 'h' if cut to 32 bits.
    const Case cases[] = {
        {"[1]", "t.json: expected an object with an 'actions' array"},
        {R"({"actions":[{"frame":1,"action":"jump"}]})",
         "t.json: actions[0]: unknown action 'jump' (axis, press, hold, release, tap, pointer, "
         "focus, back, screen, gamepad, step, ready, http, end)"},
        {R"({"actions":[{"action":"tap","path":"A"}]})",
         "t.json: actions[0]: give exactly one of 'frame' and 'time'"},
        {R"({"actions":[{"frame":1,"action":"axis","axis":"Vertical","value":1},
                        {"frame":0,"action":"tap","path":"A"}]})",
         "t.json: actions[1]: 'frame' must be an integer >= 1"},
        {R"({"actions":[{"time":1,"action":"axis","axis":"Vertical","value":3}]})",
         "t.json: actions[0]: 'value' must be within -1..1"},
        {R"({"actions":[{"time":1,"action":"press","key":"F1"}]})",
         "t.json: actions[0]: unknown key 'F1' (a single character, \"space\", \"escape\", "
         "\"return\" or a code)"},
        {R"({"actions":[{"time":1,"action":"hold","key":"k","button":"Jump"}]})",
         "t.json: actions[0]: 'hold' needs exactly one of 'key' and 'button'"},
        // a code beyond 32 bits must not wrap onto 'h' (104)
        {R"({"actions":[{"frame":1,"action":"press","key":107},
                        {"frame":2,"action":"press","key":4294967400}]})",
         "t.json: actions[1]: key code 4294967400 is not a valid emulated key code (lower-case "
         "ASCII)"},
        {R"({"actions":[{"frame":1,"action":"press","key":-4294967192}]})",
         "t.json: actions[0]: key code -4294967192 is not a valid emulated key code (lower-case "
         "ASCII)"},
        {R"({"actions":[{"frame":1,"action":"press","key":18446744073709551615}]})",
         "t.json: actions[0]: key code 18446744073709551615 is not a valid emulated key code "
         "(lower-case ASCII)"},
        {R"({"actions":[{"frame":1,"action":"hold","key":128}]})",
         "t.json: actions[0]: key code 128 is not a valid emulated key code (lower-case ASCII)"},
        // a misspelt or misplaced field is an error, not silently ignored
        {R"({"actions":[{"frame":1,"action":"axis","axis":"Vertical","value":1},
                        {"frame":1,"action":"axis","axis":"Vertical","value":1,"vaule":0}]})",
         "t.json: actions[1]: unknown field 'vaule' for 'axis' (frame or time, action, axis, "
         "value)"},
        {R"({"actions":[{"frame":1,"action":"tap","path":"A","key":"k"}]})",
         "t.json: actions[0]: unknown field 'key' for 'tap' (frame or time, action, path)"},
        {R"({"actions":[{"time":1,"action":"release","button":"Jump","frames":3}]})",
         "t.json: actions[0]: unknown field 'frames' for 'release' (frame or time, action, key, "
         "button)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputTimeline::Parse(c.text, "t.json", &error));
        // The whole message is compared, including the lists of known actions and fields, so a new
        // action or field in the parser needs a change in this table too.
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // For broken JSON only the file prefix is checked; the rest of the message is left open.
    EXPECT_FALSE(InputTimeline::Parse("{", "t.json", &error));
    EXPECT_NE(error.find("t.json: "), std::string::npos);
    EXPECT_FALSE(InputTimeline::LoadFile("/nonexistent/x.json", &error));
    // The reason in brackets is the system's text for a missing file.
    EXPECT_EQ(error, "/nonexistent/x.json: cannot open input timeline (No such file or directory)");
}

// Refusals are decided by the kind of file and its size. /dev/zero never ends, so reading it to
// the end would not return.
TEST(InputTimelineFile, OnlyARegularFileUnderTheCapIsRead) {
    test::TempDir dir;
    const std::string big = dir / "big.json", fifo = dir / "fifo.json";
    std::ofstream(big) << R"({"actions": []})";
    // Stretches a valid file to one byte over the limit of 16777216 bytes, the smallest size that
    // must be refused.
    std::filesystem::resize_file(big, InputTimeline::kMaxFileBytes + 1);
    // The pipe is given a valid timeline, so a refusal can only come from the file being a FIFO
    // and not from its content.
    test::Fifo writer(fifo, R"({"actions": []})");
    const struct {
        std::string file, error;
    } cases[] = {
        {"/dev/zero", "/dev/zero: input timeline is a character device, not a regular file"},
        {fifo, fifo + ": input timeline is a FIFO, not a regular file"},
        {big, big + ": input timeline is larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputTimeline::LoadFile(c.file, &error)) << c.file;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(InputFixture, UnknownNamesReadNeutralWithOneWarning) {
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.f);
    // Asked twice on purpose: an unknown name reads as 0 both times but may be logged just once,
    // or a query made in every frame would flood the log.
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.f);
    EXPECT_FALSE(Input::GetButton("Fire9"));
    EXPECT_EQ(log.Count("Input: axis 'Throttle' is not set up"), 1);
    EXPECT_EQ(log.Count("Input: button 'Fire9' is not set up"), 1);
    // Registering the name after the failed query must still work; the earlier miss may not stick
    // to it.
    input.RegisterButton("Fire9");
    input.scripted().HoldButton("Fire9");
    world.Step(kStep);
    EXPECT_TRUE(Input::GetButtonDown("Fire9"));
}

}  // namespace
