// The executable's command line: flags, defaults and the help text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tf::app {

// The seed of a run that names none.
constexpr unsigned long long kDefaultSeed = 0x5EEDull;

struct Options {
    bool headless = false;
    bool help = false;
    long frames = -1;  // run this many frames then exit; -1: the run's default
    std::optional<unsigned long long> seed;
    std::string dataDir;     // empty: the user's data folder
    std::string contentDir;  // empty: the source tree's content/
    std::string scene;       // empty: build index 0
    std::string logFile;
    std::string settingsFile;
    std::string screenshot;
    std::string inputFile;
    bool check = false;
    bool demo = false;          // the runtime's demo scene instead of the game
    std::string autoplay;       // MODE:LEVEL for the bot to play; empty: a player plays
    bool stats = false;         // print the STATS line at exit
    bool stateHash = false;     // headless: print the STATE_HASH line at exit
    std::optional<float> step;  // headless: every frame's time (--step); none: 1/60 s
    long hitchFrame = -1;       // headless: this frame (from 1) lasts hitchSeconds
    float hitchSeconds = 2.0f;
    std::vector<std::string> subcommand;  // e.g. {"prefs", "list"}

    // --- recording and replays
    std::string recordFile;  // --record FILE: write this run's session there
};

// triform replay FILE [--headless] [--until FRAME] [--screenshot OUT] [--log FILE]
// [--content DIR]
struct ReplayOptions {
    std::string file;
    bool headless = false;
    long until = -1;  // last frame to play; -1: the recording's last
    std::string screenshot;
    std::string logFile;
    std::string contentDir;
};
struct ReplayParse {
    ReplayOptions options;
    std::string error;
};
// `args` are the subcommand's words, "replay" first.
ReplayParse ParseReplayCommandLine(const std::vector<std::string>& args);

struct ParseResult {
    Options options;
    std::string error;  // non-empty: bad command line
};

// Reads the flags and refuses combinations in which a flag would do nothing or cannot work.
// Files named by flags are checked when the run starts (CheckCommandLineFiles).
ParseResult ParseCommandLine(int argc, char** argv);
// The time of frame `frame` (from 1) of a headless run: --step, or the hitch's on its frame.
float HeadlessFrameTime(const Options& o, long frame);
std::string HelpText();

}  // namespace tf::app
