// The preference store: typed int / float / text values by key, kept between runs.
// Reads come from memory. Every write is committed to an SQLite database (write-ahead log,
// synchronous=NORMAL) before it returns, so it survives a crash of the process; Sync() is the
// sync point after which it also survives a power loss. A store file SQLite finds damaged at
// open is moved aside (kept, with a timestamp in its name), logged, and a fresh store is used;
// any other failure (full disk, I/O, lock, permission) leaves the file as it is and fails.
// Each row carries a checksum of its key, type and value: a row whose value was changed on the
// disk is dropped with a warning naming its key (it reads as the default) after a copy of the
// file is kept aside, and every other value is kept. A store written before rows had sums is
// given them at open, from what it holds.
// The process holding a store open for writing holds an advisory lock beside it, so a second
// writer (another game, the prefs command) is refused instead of interleaving with it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tf {

enum class PrefType { Int = 0, Float = 1, Text = 2 };

const char* PrefTypeName(PrefType type);

struct PrefValue {
    PrefType type = PrefType::Int;
    int32_t i = 0;
    float f = 0;
    std::string s;

    bool operator==(const PrefValue&) const = default;
};

class PreferenceStore;

struct PreferenceOpenResult {
    std::unique_ptr<PreferenceStore> store;  // null on failure
    bool busy = false;                       // another process holds the store open for writing
    std::string error;                       // why it failed
};

class PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";
    static constexpr const char* kLockFileName = "prefs.lock";
    // The longest text a key holds, in bytes. A longer text (written, or found in the file) is
    // cut to it at a character boundary, with a warning naming the key; Open stores it back cut.
    static constexpr size_t kMaxTextBytes = 4096;

    // Opens (creating it and the folder when missing) the store in `dataDir`.
    static PreferenceOpenResult Open(const std::string& dataDir);
    // The saved values of the store in `dataDir`, read without writing anything there (no file,
    // lock or log is made, nothing is moved), into a store that keeps changes in memory only:
    // for when Open cannot write there. Empty when there is no store; fails on a damaged one.
    static PreferenceOpenResult ReadSaved(const std::string& dataDir);
    // A store that lives only in memory (no folder given, tests of other modules).
    static std::unique_ptr<PreferenceStore> InMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A read of a missing key, or of a key that holds another type, yields the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    bool HasKey(const std::string& key) const;
    std::optional<PrefValue> Find(const std::string& key) const;
    // Every entry, sorted by key.
    std::vector<std::pair<std::string, PrefValue>> Entries() const;
    size_t size() const;

    // Writing a key replaces whatever it held, of any type. The new value is visible to reads at
    // once; false (and a log line) when it could not be committed to the disk.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool Set(const std::string& key, const PrefValue& value);
    bool DeleteKey(const std::string& key);

    // Flushes committed writes to the disk (a checkpoint of the write-ahead log).
    bool Sync();

    // False for a store that keeps changes in memory only.
    bool persistent() const;
    // The database file; empty for a memory store made by InMemory().
    const std::string& path() const;

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

}  // namespace tf
