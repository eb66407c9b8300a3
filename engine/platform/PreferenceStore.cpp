#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace tf {

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::Text:
            return "text";
    }
    return "?";
}

namespace {

// What SQLite says about a file that is not a usable store: everything else (an I/O error, a
// full disk, a lock, a permission) says nothing about the file's content, so the file is kept.
bool IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return false;
    }
}

struct DbError {
    int code = SQLITE_OK;
    std::string text;
    bool damaged = false;  // the file's content is not a store: set it aside
};

DbError Damage(std::string text) {
    return DbError{SQLITE_CORRUPT, std::move(text), true};
}

// A stored integer outside the range of an int is reported, not cut to 32 bits.
bool FitsInt(sqlite3_int64 v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

bool FitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

// `text` cut to at most `max` bytes, never inside a UTF-8 sequence.
void ClampText(std::string& text, size_t max) {
    if (text.size() <= max) return;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
}

// The sum a row carries over its key, type and value as SQLite hands them back (the storage
// class included), so that a value changed on the disk is told from the one saved: SQLite checks
// the file's structure, not what a row holds. 64-bit FNV-1a: a damaged row passes by chance
// once in 2^64.
class RowSum {
public:
    void Add(const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            m_h ^= static_cast<const unsigned char*>(data)[i];
            m_h *= 0x100000001b3ull;
        }
    }
    void AddU64(uint64_t v) {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        Add(b, 8);
    }
    sqlite3_int64 value() const { return static_cast<sqlite3_int64>(m_h); }

private:
    uint64_t m_h = 0xcbf29ce484222325ull;
};

sqlite3_int64 SumOfRow(const std::string& key, int type, int storage, sqlite3_int64 i, double f,
                       const char* text, size_t textSize) {
    RowSum h;
    h.AddU64(key.size());
    h.Add(key.data(), key.size());
    h.AddU64(uint64_t(uint32_t(type)));
    h.AddU64(uint64_t(uint32_t(storage)));
    switch (storage) {
        case SQLITE_INTEGER:
            h.AddU64(uint64_t(i));
            break;
        case SQLITE_FLOAT: {
            uint64_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h.AddU64(bits);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            h.AddU64(textSize);
            h.Add(text, textSize);
            break;
        default:
            break;
    }
    return h.value();
}

// The sum of the row a statement stands on, its columns 0..2 being key, type and value.
sqlite3_int64 SumOfStatementRow(sqlite3_stmt* st, const std::string& key) {
    const int storage = sqlite3_column_type(st, 2);
    const char* text = nullptr;
    size_t size = 0;
    if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
        text = storage == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(st, 2))
                                      : static_cast<const char*>(sqlite3_column_blob(st, 2));
        size = size_t(sqlite3_column_bytes(st, 2));
    }
    return SumOfRow(key, sqlite3_column_int(st, 1), storage, sqlite3_column_int64(st, 2),
                    sqlite3_column_double(st, 2), text, size);
}

// The sum of a value as the store writes it.
sqlite3_int64 SumOfValue(const std::string& key, const PrefValue& v) {
    switch (v.type) {
        case PrefType::Int:
            return SumOfRow(key, int(v.type), SQLITE_INTEGER, v.i, 0, nullptr, 0);
        case PrefType::Float:
            return SumOfRow(key, int(v.type), SQLITE_FLOAT, 0, double(v.f), nullptr, 0);
        case PrefType::Text:
            return SumOfRow(key, int(v.type), SQLITE_TEXT, 0, 0, v.s.data(), v.s.size());
    }
    return 0;
}

std::string KeyOf(sqlite3_stmt* st) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       size_t(sqlite3_column_bytes(st, 0)));
}

}  // namespace

struct PreferenceStore::Impl {
    std::string dir;
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    int lockFd = -1;
    std::unordered_map<std::string, PrefValue> values;
    std::vector<std::string> clampedAtLoad;  // keys whose text was cut while loading
    std::vector<std::string> damagedAtLoad;  // keys whose row did not match its sum

    ~Impl() {
        if (db) {
            Checkpoint();
            sqlite3_finalize(upsert);
            sqlite3_finalize(remove);
            sqlite3_close(db);
        }
        // Unlocked before the close: a child being started by another thread may hold a copy
        // of the descriptor until it runs its program, and the lock would live on in it.
        if (lockFd >= 0) {
            flock(lockFd, LOCK_UN);
            close(lockFd);
        }
    }

