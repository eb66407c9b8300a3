/*
 * Keeps events in an SQLite table, oldest first by id, on disk or in memory. Push appends a row
 * and Trim then drops the oldest ones if the byte limit is passed; Oldest only reads, so a batch
 * stays stored until Remove is called with its ids. The row count and byte total are loaded once
 * by Setup and then adjusted after each successful change, so they must follow every insert and
 * delete. The connection is opened without SQLite's mutex, so one thread at a time may use a
 * queue.
 */
#include "engine/kits/AnalyticsQueue.h"

#include <sqlite3.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace tf {
namespace {

// AUTOINCREMENT never hands out an id again, so an id held for a running upload cannot come to
// mean a newer event after its row is trimmed.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, ts REAL NOT NULL, json TEXT NOT NULL)";

bool IsDamage(int code) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xFF is 11, SQLITE_CORRUPT.
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

}  // namespace

struct AnalyticsQueue::Impl {
    sqlite3* db = nullptr;
    std::string path;
    size_t maxBytes = kDefaultMaxBytes;
    size_t count = 0;
    // The JSON text alone, in bytes; the database file itself is larger.
    size_t bytes = 0;

    // SQLite usually gives a handle even when opening fails, so a half-opened queue is closed here
    // too.
    ~Impl() {
        if (db) sqlite3_close(db);
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs a statement without results; the SQLite code.
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    int Prepare(const char* sql, sqlite3_stmt** st) const {
        return sqlite3_prepare_v2(db, sql, -1, st, nullptr);
    }

    // Schema, settings and the totals; the first failing SQLite code, or SQLITE_OK.
    int Setup(bool onDisk) {
        int rc = SQLITE_OK;
        if (onDisk) {
            // Set before the first statement, since switching to WAL needs a lock that another
            // connection may hold for a moment.
            sqlite3_busy_timeout(db, 2000);
            rc = Exec("PRAGMA journal_mode=WAL");
            if (rc == SQLITE_OK) rc = Exec("PRAGMA synchronous=NORMAL");
        }
        if (rc == SQLITE_OK) rc = Exec(kSchema);
        if (rc != SQLITE_OK) return rc;
        sqlite3_stmt* st = nullptr;
        // length() of text counts characters, while Push adds bytes, so the cast keeps both in one
        // unit: "é" is 1 as text but 2 as a blob. The sum over an empty table is NULL, which
        // coalesce turns into 0.
        rc = Prepare("SELECT count(*), coalesce(sum(length(CAST(json AS BLOB))), 0) FROM events",
                     &st);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            count = size_t(sqlite3_column_int64(st, 0));
            bytes = size_t(sqlite3_column_int64(st, 1));
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        return rc;
    }
};

AnalyticsQueue::AnalyticsQueue(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
AnalyticsQueue::~AnalyticsQueue() = default;

std::unique_ptr<AnalyticsQueue> AnalyticsQueue::Open(const std::string& dataDir,
                                                     std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<AnalyticsQueue> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::string why;
    if (!DataFolder::EnsureDirectory(dataDir, &why)) return fail(why);
    const std::string path = dataDir + "/" + kFileName;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto impl = std::make_unique<Impl>();
        impl->path = path;
        int rc = sqlite3_open_v2(path.c_str(), &impl->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // Opening hardly reads the file, so damage mostly shows up in the first statements of
        // Setup.
        if (rc == SQLITE_OK) rc = impl->Setup(true);
        if (rc == SQLITE_OK)
            return std::unique_ptr<AnalyticsQueue>(new AnalyticsQueue(std::move(impl)));
        // The message belongs to the connection, so it is copied before the reset closes it; the
        // file must be closed before it is moved aside.
        const std::string text = impl->Error();
        impl.reset();
        if (attempt > 0 || !IsDamage(rc)) return fail(path + ": " + text);
        std::string aside;
        if (!DataFolder::KeepAside(path, &aside, &why))
            return fail(path + ": " + text + "; " + why);
        // These side files belong to the database just moved away, and SQLite would take them for
        // the new one's because they match by name.
        for (const char* extra : {"-wal", "-shm"}) {
            const std::string side = path + extra;
            if (DataFolder::FileExists(side)) std::remove(side.c_str());
        }
        Log::Warning("analytics: the event queue ", path, " is damaged (", text,
                     "); moved it aside to ", aside, " and started a new one");
    }
    return fail(path + ": cannot be opened");
}

std::unique_ptr<AnalyticsQueue> AnalyticsQueue::InMemory() {
    auto impl = std::make_unique<Impl>();
    if (sqlite3_open_v2(":memory:", &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        impl->Setup(false) != SQLITE_OK) {
        Log::Error("analytics: cannot make an event queue in memory: ", impl->Error());
        return nullptr;
    }
    return std::unique_ptr<AnalyticsQueue>(new AnalyticsQueue(std::move(impl)));
}

bool AnalyticsQueue::Push(double ts, const std::string& json) {
    sqlite3_stmt* st = nullptr;
    int rc = m->Prepare("INSERT INTO events(ts, json) VALUES(?, ?)", &st);
    if (rc == SQLITE_OK) {
        sqlite3_bind_double(st, 1, ts);
        sqlite3_bind_text(st, 2, json.data(), int(json.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        Log::Error("analytics: cannot store an event: ", m->Error());
        return false;
    }
    ++m->count;
    m->bytes += json.size();
    Trim();
    return true;
}

void AnalyticsQueue::Trim() {
    if (m->bytes <= m->maxBytes) return;
    // Walk from the oldest, adding up what must go, then remove it in one statement.
    sqlite3_stmt* st = nullptr;
    if (m->Prepare("SELECT id, length(CAST(json AS BLOB)) FROM events ORDER BY id", &st) !=
        SQLITE_OK)
        return;
    // With 1100 bytes held, a limit of 1000 and oldest events of 60 bytes each, the excess is 100:
    // the walk stops after two, having freed 120, and 980 bytes remain.
    size_t excess = m->bytes - m->maxBytes, freed = 0, dropped = 0;
    int64_t lastId = 0;
    while (freed < excess && sqlite3_step(st) == SQLITE_ROW) {
        lastId = sqlite3_column_int64(st, 0);
        freed += size_t(sqlite3_column_int64(st, 1));
        ++dropped;
    }
    sqlite3_finalize(st);
    if (dropped == 0) return;
    // Ids grow with each insert, so this range covers exactly the rows walked above.
    if (m->Prepare("DELETE FROM events WHERE id <= ?", &st) != SQLITE_OK) return;
    sqlite3_bind_int64(st, 1, lastId);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        Log::Error("analytics: cannot drop old events: ", m->Error());
        return;
    }
    m->count -= dropped;
    m->bytes -= freed;
    Log::Warning("analytics: the event queue is over ", m->maxBytes, " bytes: dropped the ",
                 dropped, " oldest events");
}

std::vector<AnalyticsQueue::Entry> AnalyticsQueue::Oldest(size_t maxCount, size_t maxBytes) const {
    std::vector<Entry> out;
    sqlite3_stmt* st = nullptr;
    if (m->Prepare("SELECT id, ts, json FROM events ORDER BY id LIMIT ?", &st) != SQLITE_OK)
        return out;
    sqlite3_bind_int64(st, 1, int64_t(maxCount));
    size_t total = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Entry e;
        e.id = sqlite3_column_int64(st, 0);
        e.ts = sqlite3_column_double(st, 1);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        e.json.assign(text ? text : "", size_t(sqlite3_column_bytes(st, 2)));
        // The first event is taken whatever its size, or one larger than the limit would block the
        // queue for good. With a limit of 250 and events of 100 bytes, the third would make 300
        // and is left for the next batch.
        if (!out.empty() && total + e.json.size() > maxBytes) break;
        total += e.json.size();
        out.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    return out;
}

bool AnalyticsQueue::Remove(const std::vector<int64_t>& ids) {
    if (ids.empty()) return true;
    // One transaction, so the ids go together or not at all, and the totals change only after the
    // commit.
    if (m->Exec("BEGIN") != SQLITE_OK) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = m->Prepare("DELETE FROM events WHERE id = ? RETURNING length(CAST(json AS BLOB))",
                         &st) == SQLITE_OK;
    size_t removed = 0, freed = 0;
    for (size_t i = 0; ok && i < ids.size(); ++i) {
        sqlite3_bind_int64(st, 1, ids[i]);
        int rc = sqlite3_step(st);
        // A deleted row comes back with its size, and a second step is needed to reach
        // SQLITE_DONE. An id that Trim already dropped gives SQLITE_DONE at once and so is not
        // subtracted twice.
        if (rc == SQLITE_ROW) {
            freed += size_t(sqlite3_column_int64(st, 0));
            ++removed;
            rc = sqlite3_step(st);
        }
        ok = rc == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (!ok || m->Exec("COMMIT") != SQLITE_OK) {
        Log::Error("analytics: cannot remove delivered events: ", m->Error());
        m->Exec("ROLLBACK");
        return false;
    }
    m->count -= removed;
    m->bytes -= freed;
    return true;
}

int AnalyticsQueue::DropOlderThan(double ts) {
    sqlite3_stmt* st = nullptr;
    // Goes by time and not by an id range as Trim does, because the wall clock can be set back and
    // leave times out of id order. An event stamped exactly `ts` stays.
    if (m->Prepare("DELETE FROM events WHERE ts < ? RETURNING length(CAST(json AS BLOB))", &st) !=
        SQLITE_OK)
        return 0;
    sqlite3_bind_double(st, 1, ts);
    int dropped = 0;
    size_t freed = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        freed += size_t(sqlite3_column_int64(st, 0));
        ++dropped;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        Log::Error("analytics: cannot drop expired events: ", m->Error());
        return 0;
    }
    m->count -= size_t(dropped);
    m->bytes -= freed;
    return dropped;
}

void AnalyticsQueue::SetMaxBytes(size_t maxBytes) {
    m->maxBytes = maxBytes;
    // Trims now, so a lower limit takes effect without waiting for the next Push.
    Trim();
}
size_t AnalyticsQueue::maxBytes() const {
    return m->maxBytes;
}
size_t AnalyticsQueue::count() const {
    return m->count;
}
size_t AnalyticsQueue::bytes() const {
    return m->bytes;
}
bool AnalyticsQueue::persistent() const {
    return !m->path.empty();
}
const std::string& AnalyticsQueue::path() const {
    return m->path;
}

}  // namespace tf
