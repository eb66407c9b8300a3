// A recorded session: an input timeline (docs/input-format.md) whose "recording" header names
// what else the session depended on — the game version, the seed, the start scene, the screen,
// the settings that change the simulation and the data folder's saved values at the start — and
// whose actions hold, beside the controls, the frames' durations and when background loads were
// ready. Written one action per line as the session runs, so a killed process leaves a file that
// plays up to where it stops. Format: docs/replays.md.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FileWrite.h"
#include "engine/core/World.h"
#include "engine/input/InputFrame.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/PreferenceStore.h"

namespace tf::app {

struct GameWorld;

struct RecordingHeader {
    std::string version;  // GameVersion() of the recording build
    unsigned long long seed = 0;
    std::string scene;  // the start scene
    int screenWidth = 0, screenHeight = 0;
    // Settings that change what the game does (not where its window is or how much memory its
    // pictures take), as settings-file JSON.
    std::string settingsJson;
    bool reachable = false;  // what the reachability query answered when the session began
    std::string renderer;    // for the reader of a report; not replayed
    std::vector<std::pair<std::string, PrefValue>> prefs;
    std::vector<std::pair<std::string, std::string>> files;  // saved files: name, bytes
};

// The header of a session about to start in the current process: its version, the seed given,
// the start scene, the current settings, screen and preference store, and the saved files of
// the data folder.
RecordingHeader CurrentSessionHeader(unsigned long long seed, const std::string& scene);

struct Recording {
    RecordingHeader header;
    InputTimeline timeline;  // every action, run events included
    bool cut = false;        // the file ends without its closing line (the session was killed)
    long lastFrame = 0;      // the session's last frame (a cut file: its last frame written)
};

// Reads a recording; a file cut short is read up to its last whole line. nullopt with a message
// for a file that is not a recording.
std::optional<Recording> LoadRecording(const std::string& path, std::string* error);

// Writes the session of its world as it runs. Joins the world last, so at the input step it sees
// the frame's merged controls; the window's events reach it through RecordWindowEvent before
// the frame they belong to.
class SessionRecorder final : public WorldSystem {
public:
    static constexpr size_t kMaxBytes = 4u << 20;  // the file stops growing here

    // Opens `path` and writes the header; null with a message when the file cannot be written.
    static SessionRecorder* Start(World& world, GameWorld& game, const std::string& path,
                                  const RecordingHeader& header, std::string* error);
    ~SessionRecorder() override;

    void RecordWindowEvent(const InputAction& action);
    void OnFrameStart(World& world) override;
    void OnInput(World& world) override;
    // Writes the last frame and the closing line and flushes the file to the disk. Later frames
    // are not recorded. False (and an error line) when the recording could not be written whole.
    bool Finish(World& world);
    // A write of the file failed and has not succeeded since: its lines wait in memory.
    bool failing() const { return m_failing; }

    const std::string& path() const { return m_path; }
    bool capped() const { return m_capped; }

private:
    void Write(const std::string& line);
    void WriteAction(long frame, const std::string& body);
    // Hands what is written to the file; a failure is said once, until a write succeeds.
    bool FlushFile();

    std::unique_ptr<OutputFile> m_file;
    bool m_failing = false;
    std::string m_path;
    size_t m_bytes = 0;
    bool m_first = true, m_capped = false, m_finished = false;
    std::vector<InputAction> m_pendingWindow;
    InputFrame m_last;
    float m_lastDt = -1;
    long m_lastStepFrame = 0;
    int m_screenW = 0, m_screenH = 0;
};

}  // namespace tf::app
