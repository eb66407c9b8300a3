// The level-selection screen's controller: shows the total score and each mode's progress, opens
// a mode's row of level buttons (locked up to the stored progress, the newest unlocked one
// selected and centred), moves the selection, and launches play with the choice stored.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"
#include "game/frontend/Level.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class LevelButton;

class MyLevelSelection : public tf::Behaviour {
    TF_COMPONENT(MyLevelSelection)
public:
    static inline tf::Ref<MyLevelSelection> ins;

    std::vector<Level> GameLevels;   // entry i is mode i
    tf::Ref<tf::Text> CurrentScore;  // optional
    tf::Ref<tf::GameObject> InsPnl;
    std::string SceneToload;

    void Awake() override;
    void Start() override;

    void selectMissionType(int x);
    void SetLevel(int val);
    void NextLevel();
    void PreviousLevel();
    void StartLevel();
    void ReadyAndLaunch();
    void GoToMainMenu();
    void GameAd();

    int Lvl_TypeValue() const { return Lvl_Type; }
    int C_LevelValue() const { return C_Level; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Routine SetInformation();
    LevelButton* ButtonOf(int level) const;

    int Lvl_Type = 0;
    int C_Level = 0;
    float TestC_lvl = 0;
    int G_Type = 0;
};

}  // namespace game
