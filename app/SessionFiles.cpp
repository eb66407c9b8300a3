/*
 * Decides where a run's recording and log go, and leaves a note naming both when the run fails.
 * StartSessionRecording picks the paths, starts the recorder, prepares the crash text and only
 * then installs the signal handlers. FinishSessionRecording closes the recording and restores
 * default signal handling. The stored paths outlast that, so ReportSessionFailure can still name
 * the files after the recording has ended.
 */
#include "app/SessionFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/GameSetup.h"
#include "app/Recording.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneManager.h"

namespace tf::app {
namespace {

namespace fs = std::filesystem;

// Borrowed: nothing here deletes it. It is set once recording has started and cleared by
// FinishSessionRecording, so a second finish does nothing and returns true.
SessionRecorder* g_recorder = nullptr;
// Made before anything can crash: a signal handler may only write what is already there.
std::string g_crashText, g_reportPath, g_recordingPath, g_logPath;

// Strips a trailing ".json": "a/run.json" gives "a/run". Other names come back whole, as does a
// bare ".json", so a recording called out.bin gets out.bin.report.txt.
std::string Stem(const std::string& recording) {
    const std::string ext = ".json";
    if (recording.size() > ext.size() &&
        recording.compare(recording.size() - ext.size(), ext.size(), ext) == 0)
        return recording.substr(0, recording.size() - ext.size());
    return recording;
}

// Runs in a signal handler, possibly with a damaged heap, so it keeps to write, open, close,
// signal and raise and allocates nothing. Text and path were built beforehand; a failed write is
// ignored because nothing more can be done about it.
void OnCrash(int sig) {
    const ssize_t ignored = ::write(2, g_crashText.data(), g_crashText.size());
    (void)ignored;
    const int fd = ::open(g_reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const ssize_t w = ::write(fd, g_crashText.data(), g_crashText.size());
        (void)w;
        ::close(fd);
    }
    // Restoring the default action and raising the signal again lets the process die of the
    // original signal, so its parent sees a crash and not a normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::string AttachText(const std::string& what, const std::string& recording,
                       const std::string& log) {
    return "triform: " + what + ". To report it, attach these two files:\n  " + recording + "\n  " +
           (log.empty() ? std::string("(no log file: run with --log FILE)") : log) + "\n";
}

std::string NewSessionName(const std::string& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string name = std::string("session-") + stamp;
    std::error_code ec;
    // Two sessions started within one second would share a name, so the second gets "-2", the
    // third "-3". If the check itself fails, exists() returns false and the loop ends.
    for (int n = 2; fs::exists(fs::path(dir) / (name + ".json"), ec); ++n)
        name = std::string("session-") + stamp + "-" + std::to_string(n);
    return name;
}

}  // namespace

// Pairs are sorted by write time and then by name, which settles equal times. A folder that cannot
// be opened gives an empty list. Logs and reports are left out by their extensions, .log and .txt.
std::vector<std::string> KeptSessions(const std::string& dir) {
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("session-", 0) == 0 && e.path().extension() == ".json")
            found.emplace_back(e.last_write_time(ec), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [t, n] : found) out.push_back(n);
    return out;
}

bool StartSessionRecording(World& world, GameWorld& game, const Options& o, bool windowed,
                           const std::string& renderer, std::string* error) {
    std::string path = o.recordFile, log = o.logFile;
    if (path.empty()) {
        // Returning true without a recorder means there is nothing to record, not a failure: a run
        // without a window, or one with the setting off, is recorded only through --record.
        if (!windowed || !Settings::Current().recordSessions) return true;
        const std::string dir = DataFolder::Path() + "/replays";
        std::string why;
        if (!DataFolder::EnsureDirectory(dir, &why)) {
            // The game still runs; only its recording is missing.
            std::fprintf(stderr, "triform: cannot record this session in '%s': %s\n", dir.c_str(),
                         why.c_str());
            return true;
        }
        // Room for this one among the kept: the oldest go, with their logs and reports.
        auto kept = KeptSessions(dir);
        // Leaves kKeptSessions - 1 old sessions so that the new one completes the number. With 5
        // kept, 5 on disk lose 1 and 7 lose 3; with 4 the loop does not run.
        for (size_t i = 0; i + kKeptSessions <= kept.size(); ++i) {
            const std::string stem = dir + "/" + Stem(kept[i]);
            std::error_code ec;
            for (const char* ext : {".json", ".log", ".report.txt"}) fs::remove(stem + ext, ec);
        }
        const std::string name = NewSessionName(dir);
        path = dir + "/" + name + ".json";
        // A log chosen with --log stays where it is, and the report names that file instead.
        if (log.empty()) {
            log = dir + "/" + name + ".log";
            Log::SetFile(log);
        }
    }
    const auto& build = game.scenes.content().buildScenes();
    // The scene asked for, else the first in the build list, else empty when that list is empty.
    const std::string scene = !o.scene.empty() ? o.scene : build.empty() ? "" : build.front();
    RecordingHeader header = CurrentSessionHeader(o.seed.value_or(kDefaultSeed), scene);
    header.renderer = renderer;
    SessionRecorder* r = SessionRecorder::Start(world, game, path, header, error);
    if (!r) return false;
    g_recorder = r;
    g_reportPath = Stem(path) + ".report.txt";
    g_recordingPath = path;
    g_logPath = log;
    g_crashText = AttachText("crashed", path, log);
    // Installed last, because the handler reads the strings filled in just above.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnCrash);
    return true;
}

SessionRecorder* CurrentSessionRecorder() {
    return g_recorder;
}

bool FinishSessionRecording(World& world) {
    if (!g_recorder) return true;
    const bool ok = g_recorder->Finish(world);
    g_recorder = nullptr;
    // From here on a crash no longer writes a report over the finished session.
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, SIG_DFL);
    return ok;
}

bool ReportSessionFailure(const std::string& what) {
    // The path is empty when this run never started a recording, which counts as success.
    if (g_reportPath.empty()) return true;
    const std::string text = AttachText(what, g_recordingPath, g_logPath);
    // Printed before the file is written, so the names reach the user even if that write fails.
    std::fputs(text.c_str(), stderr);
    std::string error;
    if (!DataFolder::AtomicWriteFile(g_reportPath, text, &error)) {
        Log::Error("Session report: ", error, "; the two files to attach are named above");
        return false;
    }
    return true;
}

}  // namespace tf::app
