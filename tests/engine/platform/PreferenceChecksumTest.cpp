// Rows whose value changed on the disk while the file stayed a sound database: each row's
// checksum tells them from the values saved. A changed row is dropped with a warning naming its
// key, one copy of the file as found is kept aside, every other value is kept. A store written
// before rows had sums is given them at open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/StoreFiles.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

namespace fs = std::filesystem;

using test::AsideFiles;
using test::BytesOf;

void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
    sqlite3_free(msg);
    // Back into the main file, so the copy kept aside is the whole of what was found.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
}

std::string Columns(const std::string& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!out.empty()) out += ",";
            out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

std::map<std::string, PrefValue> Values(const PreferenceStore& s) {
    std::map<std::string, PrefValue> out;
    for (const auto& [k, v] : s.Entries()) out[k] = v;
    return out;
}

// The game's kinds of value, saved by the store and closed cleanly.
std::map<std::string, PrefValue> SaveValues(const std::string& dir) {
    auto r = PreferenceStore::Open(dir);
    EXPECT_TRUE(r.store) << r.error;
    r.store->SetInt("Career", 7);
    r.store->SetInt("Score", 1200);
    r.store->SetFloat("Music", 0.75f);
    r.store->SetString("Loc.Language", "es");
    r.store->SetString("imgLink0", "https://promo.example/a.png");
    return Values(*r.store);
}

