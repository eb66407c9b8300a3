#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace tf {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    FILE* file = nullptr;
    std::map<int, std::function<void(const LogRecord&)>> sinks;
    int nextSink = 1;
    long (*frame)() = nullptr;
    double (*time)() = nullptr;
};

LogState& State() {
    static LogState s;
    return s;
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
    if (s.consoleEnabled && level >= s.consoleLevel) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), rec.text.c_str());
    }
    if (s.file) {
        std::fprintf(s.file, "%ld %.3f %s %s\n", rec.frame, rec.gameTime, LevelName(level),
                     rec.text.c_str());
        std::fflush(s.file);
    }
    for (auto& [id, sink] : s.sinks) sink(rec);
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
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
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
