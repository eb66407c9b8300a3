// A gameplay scene built in code over the real runtime: scene manager with in-memory content,
// an in-memory preference store, the hub with its HUD texts, and a level controller with a small
// catalogue. Tests step it with a fixed time step and assert on state, keys and log lines.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/World.h"
#include "engine/loc/Localization.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace game::test {

// Builds a playable level in code, so that a test needs no scene files. The constructor puts
// in-memory preferences, one language table and empty scenes behind the static engine services.
// StartLevel then stores the chosen mode and level as preferences, loads the empty MainScene,
// builds the hub and the level controller, and steps one frame. That order matters: the controller
// takes HUD elements from the hub, and MakeLevel reads the stored level number to decide which
// catalogue entry gets the spec. Hub and controller are built on inactive objects and switched on
// once their references are set.
class GameFixture : public ::testing::Test {
protected:
    tf::World world;
    tf::LogCapture log;
    UIManager* hub = nullptr;
    GameManager* gm = nullptr;
    tf::Ref<tf::GameObject> robot, vehicle, animal, levelContent, cutScene;

    GameFixture() {
        RegisterGameTypes();
        tf::PlayerPrefs::Use(tf::PreferenceStore::InMemory());
        tf::Localization& loc = tf::Localization::Instance();
        // The localization object is a process-wide singleton, so tables left by an earlier test
        // go first.
        loc.Clear();
        // The text of "Level Ins 1" is exactly 40 characters long, spaces included; keep that
        // length when editing it, as a test may count characters.
        loc.LoadTable("en",
                      R"({"name": "English", "terms": {
                          "Level Ins 1": "Forty characters of briefing, exactly!!!",
                          "Ins Career 1": "Destroy the robots"}})",
                      "test");
        loc.SetLanguage("en");
        // The scenes are listed but hold no objects, so after a load the scene contains just what
        // the fixture creates.
        std::map<std::string, std::string> files{
            {"build.json", R"({"scenes": ["MainMenu", "LevelSelection", "Loading", "MainScene"]})"},
            {"scenes/MainMenu.json", R"({"objects": []})"},
            {"scenes/LevelSelection.json", R"({"objects": []})"},
            {"scenes/Loading.json", R"({"objects": []})"},
            {"scenes/MainScene.json", R"({"objects": []})"},
        };
        tf::SceneManager::Install(world, tf::MemoryContent(files));
    }

    // The store is set through a static call and would otherwise stay in place after the fixture
    // is gone.
    ~GameFixture() override { tf::PlayerPrefs::Use(nullptr); }

    // ASSERT_TRUE returns from this helper alone: after a failed load the test is marked failed,
    // but its caller goes on.
    void EnterScene(const std::string& name) {
        ASSERT_TRUE(tf::SceneManager::Current()->LoadSceneNow(name));
    }

    static tf::Text* AddText(tf::GameObject* parent, const std::string& name) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->transform()->SetParent(parent->transform());
        return g->AddComponent<tf::Text>();
    }

    // The hub with the HUD elements the level controller copies.
    UIManager* MakeHub() {
        tf::GameObject* root = tf::GameObject::Create("UIManager");
        // Inactive until line-up is complete, so the component first becomes active with its
        // references in place.
        root->SetActive(false);
        auto* ui = root->AddComponent<UIManager>();
        auto child = [&](const std::string& n) {
            tf::GameObject* g = tf::GameObject::Create(n);
            g->transform()->SetParent(root->transform());
            return g;
        };
        ui->rootMainMenu = child("MainMenuRoot");
        ui->rootGameplay = child("GameplayRoot");
        ui->rootCharacterSelection = child("CharacterRoot");
        ui->MainPnl = child("MainPnl");
        ui->btn2xCoins = child("btn2xCoins");
        ui->SurvivalPnl = child("SurvivalPnl");
        ui->SurvivalPnl->SetActive(false);
        // The time and points texts each get a box as parent, so hiding a text's parent hides that
        // box and not the whole hub.
        tf::GameObject* timeBox = child("TimeBox");
        ui->txtTime = AddText(timeBox, "txtTime");
        tf::GameObject* pointsBox = child("PointsBox");
        ui->txtPoints = AddText(pointsBox, "txtPoints");
        ui->txtIns = AddText(root, "txtIns");
        ui->txtSuccessTotalCash = AddText(root, "txtSuccessTotalCash");
        ui->txtFailCash = AddText(root, "txtFailCash");
        ui->FloatingScoreText = AddText(root, "FloatingScoreText");
        for (int i = 0; i < 3; ++i)
            ui->SurvivalInfos.push_back(AddText(ui->SurvivalPnl.get(), "tip"));
        root->SetActive(true);
        // This is the new copy, even if an earlier persistent hub survives; StartLevel corrects
        // the pointer after the first frame.
        hub = ui;
        return ui;
    }

    // Apart from the three counts, which size the catalogue, the fields describe one level; the
    // other levels keep the defaults of Levels.
    struct LevelSpec {
        LevelType mode = LevelType::Career;
        int target = 1000;
        bool useTime = false;
        float time = 120;
        std::string instruction;
        bool hasIns = false;
        bool cutScene = false;
        int careerLevels = 5;
        int transportLevels = 3;
        int survivalLevels = 1;
    };

    // A gameplay scene: three forms, a catalogue of 5 Career, 3 Transport and 1 Survival level
    // unless `spec` says otherwise.
    // `spec` describes the level under ("LevelType", "CurrentLevel").
    GameManager* MakeLevel(const LevelSpec& spec) {
        tf::GameObject* holder = tf::GameObject::Create("GameManager");
        holder->SetActive(false);
        auto* g = holder->AddComponent<GameManager>();
        // The order is fixed: the fields robot, vehicle and animal are read back from Players by
        // index 0, 1 and 2.
        for (const char* n : {"Robot", "Vehicle", "Animal"}) {
            tf::GameObject* form = tf::GameObject::Create(n);
            form->tag = "Player";
            form->SetActive(false);
            tf::GameObject* cam = tf::GameObject::Create(std::string(n) + "Cam");
            cam->SetActive(false);
            ::game::Players p;
            p.player = form;
            p.PlayerCam = cam;
            g->Players.push_back(p);
        }
        robot = g->Players[0].player;
        vehicle = g->Players[1].player;
        animal = g->Players[2].player;
        levelContent = tf::GameObject::Create("LevelContent");
        levelContent->SetActive(false);
        cutScene = tf::GameObject::Create("CutScene");
        cutScene->SetActive(false);
        tf::GameObject* start = tf::GameObject::Create("Start");
        // Position and heading differ from the defaults, so a player moved to the start can be
        // told from one left at the origin.
        start->transform()->SetPosition({10, 0, 20});
        start->transform()->SetEulerAngles({0, 90, 0});
        // The order must follow the numbers of LevelType, because int(spec.mode) indexes both this
        // array and g->levels.
        const int counts[3] = {spec.careerLevels, spec.transportLevels, spec.survivalLevels};
        for (int m = 0; m < 3; ++m) {
            g->levels[size_t(m)].levels.resize(size_t(counts[m]));
            // The levels share one start and one content object, so an active levelContent does
            // not tell which level was chosen.
            for (auto& l : g->levels[size_t(m)].levels) {
                l.playerPos = start->transform();
                l.Level = levelContent;
            }
        }
        const int level = tf::PlayerPrefs::GetInt("CurrentLevel", 0);
        const int mode = int(spec.mode);
        // With 5 Career levels, a stored level of 4 receives the spec, while 5 or -1 leaves the
        // catalogue at its defaults. The mode comes from the spec and not from the preference, so
        // a test calling MakeLevel directly must keep the two in step.
        if (level >= 0 && level < counts[mode]) {
            Levels& l = g->levels[size_t(mode)].levels[size_t(level)];
            l.TargetScore = spec.target;
            l.UseTime = spec.useTime;
            l.TimeToComplete = spec.time;
            l.hasIns = spec.hasIns;
            l.instruction = spec.instruction;
            l.hasCutScene = spec.cutScene;
            l.cutScene = cutScene;
        }
        tf::GameObject* starsBox = tf::GameObject::Create("Stars");
        for (int i = 0; i < 3; ++i) {
            tf::GameObject* s = tf::GameObject::Create("Star");
            s->transform()->SetParent(starsBox->transform());
            s->SetActive(false);
            g->Stars.push_back(s->AddComponent<tf::Image>());
        }
        tf::GameObject* dialogue = tf::GameObject::Create("DialoguePnl");
        dialogue->SetActive(false);
        g->DialoguePnl = dialogue;
        g->txtDialogue = AddText(dialogue, "txtDialogue");
        holder->SetActive(true);
        gm = g;
        return g;
    }

    // Plays a level from a fresh scene: the chosen mode and level, tutorial done.
    GameManager* StartLevel(const LevelSpec& spec, int levelNumber = 0) {
        // Stored before MakeLevel, which reads "CurrentLevel", and before the controller's first
        // frame.
        tf::PlayerPrefs::SetInt("LevelType", int(spec.mode));
        tf::PlayerPrefs::SetInt("CurrentLevel", levelNumber);
        tf::PlayerPrefs::SetInt("Tutorial", 1);
        EnterScene("MainScene");
        MakeHub();
        MakeLevel(spec);
        Step();  // first frame: Start
        // The hub is persistent: a level started again keeps the first one (the new copy goes).
        if (UIManager::ins) hub = UIManager::ins.get();
        return gm;
    }

    void Step(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }
    // Adding 0.5 rounds to the nearest frame: 0.3 s at 0.02 s gives 15 frames, where plain
    // truncation could give 14 after a float error.
    void Run(float seconds, float dt = 0.02f) { Step(int(seconds / dt + 0.5f), dt); }

    // A missing key and a stored 0 look the same here.
    static int Pref(const std::string& key) { return tf::PlayerPrefs::GetInt(key, 0); }
    std::string Text(const tf::Ref<tf::Text>& t) const { return t ? t->text : "<none>"; }
};

}  // namespace game::test