TEST(PreferenceChecksum, AValueChangedOnTheDiskIsDroppedWithAWarningAndTheRestKept) {
    struct Case {
        const char* what;
        const char* sql;
        std::vector<std::string> damaged;
    } cases[] = {
        {"an int changed", "UPDATE prefs SET value = 8 WHERE key = 'Career'", {"Career"}},
        {"a float changed", "UPDATE prefs SET value = 0.5 WHERE key = 'Music'", {"Music"}},
        {"a text changed",
         "UPDATE prefs SET value = 'en' WHERE key = 'Loc.Language'",
         {"Loc.Language"}},
        {"an int stored as text", "UPDATE prefs SET value = '1200' WHERE key = 'Score'", {"Score"}},
        {"a type changed", "UPDATE prefs SET type = 1 WHERE key = 'Career'", {"Career"}},
        {"a key renamed", "UPDATE prefs SET key = 'Carees' WHERE key = 'Career'", {"Carees"}},
        {"a sum changed", "UPDATE prefs SET sum = sum + 1 WHERE key = 'imgLink0'", {"imgLink0"}},
        {"a sum lost", "UPDATE prefs SET sum = NULL WHERE key = 'Score'", {"Score"}},
        {"a row without a sum",
         "INSERT INTO prefs(key, type, value) VALUES('Tutorial', 0, 1)",
         {"Tutorial"}},
        {"three values changed",
         "UPDATE prefs SET value = value || 'x' WHERE key IN ('Loc.Language', 'imgLink0');"
         "UPDATE prefs SET value = 9 WHERE key = 'Career'",
         {"Career", "Loc.Language", "imgLink0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string file = dir / "prefs.sqlite";
        std::map<std::string, PrefValue> kept = SaveValues(dir.path());
        Sql(file, c.sql);
        for (const std::string& key : c.damaged) kept.erase(key);
        kept.erase("Career");  // renamed or changed in some cases: compared below when kept
        const std::string found = BytesOf(file);

        LogCapture log;
        auto r = PreferenceStore::Open(dir.path());
        ASSERT_TRUE(r.store) << r.error;
        for (const std::string& key : c.damaged) {
            EXPECT_FALSE(r.store->HasKey(key)) << key;
            EXPECT_EQ(r.store->GetInt(key, -1), -1) << key;
            EXPECT_EQ(log.CountContaining("the saved value of '" + key + "' is damaged"), 1) << key;
        }
        for (const auto& [key, v] : kept) EXPECT_EQ(r.store->Find(key), v) << key;
        const bool careerDamaged =
            std::find(c.damaged.begin(), c.damaged.end(), "Career") != c.damaged.end() ||
            std::string(c.what) == "a key renamed";
        EXPECT_EQ(r.store->HasKey("Career"), !careerDamaged);
        if (!careerDamaged) {
            EXPECT_EQ(r.store->GetInt("Career"), 7);
        }
        EXPECT_EQ(log.CountContaining("is damaged"), int(c.damaged.size()));

        const auto aside = AsideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u) << "one copy of the file as found";
        EXPECT_EQ(BytesOf(aside[0]), found);
        EXPECT_EQ(log.CountContaining("kept a copy of the damaged file as " + aside[0].string()),
                  1);
        ASSERT_TRUE(r.store->SetInt("after", 3));
        r.store.reset();

        // Dropped from the file too: the next start reads the rest without a warning or a copy.
        LogCapture next;
        auto again = PreferenceStore::Open(dir.path());
        ASSERT_TRUE(again.store) << again.error;
        EXPECT_EQ(next.CountAtLeast(LogLevel::Warning), 0);
        EXPECT_EQ(AsideFiles(dir.path()).size(), 1u);
        EXPECT_EQ(again.store->GetInt("after"), 3);
        for (const auto& [key, v] : kept) EXPECT_EQ(again.store->Find(key), v) << key;
        // A value written again over a dropped one is read back.
        for (const std::string& key : c.damaged) ASSERT_TRUE(again.store->SetInt(key, 11));
        again.store.reset();
        auto third = PreferenceStore::Open(dir.path());
        for (const std::string& key : c.damaged) EXPECT_EQ(third.store->GetInt(key), 11) << key;
    }
}

// The copy a read-only reader (the prefs command beside a running game) sees: the damaged row
// is left out with the same warning, and nothing in the folder changes.
TEST(PreferenceChecksum, AReaderThatWritesNothingLeavesTheDamagedRowOut) {
    test::TempDir dir;
    const std::string file = dir / "prefs.sqlite";
    SaveValues(dir.path());
    Sql(file, "UPDATE prefs SET value = 99 WHERE key = 'Score'");
    const std::string found = BytesOf(file);
    LogCapture log;
    auto r = PreferenceStore::ReadSaved(dir.path());
    ASSERT_TRUE(r.store) << r.error;
    EXPECT_FALSE(r.store->HasKey("Score"));
    EXPECT_EQ(r.store->GetInt("Career"), 7);
    EXPECT_EQ(log.CountContaining("the saved value of 'Score' is damaged"), 1);
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
    EXPECT_EQ(BytesOf(file), found);
}

// A store as builds before sums wrote it (no sum column): every value is kept, the column is
// added with each row's sum at the first open, and from then on a changed value is caught.
TEST(PreferenceChecksum, AStoreWithoutSumsIsGivenThemAndKeepsItsValues) {
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "read by a reader first" : "opened by the game");
        test::TempDir dir;
        const std::string file = dir / "prefs.sqlite";
        const auto saved = SaveValues(dir.path());
        Sql(file, "ALTER TABLE prefs DROP COLUMN sum");
        ASSERT_EQ(Columns(file), "key,type,value");
        LogCapture log;
        if (readFirst) {
            auto reader = PreferenceStore::ReadSaved(dir.path());
            ASSERT_TRUE(reader.store) << reader.error;
            EXPECT_EQ(Values(*reader.store), saved);
            EXPECT_EQ(Columns(file), "key,type,value") << "a reader writes nothing";
        }
        {
            auto r = PreferenceStore::Open(dir.path());
            ASSERT_TRUE(r.store) << r.error;
            EXPECT_EQ(Values(*r.store), saved);
        }
        EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
        EXPECT_EQ(log.CountContaining("added checksums to its 5 saved values"), 1);
        EXPECT_EQ(Columns(file), "key,type,value,sum");
        EXPECT_TRUE(AsideFiles(dir.path()).empty());

        Sql(file, "UPDATE prefs SET value = 0.25 WHERE key = 'Music'");
        LogCapture after;
        auto r = PreferenceStore::Open(dir.path());
        ASSERT_TRUE(r.store) << r.error;
        EXPECT_FALSE(r.store->HasKey("Music"));
        EXPECT_EQ(after.CountContaining("the saved value of 'Music' is damaged"), 1);
        EXPECT_EQ(r.store->GetString("Loc.Language"), "es");
        EXPECT_EQ(after.CountContaining("added checksums"), 0);
    }
}

}  // namespace
