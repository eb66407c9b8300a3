// The level controller: one per gameplay scene. Owns the level catalogue and the roster of the
// three player forms, starts the level (directly, after a cut scene or after an instruction),
// counts its time limit down, keeps the level score and ends the level in success or failure.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/StateHash.h"
#include "engine/core/StaticEvent.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/Traffic.h"
#include "engine/render/Material.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/combat/HealthController.h"
#include "game/level/LevelType.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

// One level of a mode.
struct Levels {
    tf::Ref<tf::GameObject> Level;     // the level's content
    tf::Ref<tf::Transform> playerPos;  // start pose of the player form
    int TargetScore = 0;               // score goal of a Career level
    bool hasIns = false;               // opens with an instruction
    std::string instruction;           // localisation term of the instruction
    bool UseTime = false;              // has a time limit
    float TimeToComplete = 120;        // the time limit, seconds
    bool hasCutScene = false;          // opens with a cut scene
    tf::Ref<tf::GameObject> cutScene;  // the cut scene's root
    static void Reflect(tf::TypeInfo& t);
};

struct GameModes {
    std::string Instruction;  // label of the mode
    std::vector<Levels> levels = std::vector<Levels>(2);
    static void Reflect(tf::TypeInfo& t);
};

// A skinnable material of a form and its texture for each look.
struct PlayerModifications {
    tf::AssetRef<tf::Material> MaterialVal;             // optional
    std::vector<tf::AssetRef<tf::Texture>> TextureVal;  // entry k: the texture of look k
    static void Reflect(tf::TypeInfo& t);
};

struct Players {
    tf::Ref<tf::GameObject> player;          // the form's character
    tf::Ref<tf::GameObject> PlayerCam;       // its camera rig
    tf::Ref<tf::GameObject> PlayerControls;  // its on-screen controls
    tf::Ref<tf::GameObject> SwitchBtn;       // HUD button switching to it (optional)
    std::vector<PlayerModifications> PlayerData;
    static void Reflect(tf::TypeInfo& t);
};

// Where a level stands, as the controller's flags say.
enum class LevelPhase {
    BeforeStart,  // setting up, tutorial, cut scene or instruction: not started yet
    Running,
    Paused,
    Ending,  // success or failure under way, result not shown yet
    Ended,   // the result panel is up
};

class GameManager : public tf::Behaviour, public tf::StateValueSource {
    TF_COMPONENT(GameManager)
public:
    // --- shared across scenes
    static inline tf::Ref<GameManager> ins;
    // Attack end; subscribing and unsubscribing are safe from any thread.
    static inline tf::ThreadSafeStaticEvent<> OnAttackDisabled;
    static inline bool levelUpInProgress = false;
    static inline bool levelFailInProgress = false;
    static inline int levelNo = 0;
    static inline int levelScore = 0;
    static inline int ModeNo = 0;

    // --- scene data
    bool TestingData = false;
    std::vector<GameModes> levels = std::vector<GameModes>(kLevelTypeCount);
    bool isComplete = false;
    bool timeStop = true;
    int PointsToGain = 0;
    std::vector<::game::Players> Players;
    tf::Ref<tf::GameObject> MainCamera;
    tf::Ref<tf::TrafficSpawner> AiManager;
    tf::Ref<tf::Minimap> Map;
    int C_Player = 0;
    tf::Ref<HealthController> HC;      // the active form's health
    tf::Ref<HealthController> HC_old;  // the previous form's, during a switch
    tf::Ref<tf::Image> imgHealthBar, imgStaminaBar, ParkingImage;
    std::vector<tf::Ref<tf::Image>> Stars;
    tf::Ref<tf::Text> txtSuccessTotalCash, txtFailCash, txtIns, txtTime, txtPoints,
        FloatingScoreText;
    tf::Ref<tf::GameObject> MainControls, TransformButtons, DialoguePnl;
    tf::Ref<tf::Text> txtDialogue;
    tf::Ref<tf::Canvas> CanvasHUD;
    tf::Ref<tf::GameObject> NPC_Cars, NPC_Humans, TutorialPanel;
    std::string Message;
    float myTimer = 0;
    LevelType GameMode = LevelType::Career;
    bool ActivatePolice = false;
    int counter = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- level flow
    void PlayerInit();
    void ReadyPlayer(int x);
    // Makes form `NewPlayer` the active one at the end of a switch: its camera, controls and
    // switch buttons, the old form's health and stamina, the old form's pose raised by 5 units,
    // the minimap's and traffic's player, the look and the HUD (neither the HUD nor the controls
    // while the level is ending).
    void ActivePlayer(int NewPlayer);
    void StartLevel();
    tf::Routine Wait_String(std::string s);
    void ConvertTimer();
    void ToggleCanvasHUD(bool toggle);
    void onPause();
    void onResume();
    void onGameStart();
    tf::Routine CutSceneController();

    // --- outcome and rewards
    void GiveReward(int points);
    void OnEnemyDead();
    void OnDestinationReached();
    void OnPlayerDead();
    // An attack effect has ended: tells OnAttackDisabled's subscribers.
    void Disable_attack();
    void LevelUP(float time);
    void LevelFail(float time);
    void SetPoints();
    void CalculateStats();
    void onCoins4X();
    void onClaimSkin();
    void onLevelSkip();
    tf::Routine LevelEnd(float time);
    tf::Routine ILevelUp(float time);
    tf::Routine ILevelFailed(float time);

    // The current level's entry, or null when the stored mode and level are outside the catalogue.
    Levels* CurrentLevel();
    // "Career3" and the like.
    std::string LevelName() const;
    // The four-fold coins were taken in this level.
    bool coins4xTaken() const { return m_coins4xTaken; }
    LevelPhase phase() const;
    // The level score, its goal and the coins saved so far, for the state hash.
    void AddStateValues(tf::StateValues& out) const override;

    static void Reflect(tf::TypeInfo& t);

    // Stores the level being entered under "CurrentLevel" and as the mode's progress, capped at
    // the mode's last level (when known, lastLevel >= 0) and never lowering what is unlocked.
    static void SaveProgressForNextLevel(LevelType mode, int nextLevel, int lastLevel);
    // Number of the mode's last level in the catalogue; -1 when the mode has none.
    int LastLevelOf(LevelType mode) const;
    // Stores the level after the one being played as the one to enter (see
    // SaveProgressForNextLevel) and loads the loading screen, which goes on to it.
    static void GoToNextLevel();

private:
    void UIReferences();
    bool m_coins4xTaken = false;
    bool m_started = false;      // the level's start event has been handled
    bool m_paused = false;       // between a pause and the resume
    bool m_resultShown = false;  // the success or failure panel has been raised
};

}  // namespace game
