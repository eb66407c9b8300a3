/*
 * Turns the words of the command line into Options or ReplayOptions, and stops at the first error
 * with a message in the result instead of printing or exiting. ParseCommandLine reads flags from
 * left to right, checks values as it goes, and leaves conflicts between flags to CheckCombination
 * once the whole line is known, so a flag may come before the one it depends on. A line that
 * starts with a subcommand is passed on unread; ParseReplayCommandLine reads the words of the
 * replay one. HeadlessFrameTime later turns --step and --hitch into frame lengths.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "engine/platform/DataFolder.h"
#include "game/autoplay/AutoplayReport.h"

namespace tf::app {
namespace {

// The whole string must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves p short of the end and fails. Empty text, a leading + or space, and a value too
// large for long fail too. After a failure out may already hold the leading digits, here 12, so
// callers must go by the result.
bool ParseLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Seconds as a decimal ("0.0333") or a fraction of whole numbers ("1/30").
bool ParseSeconds(const std::string& s, float& out) {
    const size_t slash = s.find('/');
    if (slash != std::string::npos) {
        long num = 0, den = 0;
        // Both halves must be whole numbers, so 1/30 gives 0.0333 but 0.5/2 and 1/2/3 are refused.
        // A zero or negative divisor is refused before the division.
        if (!ParseLong(s.substr(0, slash), num) || !ParseLong(s.substr(slash + 1), den) || den <= 0)
            return false;
        out = float(double(num) / double(den));
        return true;
    }
    double v = 0;
    // from_chars also reads inf, nan and negative numbers; the range checks on --step and --hitch
    // turn those away.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = float(v);
    return true;
}

// The longest frame time the frame-time options take; the frame loop caps game time at 0.333 s.
constexpr float kLongestFrameOption = 10.0f;

// Like ParseLong, but from_chars takes no minus sign for an unsigned type, so -1 is refused
// instead of wrapping to a huge number.
bool ParseULL(const std::string& s, unsigned long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The first flag given that does not apply next to the others, with why; empty when all apply.
std::string CheckCombination(const Options& o) {
    // Tested first, so --check --step 1 is answered with the message about --check and not the one
    // about --headless.
    if (o.check) {
        // A flag counts as given when its field has left its default. A new run flag therefore
        // needs a default that tells it apart, such as -1 for --frames, and a row here. The order
        // of the rows decides which flag is named when several are given.
        const std::pair<bool, const char*> runFlags[] = {
            {o.headless, "--headless"},
            {o.frames >= 0, "--frames"},
            {o.seed.has_value(), "--seed"},
            {!o.dataDir.empty(), "--data-dir"},
            {!o.scene.empty(), "--scene"},
            {!o.settingsFile.empty(), "--settings"},
            {!o.screenshot.empty(), "--screenshot"},
            {!o.inputFile.empty(), "--input"},
            {o.demo, "--demo"},
            {!o.autoplay.empty(), "--autoplay"},
            {!o.recordFile.empty(), "--record"},
            {o.stats, "--stats"},
            {o.stateHash, "--state-hash"},
            {o.step.has_value(), "--step"},
            {o.hitchFrame >= 0, "--hitch"},
        };
        for (const auto& [given, flag] : runFlags)
            if (given)
                return std::string("--check validates the content folder and exits; ") + flag +
                       " does not apply to it";
    }
    if (o.stateHash && !o.headless)
        return "--state-hash needs --headless (a windowed run's frame times are not repeatable)";
    if (o.step && !o.headless)
        return "--step needs --headless (a window's frames take the time they take)";
    if (o.hitchFrame >= 0 && !o.headless)
        return "--hitch needs --headless (a window's frames take the time they take)";
    if (o.demo && !o.scene.empty())
        return "--scene does not apply to --demo (the demo scene is built in code)";
    if (o.demo && !o.inputFile.empty())
        return "--input does not apply to --demo (the demo reads no input)";
    if (!o.autoplay.empty() && (o.demo || !o.scene.empty() || !o.inputFile.empty()))
        return "--autoplay starts at the main menu and plays by itself; --demo, --scene and "
               "--input do not apply to it";
    if (!o.recordFile.empty() && o.demo)
        return "--record does not apply to --demo (the demo reads no input)";
    if (!o.screenshot.empty() && o.headless)
        return "--screenshot needs a rendered frame and --headless renders none: run without "
               "--headless (without a display, scripts/screenshot renders offscreen)";
    // Only an explicit 0 is refused; without --frames the field is -1 and the run picks its own
    // count.
    if (!o.screenshot.empty() && o.frames == 0) return "--screenshot needs --frames N with N >= 1";
    return {};
}

}  // namespace

// Some numbers here repeat values in the code: the limit of 10 is kLongestFrameOption, 1/60 is the
// default in HeadlessFrameTime and 2 the one of hitchSeconds, so a change there has to be made
// here too. The raw string may hold quotes, but a closing parenthesis directly followed by a quote
// would end it.
std::string HelpText() {
    return R"(Usage: triform [options]
       triform prefs list|get KEY|set KEY VALUE --type int|float|text [--data-dir DIR]
       triform replay FILE [--headless] [--until FRAME] [--screenshot OUT] [--log FILE]
                      [--content DIR]

Options:
  --help                 show this text and exit
  --headless             no window, no GL, no audio device; fixed 1/60 s steps; scene loads
                         finish at a fixed frame, so a run is repeatable
  --step SECONDS         with --headless, every frame lasts SECONDS (0.0333 or 1/30; more than
                         0, at most 10; default 1/60); game time per frame is capped at 0.333 s
                         and a frame runs at most 17 physics steps of 0.02 s
  --hitch FRAME[:SEC]    with --headless, frame FRAME (from 1) lasts SEC seconds (default 2), as
                         a stall of the machine would
  --frames N             run N frames, then exit 0 (headless default: 300; windowed: until
                         the window closes; with --screenshot: 60)
  --seed N               seed the game's random generator (repeatable runs)
  --data-dir DIR         where the game writes everything (preferences, caches, player record)
  --content DIR          where scenes, templates and assets are read (default: content/)
  --scene NAME           start in this scene instead of build index 0
  --settings FILE        settings override file (JSON); missing or malformed: exit 2
  --log FILE             write every log line, with frame number and game time, to FILE
  --screenshot FILE      write the last rendered frame as PNG, in fixed steps (not with
                         --headless, which renders nothing; without a display use
                         scripts/screenshot)
  --input FILE           drive the game with a scripted input timeline (JSON)
  --check                validate every scene and template under the content folder and exit
                         (with --content and --log only)
  --demo                 run the runtime's demo scene instead of the game (not with --scene or
                         --input)
  --autoplay MODE:LEVEL  a bot plays the level (MODE Career, Transport or Survival, LEVEL from 1)
                         from the main menu of --data-dir (a fresh folder without it) to its
                         result, then prints one line: AUTOPLAY {"mode":...,"outcome":...}
                         (outcome won, lost, survived, locked, or timeout when --frames ends it)
  --stats                at exit print one line of frame statistics (before the AUTOPLAY line):
                         STATS {"frames":N,"sim_ms":{"mean":..,"p50":..,"p99":..,"max":..},
                         "render_ms":{...},"draw_calls":{"mean":..,"max":..},
                         "physics_steps":{"total":N,"max_per_frame":N},"peak_rss_mb":..,
                         "load_ms":{"Scene":..}} (in the window, F3 shows them as they happen)
  --state-hash           with --headless, at exit print one line (after the STATS line):
                         STATE_HASH {"frames":N,"objects":N,"hash":"16 hex digits"} over the
                         positions and rotations of the active objects and the game's values
                         (score, coins, health, stamina); the same seed, content, input and
                         frame times give the same hash
  --record FILE          record the session (input, frame times, seed, saved values) to FILE,
                         for `triform replay FILE`; the windowed game records every session
                         into DATA/replays/ unless the setting recordSessions is false

Replay: plays a recording frame for frame from a fresh data folder holding its saved values,
in a window (--headless: none; with --screenshot the last frame is rendered offscreen and
written as PNG); --until FRAME stops after that frame. A recording plays only on the version
that made it.

Exit codes: 0 normal, 1 runtime error, 2 bad command line.
)";
}

// Returns at the first error, so the options next to a non-empty error may be only partly filled.
ParseResult ParseCommandLine(int argc, char** argv) {
    ParseResult r;
    Options& o = r.options;
    int i = 1;
    // Only the first word can start a subcommand: triform prefs list gives {"prefs", "list"}, and
    // flags after it stay plain words. Such a line skips CheckCombination.
    if (argc > 1 && argv[1][0] != '-') {
        // A subcommand takes the rest of the line as its own arguments.
        for (; i < argc; ++i) o.subcommand.emplace_back(argv[i]);
        return r;
    }
    // Takes the next word as the flag's value and moves i onto it, so the loop's own ++i goes on
    // to the following flag. The word is taken even if it starts with a dash: --frames -5 reaches
    // the range check and is refused there.
    auto value = [&](const char* flag, std::string& out) -> bool {
        if (i + 1 >= argc) {
            r.error = std::string(flag) + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    for (; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--frames") {
            if (!value("--frames", v)) return r;
            // ParseLong lets negative numbers through, and a negative count is what marks --frames
            // as not given, so it must be refused here.
            if (!ParseLong(v, o.frames) || o.frames < 0) {
                r.error = "--frames takes a whole number >= 0, got '" + v + "'";
                return r;
            }
        } else if (a == "--step") {
            if (!value("--step", v)) return r;
            float step = 0;
            // !(step > 0) is also true for nan, where step <= 0 would be false. The test runs on
            // the float, so a value too small for one, which has become 0, is refused as well.
            if (!ParseSeconds(v, step) || !(step > 0) || step > kLongestFrameOption) {
                r.error =
                    "--step takes seconds above 0 and at most 10 (0.0333 or 1/30), got '" + v + "'";
                return r;
            }
            o.step = step;
        } else if (a == "--hitch") {
            if (!value("--hitch", v)) return r;
            const size_t colon = v.find(':');
            // Without a colon substr(0, npos) is the whole value: 120 means frame 120 for the
            // default 2 seconds, 120:0.5 the same frame for half a second, and "120:" fails
            // because the seconds are empty.
            const bool frameOk = ParseLong(v.substr(0, colon), o.hitchFrame) && o.hitchFrame >= 1;
            const bool secondsOk = colon == std::string::npos ||
                                   (ParseSeconds(v.substr(colon + 1), o.hitchSeconds) &&
                                    o.hitchSeconds > 0 && o.hitchSeconds <= kLongestFrameOption);
            if (!frameOk || !secondsOk) {
                r.error =
                    "--hitch takes FRAME (from 1) or FRAME:SECONDS (above 0, at most 10), "
                    "got '" +
                    v + "'";
                return r;
            }
        } else if (a == "--seed") {
            if (!value("--seed", v)) return r;
            unsigned long long s;
            if (!ParseULL(v, s)) {
                r.error = "--seed takes a whole number, got '" + v + "'";
                return r;
            }
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value("--data-dir", o.dataDir)) return r;
            if (const std::string why = DataFolder::WhyNotADataFolder(o.dataDir); !why.empty()) {
                r.error = "--data-dir: " + why;
                return r;
            }
        } else if (a == "--content") {
            if (!value("--content", o.contentDir)) return r;
        } else if (a == "--scene") {
            if (!value("--scene", o.scene)) return r;
        } else if (a == "--settings") {
            if (!value("--settings", o.settingsFile)) return r;
        } else if (a == "--log") {
            if (!value("--log", o.logFile)) return r;
        } else if (a == "--screenshot") {
            if (!value("--screenshot", o.screenshot)) return r;
        } else if (a == "--input") {
            if (!value("--input", o.inputFile)) return r;
        } else if (a == "--autoplay") {
            if (!value("--autoplay", o.autoplay)) return r;
            // Parsed here only to reject a bad target early. The text itself is kept, and
            // RunAutoplay parses it again.
            if (!game::autoplay::ParseAutoplayTarget(o.autoplay, &r.error)) return r;
            // --- recording
        } else if (a == "--record") {
            if (!value("--record", o.recordFile)) return r;
            // An empty name is how the options say that no file was asked for, so --record ""
            // would otherwise pass as if the flag were absent.
            if (o.recordFile.empty()) {
                r.error = "--record needs a file name";
                return r;
            }
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    r.error = CheckCombination(o);
    return r;
}

// A hitch replaces the step on its one frame: with --step 1/30 --hitch 10:2, frame 10 lasts 2 s
// and the others 0.0333 s. Without a hitch hitchFrame is -1, which no frame matches because they
// count from 1; a caller whose loop counts from 0 must add 1.
float HeadlessFrameTime(const Options& o, long frame) {
    constexpr float kDefaultStep = 1.0f / 60.0f;
    return frame == o.hitchFrame ? o.hitchSeconds : o.step.value_or(kDefaultStep);
}

ReplayParse ParseReplayCommandLine(const std::vector<std::string>& args) {
    ReplayParse r;
    ReplayOptions& o = r.options;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) {
                r.error = "replay: " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--until") {
            if (!value(v)) return r;
            // Frames count from 1 and -1 stands for the recording's last frame, so 0 and negative
            // numbers are refused instead of being taken as that default.
            if (!ParseLong(v, o.until) || o.until < 1) {
                r.error = "replay: --until takes a frame number >= 1, got '" + v + "'";
                return r;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--log") {
            if (!value(o.logFile)) return r;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return r;
        } else if (!a.empty() && a[0] == '-') {
            // Has to come before the file branches, or a mistyped flag would be taken for the
            // recording's name. A file whose name starts with a dash needs a path in front, such
            // as ./-a.
            r.error = "replay: unknown option '" + a + "' (see --help)";
            return r;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            r.error = "replay: one recording at a time ('" + o.file + "', then '" + a + "')";
            return r;
        }
    }
    if (o.file.empty()) r.error = "replay: which recording? triform replay FILE";
    return r;
}

}  // namespace tf::app
