// The analytics client's queue of events not yet delivered: one SQLite table in the data folder,
// so events survive a crash, a kill and a restart. Each event is kept as the JSON text it is
// sent as. The queue holds at most a set number of bytes of event text (10 MiB unless told
// otherwise); past that the oldest events are dropped first. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tf {

class AnalyticsQueue {
public:
    static constexpr const char* kFileName = "analytics.sqlite";
    static constexpr size_t kDefaultMaxBytes = size_t(10) << 20;

    struct Entry {
        int64_t id = 0;
        double ts = 0;
        std::string json;
    };

    // Opens (creating the folder and file when missing) the queue in `dataDir`. A file SQLite
    // finds damaged is moved aside and a fresh queue is started. Null, with the reason in
    // `error`, when the folder or the file cannot be used.
    static std::unique_ptr<AnalyticsQueue> Open(const std::string& dataDir, std::string* error);
    // A queue that lives only in memory (no data folder, or the folder cannot be used).
    static std::unique_ptr<AnalyticsQueue> InMemory();

    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // Appends an event, committed before it returns, then drops the oldest events while the
    // queue is over its size. False (and a log line) when it could not be stored.
    bool Push(double ts, const std::string& json);
    // The oldest events, at most `maxCount` of them and `maxBytes` of text together (the first
    // is given whatever its size).
    std::vector<Entry> Oldest(size_t maxCount, size_t maxBytes) const;
    // Removes delivered events.
    bool Remove(const std::vector<int64_t>& ids);
    // Removes the events logged before `ts`; the number removed.
    int DropOlderThan(double ts);

    void SetMaxBytes(size_t maxBytes);
    size_t maxBytes() const;
    size_t count() const;
    size_t bytes() const;  // of event text
    bool persistent() const;
    const std::string& path() const;  // empty in memory

private:
    struct Impl;
    explicit AnalyticsQueue(std::unique_ptr<Impl> impl);
    void Trim();
    std::unique_ptr<Impl> m;
};

}  // namespace tf
