// A writer process is killed with SIGKILL at random moments, many times, while it writes; after
// each kill the store must open, pass SQLite's integrity check, and hold every write the writer
// had acknowledged (a write is acknowledged once the store's Set call has returned). The number
// of kills and of writer / killer pairs are build parameters: the normal suite runs a few dozen,
// the long run ten thousand.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/platform/PreferenceStore.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/KillTrials.h"
#include "tests/engine/platform/TempDir.h"

#ifndef TRIFORM_STORE_KILLS
#define TRIFORM_STORE_KILLS 40
#endif
#ifndef TRIFORM_KILL_PAIRS
#define TRIFORM_KILL_PAIRS 1
#endif

using namespace tf;

namespace {

constexpr int kKeys = 1500;

// Write number n goes to key k(n % kKeys) with value n, as int, float or text by round.
std::string KeyOf(int64_t n) {
    std::string key = "k";
    key += std::to_string(n % kKeys);
    return key;
}
PrefType TypeOf(int64_t n) {
    return PrefType((n / kKeys) % 3);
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
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_stmt* st = nullptr;
    std::string out;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The writer the trials kill: this binary started afresh on this test alone.
TEST(PreferenceStoreCrashChild, WritesAndAcknowledgesUntilKilled) {
    const auto args = test::KillWriterArgsFromEnv();
    if (!args) GTEST_SKIP() << "run by EveryAcknowledgedWriteSurvivesSigkill";
    auto r = PreferenceStore::Open(args->dir);
    if (!r.store) {
        std::fprintf(stderr, "writer: %s\n", r.error.c_str());
        _exit(3);
    }
    for (int64_t n = args->first;; ++n) {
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
        if (!test::Acknowledge(*args, n)) _exit(5);
    }
}

TEST(PreferenceStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    test::TempDir root;
    test::KillTrialPlan plan;
    plan.trials = TRIFORM_STORE_KILLS;
    plan.pairs = TRIFORM_KILL_PAIRS;
    plan.seed = 20240611;
    plan.maxAcks = 2500;
    plan.childTest = "PreferenceStoreCrashChild.WritesAndAcknowledgesUntilKilled";
    // Per pair: key -> highest acknowledged number. Each pair's folder holds its store before
    // its first kill.
    std::vector<std::map<std::string, int64_t>> lastAcked(size_t(plan.pairs));
    for (int p = 0; p < plan.pairs; ++p)
        ASSERT_TRUE(PreferenceStore::Open(root / ("pair" + std::to_string(p))).store);
    const auto result = test::RunKillTrials(plan, root.path(), [&](const test::KillTrial& t) {
        auto& acked = lastAcked[size_t(t.pair)];
        int64_t highest = t.first - 1;
        for (int64_t n : t.acked) {
            acked[KeyOf(n)] = n;
            highest = n;
        }
        std::ostringstream what;
        if (std::string check = IntegrityCheck(t.dir + "/prefs.sqlite"); check != "ok") {
            what << "integrity check: " << check;
            return what.str();
        }
        auto r = PreferenceStore::Open(t.dir);
        if (!r.store) {
            what << "the store does not open: " << r.error;
            return what.str();
        }
        if (r.store->size() > size_t(kKeys)) return std::string("more keys than were written");
        for (const auto& [key, last] : acked) {
            auto v = r.store->Find(key);
            // The stored value is the acknowledged one, or the one write that was in flight.
            const int64_t stored = v ? NumberOf(*v) : -1;
            if (!v || stored < last || stored > highest + 1 || KeyOf(stored) != key) {
                what << key << (v ? " holds " + std::to_string(stored) : std::string(" lost"))
                     << ", last acknowledged write " << last;
                return what.str();
            }
        }
        return std::string();
    });
    test::PrintProbeSummary("preference store: SIGKILL during writes", result.trials,
                            result.failures);
    EXPECT_EQ(result.trials, plan.trials);
    EXPECT_EQ(result.failures, 0) << testing::PrintToString(result.firstFailures);
    EXPECT_GT(result.acks, 10000) << "too few writes to mean anything";
}

}  // namespace
