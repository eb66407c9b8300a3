// The runtime's log: levels, sinks (stderr, a file, captures for tests). Every diagnostic line of
// the game goes through it, so tests can assert on exact texts.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogRecord {
    LogLevel level;
    std::string text;
    long frame;       // Time.frameCount when the line was written
    double gameTime;  // Time.time when the line was written
};

class Log {
public:
    template <class... Args>
    static void Debug(const Args&... args) {
        Write(LogLevel::Debug, Concat(args...));
    }
    template <class... Args>
    static void Info(const Args&... args) {
        Write(LogLevel::Info, Concat(args...));
    }
    template <class... Args>
    static void Warning(const Args&... args) {
        Write(LogLevel::Warning, Concat(args...));
    }
    template <class... Args>
    static void Error(const Args&... args) {
        Write(LogLevel::Error, Concat(args...));
    }

    static void Write(LogLevel level, std::string text);

    // Lines below this level are dropped by the console sink (captures and files get all).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
    // Every line, with frame number and game time. Empty path closes the file. False (and an
    // error line naming the file and the reason) if the file cannot be made. A line that cannot
    // be written is said once as an error; the lines wait in memory (up to a megabyte) and are
    // written when the file takes writes again.
    static bool SetFile(const std::string& path);

    using SinkId = int;
    static SinkId AddSink(std::function<void(const LogRecord&)> sink);
    static void RemoveSink(SinkId id);

    // Supplies frame number and game time for each record (set by the world).
    static void SetClock(long (*frame)(), double (*time)());

    static const char* LevelName(LogLevel level);

    template <class... Args>
    static std::string Concat(const Args&... args) {
        if constexpr (sizeof...(Args) == 1 &&
                      (std::is_convertible_v<Args, std::string_view> && ...)) {
            return std::string(std::string_view(args...));
        } else {
            std::ostringstream s;
            (s << ... << args);
            return s.str();
        }
    }
};

// Collects every log line while it lives; tests read what was logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return m_records; }
    std::vector<std::string> Lines(LogLevel minLevel = LogLevel::Debug) const;
    // Lines whose text equals `text` exactly.
    int Count(std::string_view text) const;
    // Lines whose text contains `part`.
    int CountContaining(std::string_view part) const;
    bool Has(std::string_view text) const { return Count(text) > 0; }
    int CountAtLeast(LogLevel level) const;
    void Clear() { m_records.clear(); }

private:
    std::vector<LogRecord> m_records;
    Log::SinkId m_sink;
};

}  // namespace tf