    void CloseDb() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    bool Checkpoint() {
        if (!db) return true;
        int rc =
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Log::Error("Preference store ", path, ": sync failed: ", sqlite3_errmsg(db));
            return false;
        }
        return true;
    }

    DbError Exec(const char* sql) {
        char* msg = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
        DbError e;
        if (rc != SQLITE_OK) {
            e.code = rc;
            e.text = msg ? msg : sqlite3_errstr(rc);
            e.damaged = IsDamage(rc);
        }
        sqlite3_free(msg);
        return e;
    }

    DbError Fail(int rc) {
        return DbError{rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), IsDamage(rc)};
    }

    // What the file's first bytes say before SQLite opens it: an empty or missing file is a new
    // store; anything else must hold a whole database header and whole pages.
    DbError CheckHeader() const {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || st.st_size == 0) return {};
        std::string head;
        std::string error;
        if (!DataFolder::ReadFile(path, head, &error, 100 << 20)) return {};  // SQLite says why
        static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
        if (head.size() < 100)
            return Damage("a file of " + std::to_string(head.size()) +
                          " bytes, shorter than a database header");
        if (head.compare(0, 16, std::string(kMagic, 16)) != 0) return Damage("not a database");
        const unsigned raw = unsigned(uint8_t(head[16])) << 8 | uint8_t(head[17]);
        const size_t page = raw == 1 ? 65536 : raw;
        if (page < 512 || (page & (page - 1)) != 0) return Damage("a bad page size");
        // Versions past those SQLite writes make it open the file read-only (every save would
        // fail) or refuse it.
        for (int at : {18, 19})
            if (head[size_t(at)] != 1 && head[size_t(at)] != 2)
                return Damage("an unknown file format version");
        // So does a schema format SQLite does not know ("unsupported file format").
        const uint32_t schema = uint32_t(uint8_t(head[44])) << 24 |
                                uint32_t(uint8_t(head[45])) << 16 |
                                uint32_t(uint8_t(head[46])) << 8 | uint8_t(head[47]);
        if (schema > 4) return Damage("an unknown schema format " + std::to_string(schema));
        if (head.size() % page != 0)
            return Damage("a file of " + std::to_string(head.size()) +
                          " bytes, not a whole number of " + std::to_string(page) + "-byte pages");
        return {};
    }

    // Opens the database file for writing, checks it and loads every row.
    DbError OpenAndLoad() {
        values.clear();
        clampedAtLoad.clear();
        damagedAtLoad.clear();
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        sqlite3_extended_result_codes(db, 1);
        // Read the mode back: on a file that is not a database the pragma itself fails.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        rc = sqlite3_step(st);
        std::string mode =
            rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return Fail(rc);
        if (mode != "wal") return DbError{SQLITE_CANTOPEN, "cannot use a write-ahead log"};
        if (auto e = Exec("PRAGMA synchronous=NORMAL"); e.code) return e;
        if (auto e = Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                          "type INTEGER NOT NULL, value, sum INTEGER) WITHOUT ROWID");
            e.code)
            return e;
        if (auto e = CheckAndLoad(true); e.code) return e;

        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO prefs(key, type, value, sum) VALUES(?1, ?2, ?3, ?4) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                                "value = excluded.value, sum = excluded.sum",
                                -1, &upsert, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        return {};
    }

    // Opens the database file only to read it, writing nothing beside it: when the write-ahead
    // log is empty or missing (the last writer closed cleanly) the file is read as it is, with
    // no log, index or locks; else through the log the crashed or running writer left.
    DbError OpenReadOnlyAndLoad() {
        values.clear();
        clampedAtLoad.clear();
        damagedAtLoad.clear();
        struct stat wal {};
        const bool walHasFrames = stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
        int rc;
        if (walHasFrames) {
            rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        } else {
            char* uri = sqlite3_mprintf("file:%s?immutable=1", UriPath().c_str());
            rc = sqlite3_open_v2(
                uri, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
            sqlite3_free(uri);
        }
        if (rc != SQLITE_OK) return Fail(rc);
        sqlite3_extended_result_codes(db, 1);
        return CheckAndLoad(false);
    }

    // The path with the characters a URI gives a meaning escaped.
    std::string UriPath() const {
        std::string out;
        for (unsigned char c : path) {
            if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
        return out;
    }

    // Checks the open database (layout, full integrity check) and loads every row. A store
    // written before rows carried sums is given them (when `writable`) from what it holds, or
    // read as it is.
    DbError CheckAndLoad(bool writable) {
        sqlite3_stmt* st = nullptr;
        int rc =
            sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        std::string columns;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!columns.empty()) columns += ",";
            columns += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc);
        const bool withSums = columns == "key,type,value,sum";
        if (!withSums && columns != "key,type,value")
            return Damage(columns.empty() ? "no preference table"
                                          : "a table of other columns (" + columns + ")");

        // The full check: the quick one misses rows out of key order and NULLs where the table
        // allows none (seen in damaged files), and a store is small enough for it.
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        std::string check;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!check.empty()) check += "; ";
            check += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc);
        if (check != "ok") return Damage("integrity check: " + check);
        if (!withSums && writable)
            if (auto e = AddSums(); e.code) return e;
        const bool checkSums = withSums || writable;

        rc = sqlite3_prepare_v2(db,
                                checkSums ? "SELECT key, type, value, sum FROM prefs"
                                          : "SELECT key, type, value FROM prefs",
                                -1, &st, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key = KeyOf(st);
            if (checkSums && (sqlite3_column_type(st, 3) != SQLITE_INTEGER ||
                              sqlite3_column_int64(st, 3) != SumOfStatementRow(st, key))) {
                Log::Warning("Preference store ", path, ": the saved value of '", key,
                             "' is damaged (it does not match its checksum); it reads as the "
                             "default");
                damagedAtLoad.push_back(std::move(key));
                continue;
            }
            if (auto v = ReadRow(st, key)) values[key] = std::move(*v);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc);
        return {};
    }

    // Gives a store written before rows carried sums its sum column, each row's sum computed
    // from what it holds, in one transaction.
    DbError AddSums() {
        if (auto e = Exec("BEGIN IMMEDIATE"); e.code) return e;
        auto rollback = [this](DbError e) {
            Exec("ROLLBACK");
            return e;
        };
        if (auto e = Exec("ALTER TABLE prefs ADD COLUMN sum INTEGER"); e.code) return rollback(e);
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* update = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &read, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "UPDATE prefs SET sum = ?2 WHERE key = ?1", -1, &update,
                                    nullptr);
        int rows = 0;
        while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
            const std::string key = KeyOf(read);
            sqlite3_bind_text(update, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 2, SumOfStatementRow(read, key));
            rc = sqlite3_step(update);
            sqlite3_reset(update);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            ++rows;
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        DbError e = rc == SQLITE_OK ? DbError{} : Fail(rc);
        sqlite3_finalize(read);
        sqlite3_finalize(update);
        if (e.code) return rollback(e);
        if (auto c = Exec("COMMIT"); c.code) return rollback(c);
        Log::Info("Preference store ", path, ": added checksums to its ", rows, " saved values");
        return {};
    }

    // Keeps a copy of the file (and its log) as it was found, for support, then removes the
    // rows that did not match their sums, so the next start reads the defaults without a
    // warning. The other values stay as they are.
    void DropDamagedRows() {
        if (damagedAtLoad.empty() || !db) return;
        std::string aside, error;
        if (DataFolder::CopyAside(path, &aside, &error)) {
            const std::string wal = path + "-wal";
            struct stat st {};
            if (stat(wal.c_str(), &st) == 0 && st.st_size > 0) {
                std::string walBytes;
                if (!DataFolder::ReadFile(wal, walBytes, &error, size_t(1) << 30) ||
                    !DataFolder::AtomicWriteFile(aside + "-wal", walBytes, &error))
                    Log::Error("Preference store ", path,
                               ": cannot keep a copy of its log: ", error);
            }
            Log::Warning("Preference store ", path, ": kept a copy of the damaged file as ", aside);
        } else {
            Log::Error("Preference store ", path,
                       ": cannot keep a copy of the damaged file: ", error);
        }
        for (const std::string& key : std::exchange(damagedAtLoad, {})) {
            sqlite3_reset(remove);
            sqlite3_bind_text(remove, 1, key.data(), int(key.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(remove);
            sqlite3_reset(remove);
            sqlite3_clear_bindings(remove);
            if (rc != SQLITE_DONE)
                Log::Error("Preference store ", path, ": cannot remove the damaged '", key,
                           "': ", sqlite3_errmsg(db));
        }
    }

    // One row as a value; nothing (and a warning naming the key) when its type and value do
    // not agree or the value is out of its type's range, so a read yields the default.
    std::optional<PrefValue> ReadRow(sqlite3_stmt* st, const std::string& key) {
        const int type = sqlite3_column_int(st, 1);
        const int storage = sqlite3_column_type(st, 2);
        PrefValue v;
        if (type == int(PrefType::Int) && storage == SQLITE_INTEGER) {
            const sqlite3_int64 stored = sqlite3_column_int64(st, 2);
            if (!FitsInt(stored)) {
                Log::Warning("Preference store ", path, ": '", key, "' holds ", stored,
                             ", out of the range of an int; it reads as the default");
                return std::nullopt;
            }
            v.type = PrefType::Int;
            v.i = int32_t(stored);
        } else if (type == int(PrefType::Float) &&
                   (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            const double stored = sqlite3_column_double(st, 2);
            if (!FitsFloat(stored)) {
                Log::Warning("Preference store ", path, ": '", key, "' holds ", stored,
                             ", out of the range of a float; it reads as the default");
                return std::nullopt;
            }
            v.type = PrefType::Float;
            v.f = float(stored);
        } else if (type == int(PrefType::Text) && storage == SQLITE_TEXT) {
            v.type = PrefType::Text;
            const size_t size = size_t(sqlite3_column_bytes(st, 2));
            v.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                       std::min(size, kMaxTextBytes + 4));
            if (size > kMaxTextBytes) {
                ClampText(v.s, kMaxTextBytes);
                Log::Warning("Preference store ", path, ": '", key, "' holds a text of ", size,
                             " bytes, longer than ", kMaxTextBytes, "; it reads cut to ",
                             v.s.size(), " bytes");
                clampedAtLoad.push_back(key);
            }
        } else {
            Log::Warning("Preference store ", path, ": ignored the malformed entry '", key, "'");
            return std::nullopt;
        }
        return v;
    }

    // Renames the damaged file (and its log) to a name with the time, keeping it for support.
    bool MoveAside(std::string& aside, std::string& error) {
        if (!DataFolder::FileExists(path)) {
            aside = "(no file)";
            return true;
        }
        if (!DataFolder::KeepAside(path, &aside, &error)) return false;
        std::string wal = path + "-wal";
        if (DataFolder::FileExists(wal)) std::rename(wal.c_str(), (aside + "-wal").c_str());
        unlink((path + "-shm").c_str());
        DataFolder::SyncDirectory(dir);
        return true;
    }

    bool Write(const std::string& key, PrefValue v) {
        if (v.type == PrefType::Text && v.s.size() > kMaxTextBytes) {
            const size_t size = v.s.size();
            ClampText(v.s, kMaxTextBytes);
            Log::Warning("Preference store ", path, ": a text of ", size, " bytes for '", key,
                         "' is longer than ", kMaxTextBytes, "; it is kept cut to ", v.s.size(),
                         " bytes");
        }
        values[key] = v;
        if (!db) return true;
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, int(v.type));
        switch (v.type) {
            case PrefType::Int:
                sqlite3_bind_int(upsert, 3, v.i);
                break;
            case PrefType::Float:
                sqlite3_bind_double(upsert, 3, double(v.f));
                break;
            case PrefType::Text:
                sqlite3_bind_text(upsert, 3, v.s.data(), int(v.s.size()), SQLITE_STATIC);
                break;
        }
        sqlite3_bind_int64(upsert, 4, SumOfValue(key, v));
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) {
            Log::Error("Preference store ", path, ": cannot save '", key,
                       "': ", sqlite3_errmsg(db));
            return false;
        }
        return true;
    }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::make_unique<Impl>()));
}

