// The store's file damaged on the disk: cut at every length (or a dense sample) and hit by
// seeded single and multiple bit flips. Every damaged file must be detected as a whole (moved
// aside byte for byte, a warning in the log, a fresh store), have its damaged rows dropped (each
// with a warning naming its key, one copy of the file kept aside, the other values as saved) or
// be read as saved; in every case the store opens, takes a new write and is whole at the next
// start. A value other than the one saved, read without a warning, is a failure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/StoreFiles.h"
#include "tests/engine/platform/TempDir.h"

#ifndef TRIFORM_DAMAGE_STRIDE
#define TRIFORM_DAMAGE_STRIDE 211  // every 211th length past the header; 1 in the long run
#endif
#ifndef TRIFORM_HEADER_BIT_STRIDE
#define TRIFORM_HEADER_BIT_STRIDE 7  // every 7th bit of the header; 1 in the long run
#endif
#ifndef TRIFORM_DAMAGE_FLIPS
#define TRIFORM_DAMAGE_FLIPS 120  // seeded flip cases of each kind; 5000 in the long run
#endif

using namespace tf;

namespace {

namespace fs = std::filesystem;

using test::AsideFiles;
using test::BytesOf;

std::map<std::string, PrefValue> Values(const PreferenceStore& s) {
    std::map<std::string, PrefValue> out;
    for (const auto& [k, v] : s.Entries()) out[k] = v;
    return out;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string out = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        out.clear();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// A store of several pages: the game's keys and a few long texts, closed cleanly.
std::map<std::string, PrefValue> MakeStore(const std::string& dir) {
    auto r = PreferenceStore::Open(dir);
    EXPECT_TRUE(r.store) << r.error;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        r.store->SetInt("Career" + n, 1000 + i);
        r.store->SetFloat("Music" + n, 0.125f * float(i));
        r.store->SetString("imgLink" + n, "https://promo.example/picture-" + n + "-" +
                                              std::string(size_t(20 + 7 * i), 'p') + ".png");
    }
    return Values(*r.store);
}

struct Outcome {
    long long trials = 0, failures = 0, detected = 0, unchanged = 0, rowsDropped = 0;
    std::vector<std::string> firstFailures;
};

// Opens the store over `damaged` in `dir` (emptied first) and files the outcome.
void Try(const std::string& dir, const std::string& damaged,
         const std::map<std::string, PrefValue>& saved, const std::string& what, Outcome& out) {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    std::ofstream(dir + "/prefs.sqlite", std::ios::binary) << damaged;
    ++out.trials;
    auto fail = [&](const std::string& why) {
        ++out.failures;
        if (out.firstFailures.size() < 5) out.firstFailures.push_back(what + ": " + why);
    };
    LogCapture log;
    std::vector<fs::path> aside;
    {
        auto r = PreferenceStore::Open(dir);
        if (!r.store) return fail("the store does not open: " + r.error);
        aside = AsideFiles(dir);
        if (aside.size() > 1) return fail("more than one file kept aside");
        if (log.CountContaining("moved it aside to") > 0) {
            if (aside.empty()) return fail("a warning, but no file kept aside");
            if (BytesOf(aside[0]) != damaged) return fail("the file kept aside differs");
            if (log.CountContaining("moved it aside to " + aside[0].string()) != 1)
                return fail("no warning names the kept file");
            if (r.store->size() != 0) return fail("a fresh store holds values");
            ++out.detected;
        } else if ((Values(*r.store) == saved || damaged.empty()) &&
                   log.CountContaining("is damaged") == 0) {
            if (!aside.empty()) return fail("a file kept aside without a warning");
            ++out.unchanged;
        } else {
            // Every value that differs from the one saved must be a row dropped with a warning.
            const auto read = Values(*r.store);
            for (const auto& [key, v] : read) {
                auto it = saved.find(key);
                if (it == saved.end()) return fail("a key never saved reads: '" + key + "'");
                if (it->second != v) return fail("'" + key + "' reads another value, unwarned");
            }
            // A dropped row is named as it was read: a flip in its key names the damaged key.
            std::multiset<std::string> warned;
            const std::string before = "the saved value of '", after = "' is damaged";
            for (const std::string& line : log.Lines(LogLevel::Warning)) {
                const size_t from = line.find(before), to = line.rfind(after);
                if (from != std::string::npos && to != std::string::npos && to > from)
                    warned.insert(line.substr(from + before.size(), to - from - before.size()));
            }
            size_t renamed = 0;
            for (const std::string& key : warned) renamed += saved.count(key) == 0;
            for (const auto& [key, v] : saved) {
                if (read.count(key) || warned.count(key)) continue;
                if (renamed == 0) return fail("'" + key + "' is gone without a warning naming it");
                --renamed;
            }
            if (aside.size() != 1) return fail("no copy of the damaged file kept aside");
            if (BytesOf(aside[0]) != damaged) return fail("the copy kept aside differs");
            if (log.CountContaining("kept a copy of the damaged file as " + aside[0].string()) != 1)
                return fail("no warning names the copy");
            ++out.rowsDropped;
        }
        if (!r.store->SetInt("after", 7)) return fail("a write after the damage fails");
    }
    auto again = PreferenceStore::Open(dir);
    if (!again.store) return fail("the next start cannot open the store: " + again.error);
    if (again.store->GetInt("after") != 7) return fail("the write after the damage is lost");
    again.store.reset();
    if (std::string check = IntegrityCheck(dir + "/prefs.sqlite"); check != "ok")
        fail("integrity check at the next start: " + check);
}

void Report(const std::string& probe, const Outcome& o) {
    test::PrintProbeSummary(probe, o.trials, o.failures);
    std::printf("  detected as a whole %lld, damaged rows dropped %lld, read as saved %lld\n",
                o.detected, o.rowsDropped, o.unchanged);
    EXPECT_EQ(o.failures, 0) << testing::PrintToString(o.firstFailures);
}

class PreferenceDamage : public ::testing::Test {
protected:
    test::TempDir root;
    std::string original;
    std::map<std::string, PrefValue> saved;
    std::string dir = root / "data";

