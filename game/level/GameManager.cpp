/*
 * Runs one level from scene load to the saved result. Awake settles the mode, level and starting
 * form from saved numbers, and Start relies on them to place the player and open the tutorial, cut
 * scene or level. The UI hub's static events then start, pause and resume the countdown and the
 * HUD. Score, arrival, time and death all lead to LevelUP or LevelFail, whose flags stop the
 * countdown and whose coroutines bank the score and announce the result. GoToNextLevel finally
 * stores progress and loads the next scene.
 */
#include "game/level/GameManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/Traffic.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/analytics/FbAnalytics.h"
#include "game/combat/AimAssist.h"
#include "game/frontend/Typewriter.h"
#include "game/frontend/UIManager.h"
#include "game/frontend/UiText.h"
#include "game/level/CountdownFormat.h"
#include "game/level/FormStamina.h"
#include "game/persist/SavedValue.h"

using tf::PlayerPrefs;

namespace game {

// --- reflection --------------------------------------------------------------------------------

void Levels::Reflect(tf::TypeInfo& t) {
    t.Field("Level", &Levels::Level);
    t.Field("playerPos", &Levels::playerPos);
    t.Field("TargetScore", &Levels::TargetScore);
    t.Field("hasIns", &Levels::hasIns);
    t.Field("instruction", &Levels::instruction);
    t.Field("UseTime", &Levels::UseTime);
    t.Field("TimeToComplete", &Levels::TimeToComplete);
    t.Field("hasCutScene", &Levels::hasCutScene);
    t.Field("cutScene", &Levels::cutScene);
}

void GameModes::Reflect(tf::TypeInfo& t) {
    t.Field("Instruction", &GameModes::Instruction);
    t.Field("levels", &GameModes::levels);
}

void PlayerModifications::Reflect(tf::TypeInfo& t) {
    t.Field("MaterialVal", &PlayerModifications::MaterialVal);
    t.Field("TextureVal", &PlayerModifications::TextureVal);
}

void Players::Reflect(tf::TypeInfo& t) {
    t.Field("player", &Players::player);
    t.Field("PlayerCam", &Players::PlayerCam);
    t.Field("PlayerControls", &Players::PlayerControls);
    t.Field("SwitchBtn", &Players::SwitchBtn);
    t.Field("PlayerData", &Players::PlayerData);
}

void GameManager::Reflect(tf::TypeInfo& t) {
    t.Field("TestingData", &GameManager::TestingData);
    t.Field("levels", &GameManager::levels);
    t.Field("PointsToGain", &GameManager::PointsToGain);
    t.Field("Players", &GameManager::Players);
    t.Field("MainCamera", &GameManager::MainCamera);
    t.Field("AiManager", &GameManager::AiManager);
    t.Field("Map", &GameManager::Map);
    t.Field("ParkingImage", &GameManager::ParkingImage);
    t.Field("Stars", &GameManager::Stars);
    t.Field("MainControls", &GameManager::MainControls);
    t.Field("TransformButtons", &GameManager::TransformButtons);
    t.Field("DialoguePnl", &GameManager::DialoguePnl);
    t.Field("txtDialogue", &GameManager::txtDialogue);
    t.Field("CanvasHUD", &GameManager::CanvasHUD);
    t.Field("NPC_Cars", &GameManager::NPC_Cars);
    t.Field("NPC_Humans", &GameManager::NPC_Humans);
    t.Field("TutorialPanel", &GameManager::TutorialPanel);
    // Methods registered here can be reached by name. onPause, onResume and onGameStart are not
    // among them; they are reached through the static events subscribed in OnEnable.
    t.Method("StartLevel", &GameManager::StartLevel);
    t.Method("ToggleCanvasHUD", &GameManager::ToggleCanvasHUD);
    t.Method("ActivePlayer", &GameManager::ActivePlayer);
    t.Method("GiveReward", &GameManager::GiveReward);
    t.Method("OnEnemyDead", &GameManager::OnEnemyDead);
    t.Method("OnDestinationReached", &GameManager::OnDestinationReached);
    t.Method("OnPlayerDead", &GameManager::OnPlayerDead);
    t.Method("Disable_attack", &GameManager::Disable_attack);
    t.Method("LevelUP", &GameManager::LevelUP);
    t.Method("LevelFail", &GameManager::LevelFail);
    t.Method("onLevelSkip", &GameManager::onLevelSkip);
}

// --- creation and first frame --------------------------------------------------------------------

int GameManager::LastLevelOf(LevelType mode) const {
    const size_t m = size_t(mode);
    return m < levels.size() ? int(levels[m].levels.size()) - 1 : -1;
}

// Returns a pointer into the catalogue's own vector, or null when either index is out of range.
// Changing the size of that vector would invalidate it.
Levels* GameManager::CurrentLevel() {
    if (ModeNo < 0 || size_t(ModeNo) >= levels.size()) return nullptr;
    auto& list = levels[size_t(ModeNo)].levels;
    if (levelNo < 0 || size_t(levelNo) >= list.size()) return nullptr;
    return &list[size_t(levelNo)];
}

// The outcome flags are tested first, so a level that is won or lost never reads as Paused or
// Running. Ending covers the delay before the result, and Ended begins once m_resultShown is set.
LevelPhase GameManager::phase() const {
    if (levelUpInProgress || levelFailInProgress)
        return m_resultShown ? LevelPhase::Ended : LevelPhase::Ending;
    if (!m_started) return LevelPhase::BeforeStart;
    return m_paused ? LevelPhase::Paused : LevelPhase::Running;
}

std::string GameManager::LevelName() const {
    // The number is zero-based, so the first level's name ends in 0, while the cut-scene term
    // built in CutSceneController counts from 1.
    return LevelTypeName(GameMode) + std::to_string(levelNo);
}

void GameManager::Awake() {
    ins = this;
    // The hub is created only when none exists yet, so a scene opened directly still gets one and
    // a later scene reuses it.
    if (!UIManager::ins) {
        if (tf::GameObject* tpl = tf::Resources::LoadTemplate("UIManager")) {
            // The hub keeps the template's name, so the same object paths reach it whichever
            // scene created it.
            if (tf::GameObject* hub = tf::Instantiate(tpl)) hub->name = tpl->name;
        } else
            tf::Log::Error("GameManager: the stored template \"UIManager\" is missing");
    }
    // Tested again because the template may have been missing.
    if (UIManager::ins) UIManager::ins->EventBeforeStart.Invoke();

    levelNo = PlayerPrefs::GetInt("CurrentLevel", 0);
    ModeNo = PlayerPrefs::GetInt("LevelType", 0);
    // A save from another catalogue must not index outside this one.
    const int modes = int(levels.size());
    if (modes > 0 && (ModeNo < 0 || ModeNo >= modes)) {
        tf::Log::Warning("GameManager: saved mode ", ModeNo, " is outside the catalogue; using 0");
        ModeNo = 0;
    }
    // The level can be checked only for a mode that LevelType can express. With a last index of 9,
    // a saved 14 becomes 9 and a saved -3 becomes 0; a mode without levels leaves the number
    // alone.
    if (ModeNo >= 0 && ModeNo < kLevelTypeCount) {
        const int last = LastLevelOf(LevelType(ModeNo));
        if (last >= 0 && (levelNo < 0 || levelNo > last)) {
            tf::Log::Warning("GameManager: saved level ", levelNo, " is outside mode ", ModeNo,
                             "; using ", std::clamp(levelNo, 0, last));
            levelNo = std::clamp(levelNo, 0, last);
        }
    }
    // Clamped separately, since an empty catalogue leaves ModeNo exactly as it was saved and a
    // catalogue longer than the enum can leave it past the last mode.
    GameMode = LevelType(std::clamp(ModeNo, 0, kLevelTypeCount - 1));
    levelScore = 0;
    C_Player = GameMode == LevelType::Transport ? 1 : 0;
    // Only Career takes its target from the level; the other modes keep the value PointsToGain
    // already has.
    if (GameMode == LevelType::Career)
        if (Levels* l = CurrentLevel()) PointsToGain = l->TargetScore;
    // The controls stay hidden until ToggleCanvasHUD(true) shows them, normally from onGameStart.
    if (MainControls) MainControls->SetActive(false);
}

void GameManager::Start() {
    // The time scale is global, so a value left by an earlier scene would otherwise carry over
    // into this level.
    tf::Time::SetTimeScale(1);
    timeStop = true;
    levelUpInProgress = false;
    levelFailInProgress = false;
    UIReferences();
    PlayerInit();
    // Until the saved "Tutorial" value is 1, neither the cut scene nor the level begins here;
    // StartLevel has to be called from elsewhere.
    if (PlayerPrefs::GetInt("Tutorial", 0) != 1) {
        if (TutorialPanel) TutorialPanel->SetActive(true);
        return;
    }
    Levels* l = CurrentLevel();
    if (l && l->hasCutScene)
        StartCoroutine(CutSceneController());
    else
        StartLevel();
}

// Copies the hub's references, so the rest of the class reads its own fields. It must run before
// PlayerInit, whose SetPoints call writes to txtPoints.
void GameManager::UIReferences() {
    UIManager* ui = UIManager::ins.get();
    if (!ui) return;
    txtTime = ui->txtTime;
    txtIns = ui->txtIns;
    txtSuccessTotalCash = ui->txtSuccessTotalCash;
    txtFailCash = ui->txtFailCash;
    FloatingScoreText = ui->FloatingScoreText;
    txtPoints = ui->txtPoints;
    imgHealthBar = ui->imgHealthBar;
    imgStaminaBar = ui->imgStaminaBar;
}

void GameManager::PlayerInit() {
    if (C_Player < 0 || size_t(C_Player) >= Players.size()) {
        tf::Log::Error("GameManager: no form ", C_Player, " in the roster");
        return;
    }
    auto& form = Players[size_t(C_Player)];
    if (form.player) form.player->SetActive(true);
    if (form.PlayerControls) form.PlayerControls->SetActive(true);
    // The form in use cannot be chosen again; ActivePlayer moves this lock to the new form's
    // button.
    if (form.SwitchBtn) ui::SetInteractable(form.SwitchBtn.get(), false);
    // The camera is only recorded here. StartLevel switches it on, so a cut scene can play first
    // with it off.
    MainCamera = form.PlayerCam;
    if (Map && form.player) Map->SetTarget(form.player->transform());
    ReadyPlayer(0);
    if (form.player)
        if (HealthController* h = form.player->GetComponent<HealthController>()) HC = h;
    if (Levels* l = CurrentLevel(); l && l->playerPos && form.player)
        form.player->transform()->SetPositionAndRotation(l->playerPos->position(),
                                                         l->playerPos->rotation());
    if (AiManager && form.player) AiManager->player = form.player;
    SetPoints();
}

// Applies the saved look to the first three forms at most, by setting textures on their materials;
// in testing mode the materials are left untouched.
void GameManager::ReadyPlayer(int) {
    if (TestingData) return;
    const int t = PlayerPrefs::GetInt("setTexture", 0);
    for (size_t f = 0; f < Players.size() && f < 3; ++f)
        for (const PlayerModifications& m : Players[f].PlayerData) {
            if (!m.MaterialVal) continue;
            // A material without a texture for this look keeps the one it has.
            if (t < 0 || size_t(t) >= m.TextureVal.size() || !m.TextureVal[size_t(t)]) continue;
            m.MaterialVal->SetMainTexture(m.TextureVal[size_t(t)].shared());
        }
}

// --- switching forms
// ------------------------------------------------------------------------------

void GameManager::ActivePlayer(int NewPlayer) {
    if (NewPlayer < 0 || size_t(NewPlayer) >= Players.size()) {
        tf::Log::Error("GameManager: no form ", NewPlayer, " in the roster");
        return;
    }
    // A switch after the outcome is decided still changes the form, but must not bring back the
    // controls or HUD that the end sequence hides.
    const bool ending = levelUpInProgress || levelFailInProgress;
    ::game::Players& next = Players[size_t(NewPlayer)];
    // Looked up before C_Player is overwritten below, as the hand-over still needs the old form.
    tf::GameObject* oldForm = C_Player >= 0 && size_t(C_Player) < Players.size()
                                  ? Players[size_t(C_Player)].player.get()
                                  : nullptr;
    MainCamera = next.PlayerCam;
    if (MainCamera) MainCamera->SetActive(true);
    // All forms are reset before the new one is set up, so exactly one form's controls can end up
    // on and only its button is locked.
    for (::game::Players& p : Players) {
        if (p.PlayerControls) p.PlayerControls->SetActive(false);
        if (p.SwitchBtn) ui::SetInteractable(p.SwitchBtn.get(), true);
    }
    if (oldForm) oldForm->SetActive(false);
    if (next.SwitchBtn) ui::SetInteractable(next.SwitchBtn.get(), false);
    tf::GameObject* newForm = next.player.get();
    if (newForm) newForm->SetActive(true);
    if (next.PlayerControls && !ending) next.PlayerControls->SetActive(true);

    if (HealthController* health = newForm ? newForm->GetComponent<HealthController>() : nullptr) {
        HC_old = oldForm ? oldForm->GetComponent<HealthController>() : nullptr;
        HC = health;
        // Current and maximum health travel together, so the bar keeps its meaning: 40 of 100
        // arrives as 40 of 100 and fills 0.4, whatever the new form held before.
        if (HealthController* was = HC_old.get()) {
            health->CurrentHealth = was->CurrentHealth;
            health->MaxHealth = was->MaxHealth;
        }
        HandOverStamina(oldForm, newForm);
        // Skipped when the same form is chosen again, which would otherwise lift it 5 units each
        // time.
        if (oldForm && oldForm != newForm) {
            const tf::Transform* from = oldForm->transform();
            newForm->transform()->SetPositionAndRotation(from->position() + tf::Vector3(0, 5, 0),
                                                         from->rotation());
        }
        // A form met before has had its first frame: its bar is not refilled by itself.
        if (imgHealthBar && health->MaxHealth > 0)
            imgHealthBar->fillAmount = health->CurrentHealth / health->MaxHealth;
    }
    // Must be set before ToggleCanvasHUD, which uses C_Player to find the form whose crosshair it
    // switches.
    C_Player = NewPlayer;
    if (Map && newForm) Map->SetTarget(newForm->transform());
    if (AiManager) AiManager->player = next.player;
    ReadyPlayer(0);
    if (!ending) ToggleCanvasHUD(true);
}

// Prepares the world and the timer, then either shows the instruction or starts play. It is
// reached directly from Start, at the end of the cut scene, or by name.
void GameManager::StartLevel() {
    if (MainCamera) MainCamera->SetActive(true);
    if (!TestingData) {
        if (NPC_Cars) NPC_Cars->SetActive(true);
        if (NPC_Humans) NPC_Humans->SetActive(true);
    }
    Levels* l = CurrentLevel();
    // The parent object is switched rather than the text, so whatever surrounds the timer appears
    // and disappears with it.
    tf::GameObject* timeParent = ui::ParentObject(txtTime);
    if (l && l->UseTime) {
        myTimer = l->TimeToComplete;
        if (timeParent) timeParent->SetActive(true);
    } else if (timeParent) {
        timeParent->SetActive(false);
    }
    if (GameMode == LevelType::Transport) {
        // Transport is played in one form and is not scored, so both the form buttons and the
        // points display are hidden.
        if (TransformButtons) TransformButtons->SetActive(false);
        if (tf::GameObject* p = ui::ParentObject(txtPoints)) p->SetActive(false);
    } else if (TransformButtons) {
        TransformButtons->SetActive(true);
    }
    // With an instruction to show, the method returns before gameStart is raised, so this call
    // does not start the clock or mark the level as started.
    if (l && l->hasIns && !l->instruction.empty()) {
        if (UIManager::ins) UIManager::ins->EventInstruction.Invoke();
        StartCoroutine(Wait_String(l->instruction));
        return;
    }
    // The hub's scene-bound list goes first, then the static event, which reaches onGameStart and
    // releases the clock.
    if (UIManager::ins) UIManager::ins->EventGameStart.Invoke();
    UIManager::gameStart.Raise();
}

// The text is taken by value so that the coroutine owns its copy while it is suspended.
tf::Routine GameManager::Wait_String(std::string s) {
    co_await ui::TypeTerm(txtIns, s, 0.025f, &Message);
}

// --- every frame ---------------------------------------------------------------------------------

void GameManager::Update() {
    // timeStop holds the clock before the start and during a pause; the two outcome flags keep a
    // finished level from timing out.
    if (!txtTime || timeStop || levelFailInProgress || levelUpInProgress) return;
    if (myTimer > 0) {
        // The subtraction that crosses zero happens here, with FormatCountdown showing 00:00 for
        // the negative rest. The next Update then takes the other branch and fails the level.
        ConvertTimer();
    } else if (myTimer < 0 && !isComplete) {
        ui::SetText(txtTime, "00:00");
        tf::Log::Info("Time's Up");
        // Latched so that running out of time fails the level once.
        isComplete = true;
        LevelFail(2);
    }
}

void GameManager::ConvertTimer() {
    if (timeStop) return;
    myTimer -= tf::Time::deltaTime();
    ui::SetText(txtTime, FormatCountdown(myTimer));
}

// Switches everything shown during play together: HUD canvas, controls, star row, the current
// form's crosshair and the hub's main panel. The star row is reached through the first star's
// parent, so individual stars keep their own state.
void GameManager::ToggleCanvasHUD(bool toggle) {
    ui::SetCanvasEnabled(CanvasHUD, toggle);
    if (MainControls) MainControls->SetActive(toggle);
    if (!Stars.empty())
        if (tf::GameObject* p = ui::ParentObject(Stars.front())) p->SetActive(toggle);
    if (C_Player >= 0 && size_t(C_Player) < Players.size())
        if (tf::GameObject* form = Players[size_t(C_Player)].player.get())
            if (auto* aim = form->GetComponent<AimAssist>(); aim && aim->aimCrosshair)
                aim->aimCrosshair->SetEnabled(toggle);
    if (UIManager::ins && UIManager::ins->MainPnl) UIManager::ins->MainPnl->SetActive(toggle);
}

// Stops the countdown through timeStop and hides the HUD; the time scale is not changed here.
void GameManager::onPause() {
    tf::Log::Info("onPause");
    m_paused = true;
    timeStop = true;
    ToggleCanvasHUD(false);
}

void GameManager::onResume() {
    tf::Log::Info("onResume");
    m_paused = false;
    timeStop = false;
    ToggleCanvasHUD(true);
}

// m_started is what moves phase() out of BeforeStart, so an instruction or cut scene still counts
// as not started.
void GameManager::onGameStart() {
    tf::Log::Info("onGameStart");
    m_started = true;
    timeStop = false;
    ToggleCanvasHUD(true);
}

// The events are static and outlive this object. Each subscription made here is undone in
// OnDisable; otherwise a later raise would still call into a manager that has gone.
void GameManager::OnEnable() {
    UIManager::pause.Subscribe(this, &GameManager::onPause);
    UIManager::resume.Subscribe(this, &GameManager::onResume);
    UIManager::gameStart.Subscribe(this, &GameManager::onGameStart);
    UIManager::coin4x.Subscribe(this, &GameManager::onCoins4X);
    UIManager::GetnewSkin.Subscribe(this, &GameManager::onClaimSkin);
}

void GameManager::OnDisable() {
    UIManager::pause.Unsubscribe(this, &GameManager::onPause);
    UIManager::resume.Unsubscribe(this, &GameManager::onResume);
    UIManager::gameStart.Unsubscribe(this, &GameManager::onGameStart);
    UIManager::coin4x.Unsubscribe(this, &GameManager::onCoins4X);
    UIManager::GetnewSkin.Unsubscribe(this, &GameManager::onClaimSkin);
}

// --- cut scene -----------------------------------------------------------------------------------

tf::Routine GameManager::CutSceneController() {
    tf::Time::SetTimeScale(1);
    Levels* l = CurrentLevel();
    // Held as a local reference across the waits and tested again afterwards, in case the object
    // has gone by then.
    tf::Ref<tf::GameObject> cut = l ? l->cutScene : tf::Ref<tf::GameObject>();
    if (MainCamera) MainCamera->SetActive(false);
    if (cut) cut->SetActive(true);
    if (DialoguePnl) DialoguePnl->SetActive(true);
    co_await ui::TypeTerm(txtDialogue, "Level Ins " + std::to_string(levelNo + 1), 0.05f);
    co_await tf::WaitForSeconds{5};
    if (cut) cut->SetActive(false);
    if (DialoguePnl) DialoguePnl->SetActive(false);
    if (MainCamera) MainCamera->SetActive(true);
    StartLevel();
}

// --- score and outcome ---------------------------------------------------------------------------

void GameManager::AddStateValues(tf::StateValues& out) const {
    out.Add(levelScore);
    out.Add(PointsToGain);
    out.Add(PlayerPrefs::GetInt("Score", 0));
}

void GameManager::GiveReward(int points) {
    if (!FloatingScoreText) return;
    tf::GameObject* g = FloatingScoreText->gameObject();
    // Switched off and on again so that a reward arriving while the last one is still showing
    // enables the object afresh.
    if (g->activeSelf()) g->SetActive(false);
    g->SetActive(true);
    ui::SetText(FloatingScoreText, "+" + std::to_string(points));
    levelScore += points;
    SetPoints();
    // Runs the same check as an enemy's death, so reaching the target through a reward also wins a
    // Career level.
    OnEnemyDead();
}

void GameManager::OnEnemyDead() {
    SetPoints();
    // The outcome flags matter because score can keep arriving during the delay; without them each
    // further point would start another end sequence.
    if (GameMode == LevelType::Career && levelScore >= PointsToGain && !levelUpInProgress &&
        !levelFailInProgress)
        LevelUP(2.5f);
}

// Refreshes the score text and fires the score milestones. It is called repeatedly with the same
// score, so each milestone needs its own guard.
void GameManager::SetPoints() {
    if (GameMode == LevelType::Survival)
        ui::SetText(txtPoints, std::to_string(levelScore));
    else
        ui::SetText(txtPoints, std::to_string(levelScore) + " / " + std::to_string(PointsToGain));

    if (GameMode == LevelType::Survival) {
        static constexpr int kThresholds[7] = {2500, 5000, 7500, 10000, 12500, 15000, 20000};
        // Each call announces at most one threshold, in order, and counter holds how many are
        // done. With 5200 points and counter 0, the first call passes 2500 and sets 1, the next
        // passes 5000 and sets 2. A score of exactly 2500 does not count yet.
        for (int k = 1; k <= 7; ++k) {
            if (levelScore <= kThresholds[k - 1]) break;
            if (counter == k - 1) {
                counter = k;
                if (UIManager::ins) UIManager::ins->ShowLevelInfo();
                break;
            }
        }
    }

    if (Stars.empty() || levelScore <= 1500) return;
    // The vehicle limit is raised by an increment, so the flag must let it happen only once per
    // level.
    if (!ActivatePolice) {
        ActivatePolice = true;
        if (tf::TrafficManager* tm = tf::TrafficManager::live.get()) tm->maxVehicles += 3;
    }
    auto show = [&](size_t i) {
        if (i < Stars.size() && Stars[i] && !Stars[i]->gameObject()->activeSelf())
            Stars[i]->gameObject()->SetActive(true);
    };
    // Stars are only ever added here: 4000 points shows the first two, and the third needs more
    // than 6000. Scenes with fewer stars are covered by the index check.
    show(0);
    if (levelScore > 3500) show(1);
    if (levelScore > 6000) show(2);
}

void GameManager::OnDestinationReached() {
    // Arrival matters only in Transport, and only while the outcome is open, so touching the
    // destination twice cannot win twice.
    if (GameMode != LevelType::Transport || levelUpInProgress || levelFailInProgress) return;
    ToggleCanvasHUD(false);
    LevelUP(0.5f);
}

void GameManager::OnPlayerDead() {
    LevelFail(2);
}

void GameManager::Disable_attack() {
    if (!OnAttackDisabled.empty()) OnAttackDisabled.Raise();
}

// The flag is set before the coroutines start, so checks made during the delay already see the
// outcome. LevelUP(2.5) hides the HUD after 2.5 s and shows the result after 3.5 s.
void GameManager::LevelUP(float time) {
    levelUpInProgress = true;
    StartCoroutine(LevelEnd(time));
    StartCoroutine(ILevelUp(time));
}

void GameManager::LevelFail(float time) {
    levelFailInProgress = true;
    StartCoroutine(LevelEnd(time));
    StartCoroutine(ILevelFailed(time));
}

tf::Routine GameManager::LevelEnd(float time) {
    // The clock stops at once, before the wait, so time cannot run out during the delay.
    timeStop = true;
    co_await tf::WaitForSeconds{time};
    ToggleCanvasHUD(false);
}

tf::Routine GameManager::ILevelUp(float time) {
    co_await tf::WaitForSeconds{time + 1};
    CalculateStats();
    // Set before the event is raised, so listeners that ask phase() already get Ended. The score
    // is settled earlier still, so the panel opens with final numbers.
    m_resultShown = true;
    if (UIManager::ins) UIManager::ins->EventLevelUp.Invoke();
    if (NPC_Cars) NPC_Cars->SetActive(false);
    if (NPC_Humans) NPC_Humans->SetActive(false);
    if (AiManager) AiManager->gameObject()->SetActive(false);
    if (FbAnalytics::f_base) FbAnalytics::f_base->LogLevelSuccess(LevelName(), levelScore);
}

tf::Routine GameManager::ILevelFailed(float time) {
    // On a failure the HUD goes before the wait and not after it; LevelFail(2) then brings the
    // result 3.5 s later.
    ToggleCanvasHUD(false);
    co_await tf::WaitForSeconds{time + 1.5f};
    CalculateStats();
    m_resultShown = true;
    if (UIManager::ins) UIManager::ins->EventGameOver.Invoke();
    if (NPC_Cars) NPC_Cars->SetActive(false);
    if (NPC_Humans) NPC_Humans->SetActive(false);
    if (FbAnalytics::f_base) FbAnalytics::f_base->LogLevelFail(LevelName(), levelScore);
}

// Adds a random bonus to levelScore before banking it, so the saved total, both result texts and
// the logged score all include it. It must run once per level end, since each call adds another
// bonus and banks again.
void GameManager::CalculateStats() {
    levelScore += tf::Random::Range(100, 250);
    PlayerPrefs::SetInt("Score", saved::AddCoins(saved::Int("Score", 0, 0, INT_MAX), levelScore));
    ui::SetText(txtSuccessTotalCash, std::to_string(levelScore));
    ui::SetText(txtFailCash, std::to_string(levelScore));
    PlayerPrefs::Sync();  // a level end is a sync point of the store
}

void GameManager::onCoins4X() {
    // A second grant would multiply the already multiplied score: 1200 becomes 4800, then 19200.
    if (m_coins4xTaken) {
        tf::Log::Warning("onCoins2X: the four-fold coins were already taken in this level");
        return;
    }
    m_coins4xTaken = true;
    tf::Log::Info("onCoins2X");
    levelScore = 4 * levelScore;
    ui::SetText(txtSuccessTotalCash, std::to_string(levelScore));
    PlayerPrefs::SetInt("Score", saved::AddCoins(saved::Int("Score", 0, 0, INT_MAX), levelScore));
}

void GameManager::onClaimSkin() {
    tf::Log::Info("claim skin");
    const int skin = UIManager::ins ? UIManager::ins->SkinTobuy : 0;
    // Ownership is stored under a key built from the number, such as "Player (3)" for 3, and
    // before the event, so listeners can already read it.
    PlayerPrefs::SetInt("Player (" + std::to_string(skin) + ")", 1);
    if (UIManager::ins) UIManager::ins->EventSkinClaimed.Invoke();
}

// The mode's own key keeps the furthest level reached, while CurrentLevel takes the next one to
// play. With 7 stored and 4 next, the key stays 7 and CurrentLevel becomes 4. A negative lastLevel
// means no cap.
void GameManager::SaveProgressForNextLevel(LevelType mode, int nextLevel, int lastLevel) {
    if (lastLevel >= 0) nextLevel = std::min(nextLevel, lastLevel);
    const std::string key = LevelTypeName(mode);
    PlayerPrefs::SetInt(key, std::max(PlayerPrefs::GetInt(key, 0), nextLevel));
    PlayerPrefs::SetInt("CurrentLevel", nextLevel);
}

// Works without a live manager too, falling back on ModeNo and leaving the level uncapped.
void GameManager::GoToNextLevel() {
    const GameManager* gm = ins.get();
    const LevelType mode =
        gm ? gm->GameMode : LevelType(std::clamp(ModeNo, 0, kLevelTypeCount - 1));
    const int last = gm ? gm->LastLevelOf(mode) : -1;
    // The last level repeats: with a last index of 9, level 9 is followed by 9 again.
    levelNo = last >= 0 ? std::min(levelNo + 1, last) : levelNo + 1;
    SaveProgressForNextLevel(mode, levelNo, last);
    tf::SceneManager::LoadScene("Loading");
}

// A skip stores progress like a win but bypasses CalculateStats, so it banks no score.
void GameManager::onLevelSkip() {
    tf::Log::Info("onLevelSkip");
    GoToNextLevel();
}

}  // namespace game