PreferenceOpenResult PreferenceStore::Open(const std::string& dataDir) {
    PreferenceOpenResult r;
    std::string err;
    if (!DataFolder::EnsureDirectory(dataDir, &err)) {
        r.error = "preference store: " + err;
        return r;
    }
    auto impl = std::make_unique<Impl>();
    impl->dir = dataDir;
    impl->path = *DataFolder::SafeJoin(dataDir, kFileName);
    std::string lockPath = *DataFolder::SafeJoin(dataDir, kLockFileName);
    impl->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (impl->lockFd < 0) {
        r.error =
            "preference store: cannot open lock file '" + lockPath + "': " + std::strerror(errno);
        return r;
    }
    if (flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
        r.busy = errno == EWOULDBLOCK;
        r.error = r.busy
                      ? "the preference store in '" + dataDir +
                            "' is in use by another process (a running game?)"
                      : "preference store: cannot lock '" + lockPath + "': " + std::strerror(errno);
        return r;
    }

    const bool existed = DataFolder::FileExists(impl->path);
    // SQLite reads a file too short for its header as an empty database and would write a
    // fresh store over it: such a file is damage, kept aside like any other.
    DbError e = impl->CheckHeader();
    if (e.code == SQLITE_OK) e = impl->OpenAndLoad();
    if (e.code != SQLITE_OK) {
        impl->CloseDb();
        if (!e.damaged) {
            // Full, locked, unreadable or not writable: the file stays for the next start.
            r.error = "preference store '" + impl->path + "': " + e.text;
            return r;
        }
        std::string aside, moveError;
        if (!impl->MoveAside(aside, moveError)) {
            r.error = "preference store '" + impl->path + "' is damaged (" + e.text + ") and " +
                      moveError;
            return r;
        }
        Log::Warning("Preference store ", impl->path, " could not be read (", e.text,
                     "); moved it aside to ", aside, " and started a fresh store");
        e = impl->OpenAndLoad();
        if (e.code != SQLITE_OK) {
            impl->CloseDb();
            r.error = "preference store '" + impl->path + "': " + e.text;
            return r;
        }
    }
    if (!existed) DataFolder::SyncDirectory(dataDir);
    impl->DropDamagedRows();
    // Texts cut while loading are stored cut, so the file no longer holds the overlong ones.
    for (const std::string& key : std::exchange(impl->clampedAtLoad, {}))
        impl->Write(key, impl->values.at(key));
    r.store.reset(new PreferenceStore(std::move(impl)));
    return r;
}

