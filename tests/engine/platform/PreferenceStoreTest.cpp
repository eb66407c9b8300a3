/*
 * Exercises the preference store and its static front, PlayerPrefs, against real files in a
 * temporary folder. The usual path is to open a store, write, close it and open the folder again,
 * because only a second open shows what reached the file. A folder admits one store at a time, so
 * the first must be closed, by reset() or the end of a scope, before the next open. Tests of bad
 * content change the file while no store holds it, and a LogCapture must already be in place when
 * the open or write that warns runs.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed open the caller therefore gets a null pointer and has
// to check it before use. The explicit move is needed: store is a member of r, which a return
// statement does not move by itself, and a unique_ptr cannot be copied.
std::unique_ptr<PreferenceStore> OpenOrFail(const std::string& dir) {
    auto r = PreferenceStore::Open(dir);
    EXPECT_TRUE(r.store) << r.error;
    return std::move(r.store);
}

// Returns bare file names, so a caller that wants the full path joins them to dir again. The order
// is that of the directory iterator, which is unspecified.
std::vector<std::string> AsideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.find(".corrupt-") != std::string::npos) out.push_back(n);
    }
    return out;
}

TEST(PreferenceStore, MissingKeysReadTheirDefaults) {
    test::TempDir dir;
    auto s = OpenOrFail(dir.path());
    EXPECT_EQ(s->GetInt("CurrentLevel"), 0);
    EXPECT_EQ(s->GetInt("Policy", 1), 1);
    EXPECT_EQ(s->GetFloat("Music"), 0.0f);
    EXPECT_EQ(s->GetFloat("Music", 0.5f), 0.5f);
    EXPECT_EQ(s->GetString("ID_0"), "");
    EXPECT_EQ(s->GetString("ID_0", "x"), "x");
    // Asking for a default must not create the key: CurrentLevel was read above and is still
    // absent.
    EXPECT_FALSE(s->HasKey("CurrentLevel"));
}

TEST(PreferenceStore, AKeyHoldsOneTypeAndAWriteReplacesIt) {
    test::TempDir dir;
    auto s = OpenOrFail(dir.path());
    s->SetInt("k", 7);
    EXPECT_EQ(s->GetInt("k"), 7);
    EXPECT_EQ(s->GetFloat("k", -1), -1);  // reading another type yields the default
    EXPECT_EQ(s->GetString("k", "d"), "d");
    s->SetString("k", "seven");
    EXPECT_EQ(s->GetInt("k", -1), -1);
    EXPECT_EQ(s->GetString("k"), "seven");
    s->SetFloat("k", 0.25f);
    EXPECT_EQ(s->GetFloat("k"), 0.25f);
    EXPECT_EQ(s->GetString("k", "d"), "d");
    // Three writes of three types leave one entry, so a key is not kept once per type.
    EXPECT_EQ(s->size(), 1u);
}

TEST(PreferenceStore, ValuesSurviveReopeningExactly) {
    test::TempDir dir;
    // The length 16 counts the NUL and the three letters after it; without it the string would end
    // at the NUL, after 12 bytes. The two escaped bytes at the end are one UTF-8 character.
    const std::string odd = std::string("tab\there\nnul\0end", 16) + " \xC3\xA9";
    {
        auto s = OpenOrFail(dir.path());
        // Written as a subtraction because 2147483648 does not fit an int, so negating that
        // literal would not give an int expression.
        s->SetInt("Score", -2147483647 - 1);
        s->SetInt("Career", 2147483647);
        // 0.1 has no exact binary form, so the exact comparison after reopening would expose a
        // value rounded on its way through the file.
        s->SetFloat("Music", 0.1f);
        s->SetFloat("Sound", -3.4e38f);
        s->SetString("ID_3", odd);
        s->SetString("", "empty key");
        s->SetInt("gone", 1);
        s->DeleteKey("gone");
        s->SetString("Score2", "x");
        s->SetInt("Score2", 5);  // replaced type must be what is reloaded
    }
    auto s = OpenOrFail(dir.path());
    EXPECT_EQ(s->GetInt("Score"), -2147483647 - 1);
    EXPECT_EQ(s->GetInt("Career"), 2147483647);
    EXPECT_EQ(s->GetFloat("Music"), 0.1f);
    EXPECT_EQ(s->GetFloat("Sound"), -3.4e38f);
    EXPECT_EQ(s->GetString("ID_3"), odd);
    EXPECT_EQ(s->GetString(""), "empty key");
    EXPECT_FALSE(s->HasKey("gone"));
    EXPECT_EQ(s->GetInt("Score2"), 5);
    EXPECT_EQ(s->GetString("Score2", "d"), "d");
    auto entries = s->Entries();
    // Seven keys: Score, Career, Music, Sound, ID_3, the empty key and Score2. The deleted key is
    // not counted, and Score2 counts once although it was written with two types.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.front().first, "");
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](auto& a, auto& b) { return a.first < b.first; }));
}

TEST(PreferenceStore, UsesAWriteAheadLogAndSyncEmptiesIt) {
    test::TempDir dir;
    auto s = OpenOrFail(dir.path());
    for (int i = 0; i < 50; ++i) s->SetInt("k" + std::to_string(i), i);
    std::string wal = dir / "prefs.sqlite-wal";
    ASSERT_TRUE(std::filesystem::exists(wal));
    EXPECT_GT(std::filesystem::file_size(wal), 0u);
    EXPECT_TRUE(s->Sync());
    // A checkpoint can copy the log into the main file and leave the log at its old length; size 0
    // shows that Sync also truncates it.
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    // Everything is in the main file now: a plain read-only reader sees it without the log.
    sqlite3* db = nullptr;
    // The store s is still open here, so its hold on the file has to let a plain reader in even
    // though it refuses a second store.
    ASSERT_EQ(sqlite3_open_v2((dir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 50);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(PreferenceStore, ASecondWriterIsRefusedWhileTheFirstHoldsTheStore) {
    test::TempDir dir;
    auto first = OpenOrFail(dir.path());
    auto second = PreferenceStore::Open(dir.path());
    EXPECT_FALSE(second.store);
    // busy tells a store held elsewhere from one that failed to open for another reason, where it
    // stays false.
    EXPECT_TRUE(second.busy);
    EXPECT_NE(second.error.find("in use"), std::string::npos) << second.error;
    first.reset();
    EXPECT_TRUE(PreferenceStore::Open(dir.path()).store);
}

// Unreadable stores of several kinds: each is kept aside, logged, and a fresh store is used.
TEST(PreferenceStore, UnreadableStoreIsMovedAsideAndAFreshOneUsed) {
    struct Case {
        const char* what;
        // Gets the path of prefs.sqlite in a new folder where no store has been opened yet, so a
        // case that needs a real database has to build it first.
        std::function<void(const std::string& path)> spoil;
    } cases[] = {
        {"garbage", [](const std::string& p) { std::ofstream(p) << std::string(5000, 'G'); }},
        {"truncated database",
         [](const std::string& p) {
             {
                 // The inner scope closes the store before the file is cut, so no open connection
                 // can write to it afterwards. The 300 texts of 200 bytes come to 60000 bytes, far
                 // more than the cut leaves.
                 auto s = PreferenceStore::Open(std::filesystem::path(p).parent_path());
                 for (int i = 0; i < 300; ++i)
                     s.store->SetString("k" + std::to_string(i), std::string(200, 'v'));
                 s.store->Sync();
             }
             // With 4096-byte pages this keeps the first page, and so a valid header, plus 100
             // bytes of the second. The file still starts like a database but lacks most of its
             // pages.
             std::filesystem::resize_file(p, 4096 + 100);
         }},
        {"overwritten pages",
         [](const std::string& p) {
             {
                 auto s = PreferenceStore::Open(std::filesystem::path(p).parent_path());
                 for (int i = 0; i < 300; ++i)
                     s.store->SetString("k" + std::to_string(i), std::string(200, 'v'));
                 s.store->Sync();
             }
             // Opening for both reading and writing keeps the existing content; out alone would
             // empty the file.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites bytes 8192 to 16383, the third and fourth pages at 4096 bytes each. The
             // header in the first page stays intact, so the damage lies deeper than a check of
             // the file's start.
             f.seekp(4096 * 2);
             f << std::string(4096 * 2, '\x5a');
         }},
        {"foreign schema",
         [](const std::string& p) {
             // A sound SQLite file whose prefs table has the wrong columns: the bytes are fine,
             // and only the schema shows that it is not a store.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs(a INTEGER)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string path = dir / "prefs.sqlite";
        c.spoil(path);
        LogCapture cap;
        auto s = OpenOrFail(dir.path());
        // OpenOrFail does not stop the test on failure, so this does, before s is dereferenced.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->size(), 0u);
        auto aside = AsideFiles(dir.path());
        ASSERT_GE(aside.size(), 1u);
        EXPECT_EQ(cap.CountContaining("could not be read"), 1);
        // The message has to contain the full path of the kept file, so that a reader of the log
        // can find it.
        EXPECT_EQ(cap.CountContaining(dir / aside[0]), 1);
        s->SetInt("after", 3);
        s.reset();
        // The temporary store lives to the end of the statement, long enough for the read, and is
        // then closed.
        EXPECT_EQ(OpenOrFail(dir.path())->GetInt("after"), 3);
    }
}

// Values written into the file by something else: a number its type cannot hold is reported with
// its key and reads as the default instead of a value cut to 32 bits; the rest loads.
TEST(PreferenceStore, AStoredNumberOutOfItsTypesRangeReadsAsTheDefault) {
    // Type 0 is an int and 1 a float. The rejected numbers include those just past an int's
    // limits, and the accepted ones the limits themselves. Cut to 32 bits, 99999999999 would read
    // as 1215752191, a believable score, which is why it must be refused rather than converted.
    // For floats the limit is about 3.4028e38, so 3.4e38 loads and -3.5e38 does not.
    struct Case {
        const char* key;
        int type;
        const char* value;  // SQL literal
        bool loads;
    } cases[] = {
        {"Score", 0, "99999999999", false},
        {"Career", 0, "2147483648", false},
        {"Survival", 0, "-2147483649", false},
        {"Transport", 0, "-9223372036854775808", false},
        {"Music", 1, "1e300", false},
        {"Sound", 1, "-3.5e38", false},
        {"Max", 0, "2147483647", true},
        {"Min", 0, "-2147483648", true},
        {"Big", 1, "3.4e38", true},
    };
    test::TempDir dir;
    // Opening and closing at once leaves an empty store with its table in place, ready for the raw
    // connection below.
    OpenOrFail(dir.path()).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // Rows without sums, as a build before them wrote; the store sums them at the next open.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE prefs DROP COLUMN sum", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const Case& c : cases) {
        std::ostringstream sql;
        // The INSERT names no columns, so it must give one value for each: key, type and value,
        // which is what remains once sum is dropped.
        sql << "INSERT INTO prefs VALUES('" << c.key << "', " << c.type << ", " << c.value << ")";
        ASSERT_EQ(sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql.str();
    }
    sqlite3_close(db);

    // Capture starts before the open because the warnings come from loading the rows, not from the
    // reads below.
    LogCapture cap;
    auto s = OpenOrFail(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s->HasKey(c.key), c.loads);
        EXPECT_EQ(cap.CountContaining("'" + std::string(c.key) + "' holds "), c.loads ? 0 : 1);
        if (!c.loads) {
            // -7 is neither 0 nor what any of these numbers would be cut to, so it can only be the
            // default. Both getters are tried whatever the row's type, since a refused row must
            // not show up under either.
            EXPECT_EQ(s->GetInt(c.key, -7), -7);
            EXPECT_EQ(s->GetFloat(c.key, -7.0f), -7.0f);
        }
    }
    EXPECT_EQ(cap.CountContaining("'Score' holds 99999999999, out of the range of an int"), 1);
    EXPECT_EQ(s->GetInt("Max"), 2147483647);
    EXPECT_EQ(s->GetInt("Min"), -2147483647 - 1);
    EXPECT_EQ(s->GetFloat("Big"), 3.4e38f);
    // Numbers out of range do not condemn the file: it stays in place and the rows that fit are
    // used.
    EXPECT_TRUE(AsideFiles(dir.path()).empty());
    // A write replaces the value that could not be read.
    ASSERT_TRUE(s->SetInt("Score", 12));
    s.reset();
    EXPECT_EQ(OpenOrFail(dir.path())->GetInt("Score"), 12);
}

// An overlong text, written by the game or found in the file (another build, edited by hand):
// it is cut to the store's limit at a character boundary, with a warning naming the key, and the
// file is left holding the cut text.
TEST(PreferenceStore, AnOverlongTextIsCutToTheLimitWithAWarning) {
    constexpr size_t kMax = PreferenceStore::kMaxTextBytes;
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    // The last two cases pin down the character boundary. With kMax - 1 letters before it, the
    // three-byte character would be split after its first byte, so it is dropped whole and kMax -
    // 1 bytes remain. With kMax - 3 letters it ends exactly at the limit and stays, and only the f
    // is cut.
    struct Case {
        const char* what;
        std::string text;
        size_t kept;  // bytes left
    } cases[] = {
        {"at the limit", std::string(kMax, 'a'), kMax},
        {"one byte over", std::string(kMax + 1, 'b'), kMax},
        {"a megabyte", std::string(1 << 20, 'c'), kMax},
        {"a character across the limit", std::string(kMax - 1, 'd') + euro, kMax - 1},
        {"characters up to the limit", std::string(kMax - 3, 'e') + euro + "f", kMax},
    };
    for (const bool inFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (inFile ? ", found in the file" : ", written"));
            test::TempDir dir;
            LogCapture cap;
            if (inFile) {
                OpenOrFail(dir.path()).reset();
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE prefs DROP COLUMN sum", nullptr, nullptr,
                                       nullptr),
                          SQLITE_OK);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES('Loc.Language', 2, ?1)", -1, &st,
                                   nullptr);
                // SQLITE_STATIC makes SQLite use the bytes without copying them, so c.text must
                // stay unchanged until the step is done; it belongs to cases and does.
                sqlite3_bind_text(st, 1, c.text.data(), int(c.text.size()), SQLITE_STATIC);
                ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
                sqlite3_finalize(st);
                sqlite3_close(db);
            } else {
                // The temporary store closes at the end of this statement, which frees the folder
                // for the open below.
                ASSERT_TRUE(OpenOrFail(dir.path())->SetString("Loc.Language", c.text));
            }
            auto s = OpenOrFail(dir.path());
            const std::string read = s->GetString("Loc.Language");
            EXPECT_EQ(read.size(), c.kept);
            EXPECT_EQ(read, c.text.substr(0, c.kept));
            // One warning over the whole path: a written text is reported by SetString and not
            // again at the open, while one planted in the file is reported by the open.
            EXPECT_EQ(cap.CountContaining("'Loc.Language'"), c.text.size() > kMax ? 1 : 0);
            if (c.text.size() > kMax) {
                EXPECT_EQ(cap.CountContaining("longer than " + std::to_string(kMax)), 1);
            }
            s.reset();
            // Stored cut: the next start reads it without a warning.
            cap.Clear();
            EXPECT_EQ(OpenOrFail(dir.path())->GetString("Loc.Language"), read);
            EXPECT_EQ(cap.CountContaining("'Loc.Language'"), 0);
        }
    }
}

TEST(PreferenceStore, FolderThatCannotBeUsedIsReportedNotMovedAside) {
    test::TempDir dir;
    // A regular file stands where the folder should be.
    ASSERT_TRUE(DataFolder::AtomicWriteFile(dir / "file", "x"));
    auto r = PreferenceStore::Open(dir / "file");
    EXPECT_FALSE(r.store);
    EXPECT_FALSE(r.busy);
    EXPECT_NE(r.error.find("not a folder"), std::string::npos) << r.error;
}

TEST(PlayerPrefs, StaticAccessorsUseTheProcessStore) {
    test::TempDir dir;
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    PlayerPrefs::SetInt("Tutorial", 1);
    PlayerPrefs::SetFloat("Music", 0.75f);
    PlayerPrefs::SetString("ID_2", "banner");
    EXPECT_TRUE(PlayerPrefs::HasKey("Tutorial"));
    EXPECT_EQ(PlayerPrefs::GetInt("Policy", 1), 1);
    // The store belongs to the process, not to the test, so it has to be closed here to be opened
    // again, and once more at the end so that later tests do not inherit it.
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("Tutorial"));  // a fresh memory store after closing
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    EXPECT_EQ(PlayerPrefs::GetInt("Tutorial"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("Music"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("ID_2"), "banner");
    PlayerPrefs::Close();
}

TEST(PlayerPrefs, AStoreInUseFallsBackToMemoryAndSaysSo) {
    test::TempDir dir;
    // Stays open to the end of the test, which is what makes PlayerPrefs::Open fail below.
    auto holder = OpenOrFail(dir.path());
    LogCapture cap;
    EXPECT_FALSE(PlayerPrefs::Open(dir.path()));
    EXPECT_EQ(cap.CountContaining("Preferences will not be kept after this run"), 1);
    PlayerPrefs::SetInt("x", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
    EXPECT_FALSE(PlayerPrefs::Store().persistent());
    // The fallback is a separate store: what is written to it does not appear in the one that
    // holds the file.
    EXPECT_FALSE(holder->HasKey("x"));
    PlayerPrefs::Close();
}

}  // namespace
