// The preference store when its folder cannot be written: a full disk, a failing disk, a lock
// held elsewhere, a read-only folder. Nothing saved is lost: the file stays where it is, the
// session runs on the saved values when they can be read, and the next start finds them all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/PrefsCommand.h"
#include "tests/ProbeSummary.h"
#include "tests/engine/platform/FaultyVfs.h"
#include "tests/engine/platform/Mounts.h"
#include "tests/engine/platform/StoreFiles.h"
#include "tests/engine/platform/TempDir.h"

using namespace tf;

namespace {

namespace fs = std::filesystem;

// Saves a few values of every type in the store in `dir` and closes it.
std::map<std::string, PrefValue> SaveSome(const std::string& dir) {
    std::map<std::string, PrefValue> saved;
    auto r = PreferenceStore::Open(dir);
    EXPECT_TRUE(r.store) << r.error;
    if (!r.store) return saved;
    for (int i = 0; i < 12; ++i) {
        r.store->SetInt("Career" + std::to_string(i), 1000 + i);
        r.store->SetFloat("Music" + std::to_string(i), 0.25f * float(i));
        r.store->SetString("ID_" + std::to_string(i), "unit-" + std::to_string(i));
    }
    for (const auto& [key, value] : r.store->Entries()) saved[key] = value;
    return saved;
}

std::map<std::string, PrefValue> Values(const PreferenceStore& store) {
    std::map<std::string, PrefValue> out;
    for (const auto& [key, value] : store.Entries()) out[key] = value;
    return out;
}

// Every file of `dir` with its bytes, but for the shared-memory index beside a store, which any
// reader may rebuild from the log where the file itself can be written.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename() == "prefs.sqlite-shm") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

int AsideFiles(const std::string& dir) {
    return int(test::AsideFiles(dir).size());
}

struct Listing {
    int code;
    std::string out, err;
};

Listing PrefsList(const std::string& dir) {
    std::ostringstream out, err;
    const int code = RunPrefsCommand({"prefs", "list", "--data-dir", dir}, out, err);
    return {code, out.str(), err.str()};
}

// What the prefs command lists for `values`.
std::string ListingOf(const std::map<std::string, PrefValue>& values) {
    test::TempDir dir;
    {
        auto r = PreferenceStore::Open(dir.path());
        for (const auto& [key, value] : values) r.store->Set(key, value);
    }
    return PrefsList(dir.path()).out;
}

// A fault at open that says nothing about the file: the game and the prefs command keep it, the
// session runs on the saved values when they can still be read, and once the fault is gone the
// next start has every value.
TEST(PreferenceFaults, AFaultAtOpenKeepsTheStoreForTheNextStart) {
    struct Case {
        const char* what;
        test::Fault fault;
        bool readableMeanwhile;
    } cases[] = {
        {"full disk: the index cannot grow", test::Fault::IndexGrowth, true},
        {"failing disk: reads fail", test::Fault::Read, false},
        {"another program holds the file's lock", test::Fault::Lock, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto saved = SaveSome(dir.path());
        ASSERT_EQ(saved.size(), 36u);
        const std::string listing = ListingOf(saved);
        const std::string before = Snapshot(dir.path()).at("prefs.sqlite");
        {
            test::FaultyVfs vfs;
            vfs.Inject(c.fault);

            auto direct = PreferenceStore::Open(dir.path());
            EXPECT_FALSE(direct.store);
            EXPECT_FALSE(direct.busy);
            EXPECT_NE(direct.error.find(dir / "prefs.sqlite"), std::string::npos) << direct.error;

            LogCapture log;
            EXPECT_FALSE(PlayerPrefs::Open(dir.path()));
            EXPECT_EQ(log.CountContaining("Preferences will not be kept after this run"), 1);
            EXPECT_EQ(log.CountContaining("could not be read"), 0);
            EXPECT_FALSE(PlayerPrefs::Store().persistent());
            if (c.readableMeanwhile) {
                EXPECT_EQ(Values(PlayerPrefs::Store()), saved);
                EXPECT_EQ(PlayerPrefs::GetInt("Career3"), 1003);
            } else {
                EXPECT_EQ(PlayerPrefs::Store().size(), 0u);
            }
            PlayerPrefs::SetInt("Career3", 1);  // kept in memory only
            EXPECT_EQ(PlayerPrefs::GetInt("Career3"), 1);
            PlayerPrefs::Close();

            const Listing list = PrefsList(dir.path());
            if (c.readableMeanwhile) {
                EXPECT_EQ(list.code, 0) << list.err;
                EXPECT_EQ(list.out, listing);
            } else {
                EXPECT_EQ(list.code, 1);
                EXPECT_EQ(list.out, "");
            }
            EXPECT_EQ(AsideFiles(dir.path()), 0);
        }
        EXPECT_TRUE(Snapshot(dir.path()).at("prefs.sqlite") == before) << "the store changed";
        ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
        EXPECT_EQ(Values(PlayerPrefs::Store()), saved);
        PlayerPrefs::Close();
    }
}

// A full disk found after the store is open: the write fails and says so, the value stays for
// this session, and what was saved before is all there at the next start.
TEST(PreferenceFaults, AWriteOnAFullDiskFailsAndKeepsWhatWasSaved) {
    test::TempDir dir;
    const auto saved = SaveSome(dir.path());
    {
        test::FaultyVfs vfs;
        auto r = PreferenceStore::Open(dir.path());
        ASSERT_TRUE(r.store) << r.error;
        vfs.Inject(test::Fault::Write);
        LogCapture log;
        EXPECT_FALSE(r.store->SetInt("Career0", 5));
        EXPECT_EQ(log.CountContaining("cannot save 'Career0'"), 1);
        EXPECT_EQ(r.store->GetInt("Career0"), 5);
        vfs.Inject(test::Fault::None);
    }
    auto after = PreferenceStore::Open(dir.path());
    ASSERT_TRUE(after.store) << after.error;
    EXPECT_EQ(Values(*after.store), saved);
    EXPECT_EQ(AsideFiles(dir.path()), 0);
}

// Each kind of write fault while the game runs, at each of the store's writes (a value, a
// deletion, a sync): the call reports the failure and logs it, the values in memory stay, what
// was saved is whole, and once the fault clears a later write is kept with everything saved.
TEST(PreferenceFaults, EveryWriteFaultIsReportedAndNothingIsLost) {
    const struct {
        const char* what;
        test::Fault fault;
    } faults[] = {{"full disk", test::Fault::Write},
                  {"read-only file system", test::Fault::ReadOnly},
                  {"I/O error on write", test::Fault::WriteIo},
                  {"I/O error on flush", test::Fault::SyncIo}};
    long long trials = 0, failures = 0;
    for (const auto& f : faults) {
        for (const char* op : {"set", "delete", "sync"}) {
            SCOPED_TRACE(std::string(f.what) + ", " + op);
            ++trials;
            const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            const int before = result->total_part_count();
            test::TempDir dir;
            auto saved = SaveSome(dir.path());
            {
                test::FaultyVfs vfs;
                auto r = PreferenceStore::Open(dir.path());
                ASSERT_TRUE(r.store) << r.error;
                // Written since the last sync: a checkpoint has something to flush.
                ASSERT_TRUE(r.store->SetInt("fresh", 1));
                saved["fresh"] = *r.store->Find("fresh");
                vfs.Inject(f.fault);
                LogCapture log;
                bool ok = true;
                if (std::string(op) == "set") {
                    ok = r.store->SetInt("Career0", 5);
                    EXPECT_EQ(r.store->GetInt("Career0"), 5) << "the value in memory is lost";
                } else if (std::string(op) == "delete") {
                    ok = r.store->DeleteKey("Career1");
                    EXPECT_FALSE(r.store->HasKey("Career1"));
                } else {
                    ok = r.store->Sync();
                }
                const bool sqliteSeesIt =
                    f.fault != test::Fault::SyncIo || std::string(op) == "sync";
                if (sqliteSeesIt) {
                    EXPECT_FALSE(ok) << "a failed write reported as done";
                    EXPECT_GE(log.CountContaining("Preference store "), 1) << "nothing logged";
                }
                vfs.Inject(test::Fault::None);
                EXPECT_TRUE(r.store->SetInt("later", 9)) << "a write after the fault fails";
                saved["later"] = *r.store->Find("later");
                if (ok && std::string(op) == "set") saved["Career0"] = *r.store->Find("Career0");
                if (ok && std::string(op) == "delete") saved.erase("Career1");
            }
            auto after = PreferenceStore::Open(dir.path());
            ASSERT_TRUE(after.store) << after.error;
            EXPECT_EQ(Values(*after.store), saved);
            EXPECT_EQ(AsideFiles(dir.path()), 0);
            if (result->total_part_count() > before) ++failures;
        }
    }
    test::PrintProbeSummary("preference store: write faults", trials, failures);
}

// The probe that found it, on a real disk that fills up: a tmpfs of a few hundred KiB.
TEST(PreferenceFaults, AFullDiskKeepsEveryValueUntilSpaceIsFreed) {
    test::TempDir dir;
    const std::string disk = dir / "disk";
    test::Mount mount = test::Mount::Tmpfs(disk, 256 * 1024);
    if (!mount.ok())
        GTEST_SKIP() << mount.error()
                     << "; the full disk is covered by AFaultAtOpenKeepsTheStoreForTheNextStart";
    const std::string data = disk + "/data";
    const auto saved = SaveSome(data);
    const std::string listing = ListingOf(saved);
    const auto before = Snapshot(data);
    ASSERT_TRUE(test::FillDisk(disk + "/filler"));

    const Listing list = PrefsList(data);
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, listing);
    {
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Open(data));
        EXPECT_EQ(log.CountContaining("Preferences will not be kept after this run"), 1);
        EXPECT_EQ(Values(PlayerPrefs::Store()), saved);
        PlayerPrefs::Close();
    }
    EXPECT_EQ(AsideFiles(data), 0);
    EXPECT_TRUE(Snapshot(data).at("prefs.sqlite") == before.at("prefs.sqlite"))
        << "the store changed";