    void SetUp() override {
        saved = MakeStore(root / "made");
        ASSERT_FALSE(fs::exists(root / "made/prefs.sqlite-wal"));
        original = BytesOf(root / "made/prefs.sqlite");
        ASSERT_GT(original.size(), 4u * 4096u) << "a store of several pages";
        fs::create_directories(dir);
    }
};

TEST_F(PreferenceDamage, EveryCutOfTheFileIsDetectedOrReadWhole) {
    Outcome o;
    for (size_t len = 0; len < original.size(); len += len < 128 ? 1 : TRIFORM_DAMAGE_STRIDE)
        Try(dir, original.substr(0, len), saved, "cut to " + std::to_string(len), o);
    Report("preference store: truncated file", o);
}

TEST_F(PreferenceDamage, BitFlipsAreDetectedOrReadAsAStore) {
    struct Kind {
        const char* probe;
        int minFlips, maxFlips;
    } kinds[] = {{"preference store: one bit flipped", 1, 1},
                 {"preference store: 2-16 bits flipped", 2, 16}};
    std::mt19937 rng(0x5EED5);
    for (const Kind& k : kinds) {
        Outcome o;
        for (int t = 0; t < TRIFORM_DAMAGE_FLIPS; ++t) {
            std::string bytes = original;
            const int flips = k.minFlips + int(rng() % uint32_t(k.maxFlips - k.minFlips + 1));
            std::ostringstream what;
            what << "bits";
            for (int f = 0; f < flips; ++f) {
                const size_t bit = rng() % (bytes.size() * 8);
                bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
                what << " " << bit;
            }
            Try(dir, bytes, saved, what.str(), o);
        }
        Report(k.probe, o);
    }
}

// Each bit of the 100-byte database header on its own: page size, versions, counters.
TEST_F(PreferenceDamage, EveryHeaderBitFlipIsDetectedOrReadAsAStore) {
    Outcome o;
    for (size_t bit = 0; bit < 100 * 8; bit += TRIFORM_HEADER_BIT_STRIDE) {
        std::string bytes = original;
        bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
        Try(dir, bytes, saved, "header bit " + std::to_string(bit), o);
    }
    Report("preference store: header bit flipped", o);
}

}  // namespace
