// Saved values out of range (a save from another build, edited by hand or damaged): the shipped
// game clamps each one with a warning, stores the clamped value and stays playable from the
// level selection into a level.
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/frontend/LevelButton.h"
#include "game/frontend/MyLevelSelection.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

using game::MyLevelSelection;
using tf::PlayerPrefs;

class ShippedSavedValues : public ShippedGame {
protected:
    // Boots into the level selection and opens the Career panel.
    void OpenCareer() {
        PlayerPrefs::SetInt("Tutorial", 1);
        Boot("LevelSelection");
        Run(0.2f);
        ASSERT_EQ(Scene(), "LevelSelection");
        ASSERT_TRUE(MyLevelSelection::ins);
        Tap("Canvas/Career");
        Run(0.5f);
    }
    static const game::Level& Career() { return MyLevelSelection::ins->GameLevels.at(0); }
    // The Career levels whose buttons can be pressed.
    static int OpenLevels() {
        int open = 0;
        for (const auto& info : Career().LevelInfo)
            if (game::LevelButton* b = info.LevelBtn.get())
                if (auto* button = b->GetComponent<tf::Button>(); button && button->interactable)
                    ++open;
        return open;
    }
    // Plays on from the selection: the level starts.
    void EnterLevel() {
        Tap("Canvas/InsPnl/Play");
        ASSERT_EQ(Scene(), "Loading");
        ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    }
};

TEST_F(ShippedSavedValues, CareerProgressOutsideTheCatalogueIsClampedAndPlayable) {
    struct Case {
        int saved;
        bool last;  // clamped to the last level (else to the first)
    };
    for (const Case c :
         {Case{-1, false}, Case{INT_MIN, false}, Case{1000, true}, Case{INT_MAX, true}}) {
        SCOPED_TRACE(c.saved);
        log.Clear();
        PlayerPrefs::SetInt("Career", c.saved);
        ASSERT_NO_FATAL_FAILURE(OpenCareer());
        const int last = Career().MaxLevel;
        const int expected = c.last ? last : 0;
        EXPECT_EQ(PlayerPrefs::GetInt("Career"), expected);
        EXPECT_EQ(Career().CurrentLevel, expected);
        EXPECT_EQ(OpenLevels(), expected + 1);
        EXPECT_GT(log.CountContaining("saved value \"Career\" = " + std::to_string(c.saved)), 0);
        ASSERT_NO_FATAL_FAILURE(EnterLevel());
        EXPECT_GE(game::GameManager::levelNo, 0);
        EXPECT_LE(game::GameManager::levelNo, last);
    }
}

TEST_F(ShippedSavedValues, NegativeCoinsAndBrokenVolumesAreClampedFromTheMainMenuOn) {
    PlayerPrefs::SetInt("Tutorial", 1);
    PlayerPrefs::SetInt("Score", -500);
    PlayerPrefs::SetFloat("Music", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("Sound", std::numeric_limits<float>::infinity());
    Boot();
    Run(0.2f);
    ASSERT_EQ(Scene(), "MainMenu");
    game::UIManager* hub = game::UIManager::ins.get();
    ASSERT_TRUE(hub);
    for (const char* key : {"Music", "Sound"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(std::isfinite(PlayerPrefs::GetFloat(key)));
        EXPECT_GT(log.CountContaining(std::string("saved value \"") + key + "\""), 0);
    }
    for (tf::Slider* s : {hub->musicSlider.get(), hub->soundSlider.get()}) {
        ASSERT_TRUE(s);
        EXPECT_TRUE(std::isfinite(s->value()));
    }
    Tap("UIManager/HubCanvas/MainMenuRoot/LanguagePnl/Dialog/Spanish");
    Tap("UIManager/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
    Tap(Hub("MainMenuRoot/Buttons/Play"));
    ASSERT_EQ(Scene(), "LevelSelection");
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 0);
    EXPECT_GT(log.CountContaining("saved value \"Score\" = -500"), 0);
    Tap("Canvas/Career");
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(EnterLevel());
}

// Overlong texts in the store (a megabyte for the language and for an ad unit, as another
// build or a hand edit could leave them): each is cut to the store's limit with a warning naming
// its key, stored cut, and the game plays from the main menu into a level.
TEST_F(ShippedSavedValues, OverlongSavedTextsAreCutWithAWarningAndTheGamePlays) {
    PlayerPrefs::Close();
    const std::string megabyte(1 << 20, 'x');
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / tf::PreferenceStore::kFileName).c_str(), &db), SQLITE_OK);
        // Rows without sums, as a build before them wrote.
        ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE prefs DROP COLUMN sum", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (const char* key : {"Loc.Language", "ID_2"}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO prefs VALUES(?1, 2, ?2)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, megabyte.data(), int(megabyte.size()), SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    PlayerPrefs::SetInt("Tutorial", 1);
    Boot();
    Run(0.2f);
    ASSERT_EQ(Scene(), "MainMenu");
    for (const char* key : {"Loc.Language", "ID_2"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(PlayerPrefs::GetString(key).size(), tf::PreferenceStore::kMaxTextBytes);
        EXPECT_EQ(log.CountContaining("'" + std::string(key) + "' holds a text of 1048576 bytes"),
                  1);
    }
    Tap("UIManager/HubCanvas/MainMenuRoot/LanguagePnl/Dialog/Spanish");
    Tap("UIManager/HubCanvas/MainMenuRoot/PrivacyPanel/Dialog/Agree");
    EXPECT_EQ(PlayerPrefs::GetString("Loc.Language"), "es");
    Tap(Hub("MainMenuRoot/Buttons/Play"));
    ASSERT_EQ(Scene(), "LevelSelection");
    Tap("Canvas/Career");
    Run(0.5f);
    ASSERT_NO_FATAL_FAILURE(EnterLevel());
    // Stored cut: the next start reads the ad unit without a warning.
    world.reset();
    PlayerPrefs::Close();
    log.Clear();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetString("ID_2").size(), tf::PreferenceStore::kMaxTextBytes);
    EXPECT_EQ(log.CountContaining("holds a text of"), 0);
}

}  // namespace
}  // namespace triform::e2e