    fs::remove(disk + "/filler");
    ASSERT_TRUE(PlayerPrefs::Open(data));
    EXPECT_EQ(Values(PlayerPrefs::Store()), saved);
    PlayerPrefs::SetInt("after", 1);
    PlayerPrefs::Close();
    EXPECT_EQ(AsideFiles(data), 0);
}

// A folder the game may read but not write, as a player with a read-only profile has it: the
// saved values are used and the log says changes are not kept; nothing in the folder changes.
TEST(PreferenceFaults, AReadOnlyFolderIsReadAndNothingInItChanges) {
    struct Case {
        const char* what;
        bool writerKilled;  // the last writer left its log beside the store
    } cases[] = {{"closed cleanly", false}, {"left by a killed writer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string data = dir / "data";
        std::map<std::string, PrefValue> saved;
        if (!c.writerKilled) {
            saved = SaveSome(data);
        } else {
            // A copy of the folder taken while a writer holds it is what a kill leaves.
            const std::string live = dir / "live";
            auto writer = PreferenceStore::Open(live);
            ASSERT_TRUE(writer.store);
            writer.store->SetInt("Career", 4);
            writer.store->SetString("ID_2", "banner");
            saved = Values(*writer.store);
            fs::create_directories(data);
            for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"})
                fs::copy_file(live + "/" + name, data + "/" + name);
            ASSERT_GT(fs::file_size(data + "/prefs.sqlite-wal"), 0u);
        }
        std::string readOnly = data;
        std::optional<test::Mount> view;
        if (geteuid() != 0) {
            ASSERT_EQ(chmod(data.c_str(), 0555), 0);
        } else {
            readOnly = dir / "view";
            view.emplace(test::Mount::ReadOnlyView(data, readOnly));
            if (!view->ok()) GTEST_SKIP() << view->error() << "; no read-only folder to test";
        }
        const auto before = Snapshot(readOnly);
        {
            LogCapture log;
            EXPECT_FALSE(PlayerPrefs::Open(readOnly));
            EXPECT_EQ(log.CountContaining("Preferences will not be kept after this run"), 1);
            EXPECT_EQ(log.CountContaining("changes stay in memory"), 1);
            EXPECT_EQ(Values(PlayerPrefs::Store()), saved);
            PlayerPrefs::SetInt("Career", 9);
            EXPECT_EQ(PlayerPrefs::GetInt("Career"), 9);
            PlayerPrefs::Close();
        }
        const Listing list = PrefsList(readOnly);
        EXPECT_EQ(list.code, 0) << list.err;
        EXPECT_EQ(list.out, ListingOf(saved));
        EXPECT_TRUE(Snapshot(readOnly) == before) << "a file in the folder changed";
        view.reset();
        chmod(data.c_str(), 0755);
    }
}

}  // namespace
