// A writer process is killed with SIGKILL at random moments, many times, while it writes; after
// each kill the store must open, pass SQLite's integrity check, and hold every write the writer
// had acknowledged (a write is acknowledged once the store's Set call has returned).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

constexpr int kKeys = 1500;

// Write number n goes to key k(n % kKeys) with value n, as int, float or text by round.
std::string KeyOf(int64_t n) {
    return "k" + std::to_string(n % kKeys);
}
PrefType TypeOf(int64_t n) {
    return PrefType((n / kKeys) % 3);
}

[[noreturn]] void Writer(const std::string& dir, int64_t first, int fd) {
    auto r = PreferenceStore::Open(dir);
    if (!r.store) _exit(3);
    for (int64_t n = first;; ++n) {
        const std::string key = KeyOf(n);
        bool ok = false;
        switch (TypeOf(n)) {
            case PrefType::Int:
                ok = r.store->SetInt(key, int(n));
                break;
            case PrefType::Float:
                ok = r.store->SetFloat(key, float(n));
                break;
            case PrefType::Text:
                ok = r.store->SetString(key, std::to_string(n));
                break;
        }
        if (!ok) _exit(4);
        if (write(fd, &n, sizeof n) != sizeof n) _exit(5);
    }
}

// The number a stored value stands for, or -1 when it is not of the type its number gives.
int64_t NumberOf(const PrefValue& v) {
    int64_t n = -1;
    switch (v.type) {
        case PrefType::Int:
            n = v.i;
            break;
        case PrefType::Float:
            n = int64_t(v.f);
            break;
        case PrefType::Text:
            n = std::stoll(v.s);
            break;
    }
    return TypeOf(n) == v.type ? n : -1;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return "cannot open";
    sqlite3_stmt* st = nullptr;
    std::string out;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST(PreferenceStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    test::TempDir dir;
    std::mt19937 rng(20240611);
    std::map<std::string, int64_t> lastAcked;  // key -> highest acknowledged number
    int64_t next = 0;
    int64_t totalAcked = 0;
    const int kKills = 40;
    ASSERT_TRUE(PreferenceStore::Open(dir.path()).store);  // the file exists before any kill
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(dir.path(), next, fds[1]);
        }
        close(fds[1]);
        // Kill after a random number of acknowledgements; now and then before the first one,
        // while the writer is still opening (and maybe recovering) the store.
        const int killAfter = round % 8 == 0 ? 0 : int(rng() % 2500);
        int64_t n = 0, highest = next - 1;
        int got = 0;
        bool killed = false;
        if (killAfter == 0) {
            kill(pid, SIGKILL);
            killed = true;
        }
        while (read(fds[0], &n, sizeof n) == sizeof n) {
            lastAcked[KeyOf(n)] = n;
            highest = n;
            ++totalAcked;
            if (!killed && ++got >= killAfter) {
                kill(pid, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own, status " << status;

        ASSERT_EQ(IntegrityCheck(dir / "prefs.sqlite"), "ok");
        auto r = PreferenceStore::Open(dir.path());
        ASSERT_TRUE(r.store) << r.error;
        ASSERT_LE(r.store->size(), size_t(kKeys));
        for (const auto& [key, acked] : lastAcked) {
            auto v = r.store->Find(key);
            ASSERT_TRUE(v) << key << " lost (last acknowledged write " << acked << ")";
            int64_t stored = NumberOf(*v);
            // The stored value is the acknowledged one, or the one write that was in flight.
            ASSERT_GE(stored, acked) << key;
            ASSERT_LE(stored, highest + 1) << key;
            ASSERT_EQ(KeyOf(stored), key);
        }
        // Continue past anything that may have been written without acknowledgement.
        next = highest + 2;
    }
    EXPECT_GT(totalAcked, 10000) << "too few writes to mean anything";
}

}  // namespace
