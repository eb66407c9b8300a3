// Scripted input: a timeline of input actions (set an axis, press / hold / release a key or a
// button, tap a UI element by object path) placed at a frame or a game time, counted from the
// first frame that samples the timeline (frame 1, time 0). Drives the same names as a player's
// controls, for tests, recorded runs and the autoplay bot. A bot can also act directly, frame by
// frame, through SetAxis / HoldKey / PressKey / ... which take effect at the next sample.
// The timeline file format is described in docs/input-format.md.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/input/InputFrame.h"

namespace tf {

struct InputAction {
    // Axis .. Tap drive the controls. Pointer, Focus, Back and Screen (the drawing surface's size)
    // are what a window delivers between
    // two frames; they are handed to the window handler before the frame they name (frame-placed
    // only). Gamepad is a controller connecting. Step, Ready and End describe the run of a
    // recorded session (its frame times, when its background loads were ready, its last frame):
    // the run that plays the recording reads them, the controls ignore them.
    enum class Kind {
        Axis,
        Press,
        Hold,
        Release,
        Tap,
        Pointer,
        Focus,
        Back,
        Screen,
        Gamepad,
        Step,
        Ready,
        Http,
        End
    };
    enum class Phase { Down, Move, Up };
    Kind kind = Kind::Axis;
    // When: a frame (>= 1) or a game time (>= 0); exactly one is used.
    long frame = -1;
    double time = -1;
    std::string name;  // axis name, button name, UI object path, gamepad name
    int key = 0;       // emulated key code for key actions (name empty); Http: transfers ended
    float value = 0;   // axis value; Step: the frame's duration in seconds
    // Pointer: which pointer (-1 the mouse, else a finger), what it did and where (screen pixels).
    int pointer = 0;
    Phase phase = Phase::Down;
    float x = 0, y = 0;
    int width = 0, height = 0;  // Screen: pixels
    bool focused = false;       // Focus: whether the window has the focus now

    // Handed to the window handler before a frame, not sampled with the controls.
    bool windowEvent() const {
        return kind == Kind::Pointer || kind == Kind::Focus || kind == Kind::Back ||
               kind == Kind::Screen;
    }
    // Read by the run that plays a recording; nothing for the controls.
    bool runEvent() const {
        return kind == Kind::Step || kind == Kind::Ready || kind == Kind::Http || kind == Kind::End;
    }
};

struct InputTimeline {
    std::vector<InputAction> actions;

    static std::optional<InputTimeline> Parse(const std::string& jsonText,
                                              const std::string& origin, std::string* error);
    // Reads a regular file of at most kMaxFileBytes (a device or a FIFO is refused).
    static std::optional<InputTimeline> LoadFile(const std::string& file, std::string* error);
    static constexpr size_t kMaxFileBytes = 16u << 20;
};

class ScriptedInput final : public InputSource {
public:
    // Receives taps on UI elements; returns false when no element has that path. The UI layer
    // registers it. Without a handler (or when it returns false) a tap presses the on-screen
    // button found at the path, if any.
    using TapHandler = std::function<bool(const std::string& path)>;
    void SetTapHandler(TapHandler handler) { m_tapHandler = std::move(handler); }
    const TapHandler& tapHandler() const { return m_tapHandler; }
    // Receives the timeline's window events (pointer, focus, back, screen) before the frame they
    // name. Without one they are dropped with a warning.
    using WindowHandler = std::function<void(const InputAction& action)>;
    void SetWindowHandler(WindowHandler handler) { m_windowHandler = std::move(handler); }

    // Before world frame `worldFrame` begins: hands the window events due in it to the handler.
    void BeginFrame(long worldFrame);

    // Replaces the timeline; it starts at the next sample.
    void SetTimeline(InputTimeline timeline);
    // Adds an action to the running timeline (its frame / time counted like the others).
    void Schedule(const InputAction& action);
    bool finished() const { return m_applied >= m_timeline.actions.size(); }
    // Frame and time of the last sample, counted from the timeline's start.
    long timelineFrame() const { return m_frame; }
    double timelineTime() const { return m_time; }

    // Direct control, applied at the next sample.
    void SetAxis(const std::string& name, float value);
    void HoldKey(int code);
    void ReleaseKey(int code);
    void PressKey(int code);  // held for one sample
    void HoldButton(const std::string& name);
    void ReleaseButton(const std::string& name);
    void PressButton(const std::string& name);
    void Tap(const std::string& path);
    void ReleaseAll();

    void Sample(const InputClock& clock, InputFrame& out) override;

private:
    void Apply(const InputAction& a);
    void StartAt(long worldFrame);
    bool DeliverTap(const std::string& path);
    void Enqueue(size_t index);

    InputTimeline m_timeline;  // in file order, then scheduled order
    // Indices into m_timeline.actions, frame-placed and time-placed apart (a frozen time scale
    // holds only the latter), each sorted once by when it is due, file order kept among equals;
    // a sample walks each from its cursor, so a long timeline costs the same per frame as a short.
    std::vector<size_t> m_byFrame, m_byTime, m_window;
    size_t m_frameCursor = 0, m_timeCursor = 0, m_windowCursor = 0;
    size_t m_applied = 0;
    std::vector<size_t> m_due;  // scratch for one sample
    bool m_started = false, m_timeStarted = false;
    long m_startFrame = 0;
    double m_startTime = 0;
    long m_frame = 0;
    double m_time = 0;

    std::unordered_map<std::string, float> m_axes;
    std::unordered_set<std::string> m_heldButtons, m_pressedButtons;
    std::unordered_set<int> m_heldKeys, m_pressedKeys;
    std::vector<std::string> m_taps;
    TapHandler m_tapHandler;
    WindowHandler m_windowHandler;
};

}  // namespace tf