PreferenceOpenResult PreferenceStore::ReadSaved(const std::string& dataDir) {
    PreferenceOpenResult r;
    auto impl = std::make_unique<Impl>();
    impl->dir = dataDir;
    auto path = DataFolder::SafeJoin(dataDir, kFileName);
    if (!path) {
        r.error = "preference store: no data folder given";
        return r;
    }
    impl->path = *path;
    if (DataFolder::FileExists(impl->path)) {
        DbError e = impl->OpenReadOnlyAndLoad();
        impl->CloseDb();
        if (e.code != SQLITE_OK) {
            r.error = "preference store '" + impl->path + "' cannot be read: " + e.text;
            return r;
        }
    }
    r.store.reset(new PreferenceStore(std::move(impl)));
    return r;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = m->values.find(key);
    return it != m->values.end() && it->second.type == PrefType::Int ? it->second.i : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = m->values.find(key);
    return it != m->values.end() && it->second.type == PrefType::Float ? it->second.f
                                                                       : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    auto it = m->values.find(key);
    return it != m->values.end() && it->second.type == PrefType::Text ? it->second.s : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return m->values.count(key) > 0;
}

std::optional<PrefValue> PreferenceStore::Find(const std::string& key) const {
    auto it = m->values.find(key);
    if (it == m->values.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, PrefValue>> PreferenceStore::Entries() const {
    std::vector<std::pair<std::string, PrefValue>> out(m->values.begin(), m->values.end());
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

size_t PreferenceStore::size() const {
    return m->values.size();
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
    PrefValue v;
    v.type = PrefType::Int;
    v.i = value;
    return m->Write(key, v);
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
    PrefValue v;
    v.type = PrefType::Float;
    v.f = value;
    return m->Write(key, v);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    PrefValue v;
    v.type = PrefType::Text;
    v.s = value;
    return m->Write(key, v);
}

bool PreferenceStore::Set(const std::string& key, const PrefValue& value) {
    return m->Write(key, value);
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    m->values.erase(key);
    if (!m->db) return true;
    sqlite3_reset(m->remove);
    sqlite3_bind_text(m->remove, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(m->remove);
    sqlite3_reset(m->remove);
    sqlite3_clear_bindings(m->remove);
    if (rc != SQLITE_DONE) {
        Log::Error("Preference store ", m->path, ": cannot delete '", key,
                   "': ", sqlite3_errmsg(m->db));
        return false;
    }
    return true;
}

bool PreferenceStore::Sync() {
    return m->Checkpoint();
}

bool PreferenceStore::persistent() const {
    return m->db != nullptr;
}

const std::string& PreferenceStore::path() const {
    return m->path;
}

}  // namespace tf
