/*
 * Checks what the game keeps between runs: the player record in a file, and single values and the
 * consent answer in the preferences. Each test gets an empty data folder of its own, which the
 * fixture sets before the test body runs and deletes afterwards. Record tests go through Player or
 * SaveSystem and then look at the bytes, the folder and the log, so they cover both the values and
 * what happens to the files. The later tests read stored keys directly, to pin the names under
 * which values are saved.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "game/persist/GlobalValue.h"
#include "game/persist/Player.h"
#include "game/persist/Privacy.h"
#include "game/persist/SaveSystem.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

struct Persist : GameFixture {
    fs::path dir;
    Persist() {
        // The process id and the test's name make the folder unique, so tests running side by side
        // don't share a record. Anything left there by an earlier run is removed first.
        dir = fs::temp_directory_path() /
              ("triform-persist-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        tf::DataFolder::SetPath(dir.string());
    }
    ~Persist() override { fs::remove_all(dir); }
    // Writes the bytes unchanged in place of the whole file, going round SaveSystem so that a test
    // can plant a damaged record.
    void WriteRaw(const std::string& bytes) {
        std::ofstream(dir / "player.dat", std::ios::binary) << bytes;
    }
};

TEST_F(Persist, PlayerRecordRoundTripsThroughTheFile) {
    auto* p = tf::GameObject::Create("p")->AddComponent<Player>();
    p->ChangeLevel(2);
    p->ChangeHealth(-15);
    p->Changestamina(3);
    p->SavePlayer();
    EXPECT_EQ(SaveSystem::path(), (dir / "player.dat").string());
    // A second player starts from the defaults, so the changed values can only have come from the
    // file. From 3, 40 and 50 the changes give 3 + 2 = 5, 40 - 15 = 25 and 50 + 3 = 53.
    auto* q = tf::GameObject::Create("q")->AddComponent<Player>();
    q->LoadPalyer();
    EXPECT_EQ(q->level, 5);
    EXPECT_EQ(q->health, 25);
    EXPECT_EQ(q->xp, 10);
    EXPECT_FLOAT_EQ(q->stamina, 53);
}

TEST_F(Persist, MissingFileIsReportedAndValuesStay) {
    auto* p = tf::GameObject::Create("p")->AddComponent<Player>();
    p->LoadPalyer();
    EXPECT_EQ(log.Count("Save file not found in " + (dir / "player.dat").string()), 1);
    EXPECT_EQ(p->level, 3);
}

// A damaged record is kept aside with what is wrong in the log, the player starts from its
// defaults, and the next save writes a new record without touching the kept one.
TEST_F(Persist, ADamagedRecordIsKeptAsideWithTheReasonAndNotOverwritten) {
    const std::string good = record::Encode({7, 8, 9, 1.5f});
    // Inverts one bit of one byte and leaves the length alone. At offset 4 this turns version 1
    // into 1 + 64 = 65, the number expected in the log.
    auto flip = [&](size_t at) {
        std::string b = good;
        b[at] = char(b[at] ^ 0x40);
        return b;
    };
    std::string random(record::kSize, '\0');
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (char& c : random) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    // The reasons also pin the order of the checks. Length comes before the magic, as the long run
    // of x is called too long, and the magic comes before the version, as a record of zeros is
    // called bad magic.
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "too short: 0 bytes, a record has 28"},
        {"truncated", good.substr(0, good.size() - 1), "too short: 27 bytes, a record has 28"},
        {"zeroed", std::string(record::kSize, '\0'), "bad magic"},
        {"random", random, "bad magic"},
        {"foreign file", "PK\x03\x04 not ours at all........", "bad magic"},
        {"flipped magic", flip(1), "bad magic"},
        {"flipped version", flip(4), "wrong version 65, expected 1"},
        {"flipped value", flip(10), "bad checksum"},
        {"flipped checksum", flip(record::kSize - 1), "bad checksum"},
        {"two records", good + good, "too long: 56 bytes, a record has 28"},
        {"oversized", std::string(100000, 'x'), "too long: 100000 bytes, a record has 28"},
    };
    const std::string path = (dir / "player.dat").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, because the check below expects exactly one file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRaw(c.bytes);
        log.Clear();
        auto* p = tf::GameObject::Create("p")->AddComponent<Player>();
        p->LoadPalyer();
        EXPECT_EQ(p->level, 3);
        EXPECT_EQ(p->health, 40);
        EXPECT_EQ(log.CountContaining("not a player record: " + path + " (" + c.reason +
                                      "); moved it aside to " + path + ".corrupt-"),
                  1);
        std::vector<fs::path> aside;
        for (auto& e : fs::directory_iterator(dir)) aside.push_back(e.path());
        // One file means that the damaged record was moved and not copied: player.dat itself is
        // gone until the next save.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].filename().string().rfind("player.dat.corrupt-", 0), 0u);
        auto bytesOf = [](const fs::path& f) {
            std::ifstream in(f, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_TRUE(bytesOf(aside[0]) == c.bytes) << "the kept file differs";

        p->SavePlayer();
        EXPECT_TRUE(bytesOf(aside[0]) == c.bytes) << "the save touched the kept file";
        auto d = SaveSystem::LoadPlayer();
        ASSERT_TRUE(d.has_value());
        // The failed load left the player at its defaults, so these are what the save writes.
        EXPECT_EQ(*d, (PlayerData{3, 40, 10, 50}));
    }
    // The undamaged bytes do load, which shows that the cases above were refused for their damage
    // and not for a fault in the sample.
    WriteRaw(good);
    auto d = SaveSystem::LoadPlayer();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, (PlayerData{7, 8, 9, 1.5f}));
}

TEST_F(Persist, SavingReplacesTheWholeFile) {
    // Much longer than a record, so a save that only wrote over the beginning would leave a tail
    // and fail the size check.
    WriteRaw(std::string(500, 'x'));
    ASSERT_TRUE(SaveSystem::SavePlayer(PlayerData{1, 2, 3, 4}));
    EXPECT_EQ(fs::file_size(dir / "player.dat"), record::kSize);
    EXPECT_EQ(SaveSystem::LoadPlayer()->xp, 3);
    for (auto& e : fs::directory_iterator(dir))  // no temporary left behind
        EXPECT_EQ(e.path().filename(), "player.dat");
}

TEST_F(Persist, GlobalValueKeepsItsOwnKeysAndDefaults) {
    EXPECT_EQ(GlobalValue::CurrentLevel(), 1);
    // Reading the level gives 1 while the key is still unset: the default is returned without
    // being stored.
    EXPECT_EQ(tf::PlayerPrefs::GetInt("CurrentLevel", 0), 0);
    GlobalValue::SetTotalCoins(40);
    EXPECT_EQ(Pref("coins"), 40);
    EXPECT_EQ(Pref("Score"), 0);
    GlobalValue::SetShootAtk(2);
    EXPECT_EQ(Pref("ProjectileAtk"), 2);
}

TEST_F(Persist, ConsentPanelShowsUntilAgreedAndStaysHiddenAfter) {
    tf::Settings settings;
    settings.privacyPolicyPage = "https://example.invalid/privacy";
    tf::Settings::SetCurrent(settings);
    std::vector<std::string> opened;
    tf::System::SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // A new panel is active when created, so if it is hidden after the first frame, the behaviour
    // has done it.
    auto make = [&] {
        tf::GameObject* panel = tf::GameObject::Create("panel");
        auto* p = tf::GameObject::Create("privacy")->AddComponent<privacy>();
        p->priv_Policy = panel;
        return p;
    };
    privacy* first = make();
    Step();
    EXPECT_TRUE(first->priv_Policy->activeSelf());
    first->link();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.invalid/privacy");
    first->Agree();
    EXPECT_EQ(Pref("Policy"), 2);
    // Stands for a later start of the game: a new object that knows of the consent only through
    // the stored value.
    privacy* later = make();
    Step();
    EXPECT_FALSE(later->priv_Policy->activeSelf());
    // The opener holds a reference to the local list above, so it has to be taken out before the
    // test returns.
    tf::System::SetOpener({});
}

}  // namespace
}  // namespace game::test
