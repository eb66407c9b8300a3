/*
 * Takes each log line through one process-wide state under one mutex: Write stamps it with the
 * clock's frame and time, hands it to the log file if one is set, then to the console and the
 * sinks. Level filtering applies to the console alone. A file that stops taking writes does not
 * stop the log, since its lines queue in the OutputFile and each new line tries the flush again.
 * Sinks and clock functions run with the mutex held, so they must not call Log themselves.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/FileWrite.h"

namespace tf {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    std::unique_ptr<OutputFile> file;
    bool fileFailing = false;  // the file's last write failed: its lines wait in memory
    long droppedLines = 0;     // lines not kept while the wait was full
    std::map<int, std::function<void(const LogRecord&)>> sinks;
    int nextSink = 1;
    // Both are null until SetClock supplies them; until then records carry frame 0 and time 0.
    long (*frame)() = nullptr;
    double (*time)() = nullptr;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState s;
    return s;
}

// Lines waiting for a failing log file are kept up to here; later ones are counted, not kept.
constexpr size_t kMaxWaitingBytes = size_t(1) << 20;

// A record to the console and the sinks, with the state's lock held.
void Emit(LogState& s, const LogRecord& rec) {
    if (s.consoleEnabled && rec.level >= s.consoleLevel)
        std::fprintf(stderr, "[%s] %s\n", Log::LevelName(rec.level), rec.text.c_str());
    for (auto& [id, sink] : s.sinks) sink(rec);
}

// The line to the log file; a failure is said once (console and sinks) until a write succeeds.
void WriteToFile(LogState& s, const LogRecord& rec) {
    char head[64];
    // Frame 12, time 0.5 and a warning give "12 0.500 warning " ahead of the text.
    std::snprintf(head, sizeof head, "%ld %.3f %s ", rec.frame, rec.gameTime,
                  Log::LevelName(rec.level));
    // The limit is tested before the line is added, so the queue can pass it by one line. The
    // Flush below runs even for a dropped line, so each new line is also a chance to recover.
    if (s.fileFailing && s.file->pending() > kMaxWaitingBytes) {
        ++s.droppedLines;
    } else {
        s.file->Write(std::string(head) + rec.text + "\n");
    }
    const bool ok = s.file->Flush();
    if (!ok && !s.fileFailing) {
        s.fileFailing = true;
        Emit(s, LogRecord{LogLevel::Error,
                          "Log file: " + s.file->error() +
                              "; its lines wait in memory until it can be written",
                          rec.frame, rec.gameTime});
    } else if (ok && s.fileFailing) {
        s.fileFailing = false;
        std::string text = "Log file '" + s.file->path() + "' is written again";
        if (s.droppedLines > 0)
            text += "; " + std::to_string(s.droppedLines) + " lines could not be kept meanwhile";
        s.droppedLines = 0;
        // The notice goes through Emit and straight to the file rather than through Log::Write,
        // which would lock the mutex a second time. In the file it lands after the lines that
        // waited.
        Emit(s, LogRecord{LogLevel::Info, text, rec.frame, rec.gameTime});
        s.file->Write(std::string(head) + text + "\n");
        s.file->Flush();
    }
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    LogRecord rec{level, std::move(text), s.frame ? s.frame() : 0, s.time ? s.time() : 0.0};
    // The file comes first, so the console and sinks hear of a file failure before they get the
    // line that met it.
    if (s.file) WriteToFile(s, rec);
    Emit(s, rec);
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().consoleEnabled = enabled;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves no log file at
    // all; the error then reaches the console and sinks only.
    if (s.file) s.file->Close();
    s.file.reset();
    s.fileFailing = false;
    s.droppedLines = 0;
    if (path.empty()) return true;
    auto file = std::make_unique<OutputFile>();
    if (!file->Open(path)) {
        Emit(s, LogRecord{LogLevel::Error, "Log file: " + file->error(), s.frame ? s.frame() : 0,
                          s.time ? s.time() : 0.0});
        return false;
    }
    s.file = std::move(file);
    return true;
}

Log::SinkId Log::AddSink(std::function<void(const LogRecord&)> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(SinkId id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetClock(long (*frame)(), double (*time)()) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.frame = frame;
    s.time = time;
}

LogCapture::LogCapture() {
    m_sink = Log::AddSink([this](const LogRecord& r) { m_records.push_back(r); });
}

// The sink holds `this`, so it has to go before m_records does. RemoveSink waits for the log's
// mutex, so a line still being delivered finishes first.
LogCapture::~LogCapture() {
    Log::RemoveSink(m_sink);
}

std::vector<std::string> LogCapture::Lines(LogLevel minLevel) const {
    std::vector<std::string> out;
    for (const auto& r : m_records)
        if (r.level >= minLevel) out.push_back(r.text);
    return out;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& r : m_records) n += r.text == text;
    return n;
}

int LogCapture::CountContaining(std::string_view part) const {
    int n = 0;
    for (const auto& r : m_records) n += r.text.find(part) != std::string::npos;
    return n;
}

int LogCapture::CountAtLeast(LogLevel level) const {
    int n = 0;
    for (const auto& r : m_records) n += r.level >= level;
    return n;
}

}  // namespace tf
