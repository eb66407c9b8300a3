#include <unistd.h>

#include <filesystem>
#include <fstream>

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
        dir = fs::temp_directory_path() /
              ("triform-persist-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        tf::DataFolder::SetPath(dir.string());
    }
    ~Persist() override { fs::remove_all(dir); }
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

TEST_F(Persist, AnythingButExactlyOneRecordIsNotAPlayerRecord) {
    const std::string good = record::Encode({7, 8, 9, 1.5f});
    std::string flipped = good;
    flipped[10] ^= 0x40;
    const std::string cases[] = {
        good.substr(0, good.size() - 1),  // truncated
        good + good,                      // two records
        "PK\x03\x04 not ours at all......",
        flipped,        // damaged payload
        std::string(),  // empty
    };
    for (const std::string& bytes : cases) {
        WriteRaw(bytes);
        EXPECT_FALSE(SaveSystem::LoadPlayer().has_value());
    }
    WriteRaw(good);
    auto d = SaveSystem::LoadPlayer();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(*d, (PlayerData{7, 8, 9, 1.5f}));
}

TEST_F(Persist, SavingReplacesTheWholeFile) {
    WriteRaw(std::string(500, 'x'));
    ASSERT_TRUE(SaveSystem::SavePlayer(PlayerData{1, 2, 3, 4}));
    EXPECT_EQ(fs::file_size(dir / "player.dat"), record::kSize);
    EXPECT_EQ(SaveSystem::LoadPlayer()->xp, 3);
    for (auto& e : fs::directory_iterator(dir))  // no temporary left behind
        EXPECT_EQ(e.path().filename(), "player.dat");
}

TEST_F(Persist, GlobalValueKeepsItsOwnKeysAndDefaults) {
    EXPECT_EQ(GlobalValue::CurrentLevel(), 1);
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
    privacy* later = make();
    Step();
    EXPECT_FALSE(later->priv_Policy->activeSelf());
    tf::System::SetOpener({});
}

}  // namespace
}  // namespace game::test
