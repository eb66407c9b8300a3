#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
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

// Errors that say nothing about the file's content: moving the file aside would not help.
bool IsEnvironmentError(int code) {
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return true;
        default:
            return false;
    }
}

struct DbError {
    int code = SQLITE_OK;
    std::string text;
};

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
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

    ~Impl() {
        if (db) {
            Checkpoint();
            sqlite3_finalize(upsert);
            sqlite3_finalize(remove);
            sqlite3_close(db);
        }
        if (lockFd >= 0) close(lockFd);  // releases the lock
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
        }
        sqlite3_free(msg);
        return e;
    }

    DbError Fail(int rc) { return DbError{rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)}; }

    // Opens the database file, checks it and loads every row.
    DbError OpenAndLoad() {
        values.clear();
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
                          "type INTEGER NOT NULL, value) WITHOUT ROWID");
            e.code)
            return e;

        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        std::string check;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!check.empty()) check += "; ";
            check += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc);
        if (check != "ok") return DbError{SQLITE_CORRUPT, "integrity check: " + check};

        rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            size_t(sqlite3_column_bytes(st, 0)));
            int type = sqlite3_column_int(st, 1);
            int storage = sqlite3_column_type(st, 2);
            PrefValue v;
            if (type == int(PrefType::Int) && storage == SQLITE_INTEGER) {
                v.type = PrefType::Int;
                v.i = int32_t(sqlite3_column_int64(st, 2));
            } else if (type == int(PrefType::Float) &&
                       (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
                v.type = PrefType::Float;
                v.f = float(sqlite3_column_double(st, 2));
            } else if (type == int(PrefType::Text) && storage == SQLITE_TEXT) {
                v.type = PrefType::Text;
                v.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                           size_t(sqlite3_column_bytes(st, 2)));
            } else {
                Log::Warning("Preference store ", path, ": ignored the malformed entry '", key,
                             "'");
                continue;
            }
            values[key] = std::move(v);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Fail(rc);

        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                                "value = excluded.value",
                                -1, &upsert, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr);
        if (rc != SQLITE_OK) return Fail(rc);
        return {};
    }

    // Renames the unreadable file (and its log) to a name with the time, keeping it for support.
    bool MoveAside(std::string& aside, std::string& error) {
        std::string base = path + ".corrupt-" + Timestamp();
        aside = base;
        for (int n = 2; DataFolder::FileExists(aside); ++n) aside = base + "-" + std::to_string(n);
        if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
            error = "cannot move it aside to '" + aside + "': " + std::strerror(errno);
            return false;
        }
        std::string wal = path + "-wal";
        if (DataFolder::FileExists(wal)) std::rename(wal.c_str(), (aside + "-wal").c_str());
        unlink((path + "-shm").c_str());
        DataFolder::SyncDirectory(dir);
        return true;
    }

    bool Write(const std::string& key, const PrefValue& v) {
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
    DbError e = impl->OpenAndLoad();
    if (e.code != SQLITE_OK) {
        impl->CloseDb();
        if (IsEnvironmentError(e.code)) {
            r.error = "preference store '" + impl->path + "': " + e.text;
            return r;
        }
        std::string aside, moveError;
        if (!impl->MoveAside(aside, moveError)) {
            r.error = "preference store '" + impl->path + "' is unreadable (" + e.text + ") and " +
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
