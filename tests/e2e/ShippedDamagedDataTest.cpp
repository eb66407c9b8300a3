// The shipped game started over a data folder whose files are damaged (a cut or bit-flipped
// preference store, a damaged player record): the damaged store is kept aside with a warning,
// the game reaches the main menu on the defaults and plays on into a level; the record stays
// as it is until the game reads it, and a read keeps it aside too.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/PreferenceStore.h"
#include "game/persist/SaveSystem.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

using tf::PlayerPrefs;

std::string BytesOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShippedDamagedData : public ShippedGame {
protected:
    // A store of a played game, closed cleanly: its bytes.
    std::string PlayedStore() {
        PlayerPrefs::SetInt("Tutorial", 1);
        PlayerPrefs::SetInt("Career", 3);
        PlayerPrefs::SetInt("Score", 250);
        PlayerPrefs::SetString("Loc.Language", "es");
        PlayerPrefs::Close();
        return BytesOf(dir / tf::PreferenceStore::kFileName);
    }
    std::vector<fs::path> Aside(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix + ".corrupt-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos)
                out.push_back(e.path());
        return out;
    }
};

TEST_F(ShippedDamagedData, ADamagedStoreIsKeptAsideAndTheGamePlaysOnItsDefaults) {
    const std::string good = PlayedStore();
    ASSERT_GT(good.size(), 4096u);
    std::string flippedHeader = good, flippedPage = good;
    flippedHeader[18] = char(flippedHeader[18] ^ 0x10);          // the file format's write version
    flippedPage[4096 + 5] = char(flippedPage[4096 + 5] ^ 0x7F);  // the first table page's cells
    const std::string record = game::record::Encode({4, 30, 12, 20.5f});
    std::string badRecord = record;
    badRecord[9] = char(badRecord[9] ^ 0x01);
    const struct {
        const char* what;
        std::string store;
    } cases[] = {
        {"cut inside the header", good.substr(0, 60)},
        {"cut to half", good.substr(0, good.size() / 2 + 1000)},
        {"a flipped header byte", flippedHeader},
        {"a flipped page", flippedPage},
        {"overwritten", std::string(good.size(), '\xA5')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.reset();
        PlayerPrefs::Close();
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        std::ofstream(dir / tf::PreferenceStore::kFileName, std::ios::binary) << c.store;
        std::ofstream(dir / "player.dat", std::ios::binary) << badRecord;
        log.Clear();
        // As the executable starts: the store is opened in the data folder, then the first scene.
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        Boot();
        Run(0.2f);
        ASSERT_EQ(Scene(), "MainMenu");
        const auto aside = Aside(tf::PreferenceStore::kFileName);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(BytesOf(aside[0]) == c.store) << "the kept file differs";
        EXPECT_EQ(log.CountContaining("moved it aside to " + aside[0].string()), 1);
        // The defaults: the tutorial is not done, no score, no progress.
        EXPECT_EQ(Pref("Career"), 0);
        EXPECT_EQ(Pref("Score"), 0);
        EXPECT_FALSE(PlayerPrefs::HasKey("Tutorial"));
        EXPECT_TRUE(BytesOf(dir / "player.dat") == badRecord) << "the record was touched";
        // Plays on: from the menu into the level selection, and the store keeps what it is told.
        Tap("UIManager/HubCanvas/MainMenuRoot/LanguagePnl/Dialog/Spanish");
        Tap("UIManager/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
        Tap(Hub("MainMenuRoot/Buttons/Play"));
        EXPECT_EQ(Scene(), "LevelSelection");
        EXPECT_TRUE(PlayerPrefs::Store().persistent());
        PlayerPrefs::SetInt("Score", 5);
        world.reset();
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
        EXPECT_EQ(Pref("Score"), 5);
        // The record is read where the game reads it: kept aside, the defaults used.
        EXPECT_FALSE(game::SaveSystem::LoadPlayer().has_value());
        EXPECT_EQ(Aside("player.dat").size(), 1u);
        EXPECT_GT(log.CountContaining("not a player record: "), 0);
    }
}

}  // namespace
}  // namespace triform::e2e
