/*
 * Holds the current mode and level of the selection screen and keeps the buttons in step with
 * them. Start loads each mode's progress, selectMissionType opens a mode and sets up its buttons,
 * and every later move goes through SetLevel. Buttons call back into SetLevel through the static
 * reference set in Awake. ReadyAndLaunch writes the choice to PlayerPrefs and loads the play
 * scene.
 */
#include "game/frontend/MyLevelSelection.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/platform/System.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/LevelButton.h"
#include "game/persist/SavedValue.h"

using tf::PlayerPrefs;

namespace game {

void Level::Reflect(tf::TypeInfo& t) {
    t.Field("LevelSelectionObject", &Level::LevelSelectionObject);
    t.Field("Type", &Level::Type);
    t.Field("CurrentLevel", &Level::CurrentLevel);
    t.Field("MaxLevel", &Level::MaxLevel);
    t.Field("ImageProgressBar", &Level::ImageProgressBar);
    t.Field("LevelInfo", &Level::LevelInfo);
}

void MyLevelSelection::Reflect(tf::TypeInfo& t) {
    t.Field("GameLevels", &MyLevelSelection::GameLevels);
    t.Field("CurrentScore", &MyLevelSelection::CurrentScore);
    t.Field("InsPnl", &MyLevelSelection::InsPnl);
    t.Field("SceneToload", &MyLevelSelection::SceneToload);
    t.Method("selectMissionType", &MyLevelSelection::selectMissionType);
    t.Method("SetLevel", &MyLevelSelection::SetLevel);
    t.Method("NextLevel", &MyLevelSelection::NextLevel);
    t.Method("PreviousLevel", &MyLevelSelection::PreviousLevel);
    t.Method("StartLevel", &MyLevelSelection::StartLevel);
    t.Method("GoToMainMenu", &MyLevelSelection::GoToMainMenu);
    t.Method("GameAd", &MyLevelSelection::GameAd);
}

void MyLevelSelection::Awake() {
    ins = this;
}

void MyLevelSelection::Start() {
    tf::Time::SetTimeScale(1);
    if (tf::Text* s = CurrentScore.get())
        s->text = std::to_string(saved::Int("Score", 0, 0, INT_MAX));
    if (GameLevels.empty()) return;
    for (Level& l : GameLevels) {
        l.CurrentLevel = saved::Int(LevelTypeName(l.Type), 0, 0, l.MaxLevel);
        // The bar shows progress as a fraction: level 3 with a MaxLevel of 9 fills a third of it.
        TestC_lvl = float(l.CurrentLevel);
        // A mode without levels beyond the first shows an empty bar, not a division by zero.
        if (tf::Image* bar = l.ImageProgressBar.get())
            bar->fillAmount = l.MaxLevel != 0 ? TestC_lvl / float(l.MaxLevel) : 0;
    }
    G_Type = PlayerPrefs::GetInt("GameType", 0);
    tf::Log::Info(G_Type);
    if (PlayerPrefs::GetInt("FromGame", 0) == 1) {
        // The flag is cleared as it is read, so one return from play opens a panel once and a
        // later visit starts without one.
        PlayerPrefs::SetInt("FromGame", 0);
        // Coming back from a Survival game opens Career: Survival has no panel to return to.
        selectMissionType(G_Type == 2 ? 0 : G_Type);
    }
}

// Gives null for a mode or level outside its list and for an unset button, so callers test the
// result instead of the index.
LevelButton* MyLevelSelection::ButtonOf(int level) const {
    if (Lvl_Type < 0 || size_t(Lvl_Type) >= GameLevels.size()) return nullptr;
    const auto& info = GameLevels[size_t(Lvl_Type)].LevelInfo;
    if (level < 0 || size_t(level) >= info.size()) return nullptr;
    return info[size_t(level)].LevelBtn.get();
}

void MyLevelSelection::selectMissionType(int x) {
    tf::Log::Info("selectMissionType");
    if (x < 0 || size_t(x) >= GameLevels.size()) {
        tf::Log::Warning("MyLevelSelection: no mode ", x, " among ", GameLevels.size());
        return;
    }
    // The old panel is hidden while Lvl_Type still names it. Choosing the open mode again hides
    // its panel here and shows it again below.
    if (Lvl_Type >= 0 && size_t(Lvl_Type) < GameLevels.size())
        if (tf::GameObject* panel = GameLevels[size_t(Lvl_Type)].LevelSelectionObject.get())
            panel->SetActive(false);
    Lvl_Type = x;
    Level& mode = GameLevels[size_t(x)];
    // Survival has no level to choose, so it launches at once with level 0.
    if (mode.Type == LevelType::Survival) {
        C_Level = 0;
        ReadyAndLaunch();
        return;
    }
    if (tf::GameObject* panel = mode.LevelSelectionObject.get()) panel->SetActive(true);
    // Progress past the last level is pulled back in both the store and the entry: 10 with a
    // MaxLevel of 9 becomes 9.
    if (mode.MaxLevel < mode.CurrentLevel) {
        PlayerPrefs::SetInt(LevelTypeName(mode.Type), mode.MaxLevel);
        mode.CurrentLevel = mode.MaxLevel;
    }
    // Set before the loop, because the matching button calls SetLevel from inside SetButton and
    // must find its level already current. With C_Level 3, buttons 0 to 3 unlock, 4 onwards lock,
    // and 3 is selected.
    C_Level = mode.CurrentLevel;
    for (size_t i = 0; i < mode.LevelInfo.size(); ++i)
        if (LevelButton* b = mode.LevelInfo[i].LevelBtn.get())
            b->SetButton(C_Level >= int(i), C_Level);
}

void MyLevelSelection::SetLevel(int val) {
    if (val != C_Level) {
        // The old button is looked up before C_Level changes, since afterwards nothing records
        // which one was highlighted.
        if (LevelButton* old = ButtonOf(C_Level)) {
            if (old->SelectEffect) old->SelectEffect->SetActive(false);
            old->transform()->SetLocalScale({1, 1, 1});
        }
        C_Level = val;
    }
    if (LevelButton* b = ButtonOf(val)) b->SnapChildToCenter();
    if (LevelButton* b = ButtonOf(C_Level)) b->transform()->SetLocalScale({1.2f, 1.2f, 1.2f});
    StartCoroutine(SetInformation());
}

tf::Routine MyLevelSelection::SetInformation() {
    if (InsPnl) InsPnl->SetActive(false);
    // The wait runs on game time, so a time scale of 0 would keep the panel hidden. C_Level is
    // read after it, so when two selections come in quick succession the effect lands on the later
    // one.
    co_await tf::WaitForSeconds{0.2f};
    if (InsPnl) InsPnl->SetActive(true);
    if (LevelButton* b = ButtonOf(C_Level); b && b->SelectEffect) b->SelectEffect->SetActive(true);
}

// Stops at the highest unlocked level: with progress 3, a step from level 3 stays on 3. Without a
// valid mode the selection stays where it is.
void MyLevelSelection::NextLevel() {
    const int top = Lvl_Type >= 0 && size_t(Lvl_Type) < GameLevels.size()
                        ? GameLevels[size_t(Lvl_Type)].CurrentLevel
                        : C_Level;
    SetLevel(std::min(C_Level + 1, top));
}

void MyLevelSelection::PreviousLevel() {
    SetLevel(std::max(C_Level - 1, 0));
}

void MyLevelSelection::StartLevel() {
    ReadyAndLaunch();
}

void MyLevelSelection::ReadyAndLaunch() {
    PlayerPrefs::SetInt("CurrentLevel", C_Level);
    // This stores the mode's index in GameLevels, not its Type. Both keys are written before the
    // load so that the next scene can read them from its start.
    PlayerPrefs::SetInt("LevelType", Lvl_Type);
    tf::SceneManager::LoadScene(SceneToload);
}

void MyLevelSelection::GoToMainMenu() {
    tf::Time::SetTimeScale(1);
    tf::SceneManager::LoadScene("MainMenu");
}

void MyLevelSelection::GameAd() {
    tf::System::OpenURL(tf::Settings::Current().gamePage);
}

}  // namespace game
