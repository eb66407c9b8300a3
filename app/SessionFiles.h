// Where a session's recording and log go, and the report a crash or a runtime error leaves: the
// windowed game records every session into <data>/replays/ (unless the "recordSessions" setting
// is off), as session-YYYYMMDD-HHMMSS.json with its log beside it (.log), keeping the newest
// few; --record FILE records any run there instead. When the run fails, the two files are named
// together on stderr and in a .report.txt beside them: a bug report is "attach these two files".
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tf {
class World;
}

namespace tf::app {

struct GameWorld;
class SessionRecorder;

constexpr int kKeptSessions = 5;

// The recording of this run, when it has one: --record, or the windowed game's own. Call after
// the world is assembled and before its first scene loads. Sets the session log beside a
// default recording unless --log names one. False with a message when the file cannot be made.
// `renderer` describes the window's renderer for the reader of a report.
bool StartSessionRecording(World& world, GameWorld& game, const Options& o, bool windowed,
                           const std::string& renderer, std::string* error);
// The recording in progress, or null.
SessionRecorder* CurrentSessionRecorder();
// Ends the recording (its last frame and closing line, flushed to the disk) and forgets the
// crash report. False (and an error line) when the recording could not be written whole.
bool FinishSessionRecording(World& world);
// Says which files to attach, on stderr and in the report file (replaced atomically); for a
// runtime error (a fatal exception, exit code 1). Does nothing when the run records nothing.
// False (and an error line) when the report file could not be written.
bool ReportSessionFailure(const std::string& what);

// The names of the recordings in `dir` made by the game itself, oldest first.
std::vector<std::string> KeptSessions(const std::string& dir);

}  // namespace tf::app
