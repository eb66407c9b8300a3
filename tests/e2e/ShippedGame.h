// The shipped game, headless, from a fresh data folder: the real content, the real systems and
// the real scene flow. A test either boots the menu or opens the gameplay scene with a chosen
// mode and level, then steps frames at a fixed step and drives the touch-control and UI layers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/Services.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"
#include "game/world/AIController.h"

namespace triform::e2e {

namespace fs = std::filesystem;

class ShippedGame : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    fs::path dir = fs::temp_directory_path() /
                   ("triform-shipped-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<tf::World> world;
    tf::ScriptedInput* scripted = nullptr;
    tf::LogCapture log;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        tf::DataFolder::SetPath(dir.string());
        // The shipped settings, as the game's executable reads them (service addresses).
        tf::Settings::SetCurrent(tf::Settings::Load(TRIFORM_CONTENT_DIR, dir.string()));
        ASSERT_TRUE(tf::PlayerPrefs::Open(dir.string()));
        tf::Screen::SetSize(1920, 1080);
    }
    void TearDown() override {
        world.reset();
        tf::Settings::SetCurrent(tf::Settings{});
        tf::PlayerPrefs::Close();
        fs::remove_all(dir);
    }

    // Starts the game at `scene` (empty: the first scene of the build list).
    // Each test starts from the same random state, as a run of the game with a given seed does,
    // so that a test plays the same whichever tests ran before it in the process.
    // `lockstep`: scene loads finish at a fixed frame, as in a headless run of the game.
    void Boot(const std::string& scene = {}, uint64_t seed = 0x5EEDull, bool lockstep = false) {
        tf::Random::InitState(seed);
        world = std::make_unique<tf::World>();
        world->SetLockstep(lockstep);
        tf::app::Options o;
        o.contentDir = TRIFORM_CONTENT_DIR;
        o.scene = scene;
        scripted = &tf::app::AssembleGameWorld(*world, o).scripted();
        std::string error;
        ASSERT_TRUE(tf::app::LoadFirstScene(*world, o, &error)) << error;
    }
    // Opens the gameplay scene at a level, as the loading screen would after the level selection,
    // with the tutorial done unless `tutorialDone` is false.
    void OpenLevel(game::LevelType mode, int level, bool tutorialDone = true) {
        tf::PlayerPrefs::SetInt("LevelType", int(mode));
        tf::PlayerPrefs::SetInt("CurrentLevel", level);
        tf::PlayerPrefs::SetInt("Tutorial", tutorialDone ? 1 : 0);
        Boot("MainScene");
    }

    // A returning player with every level open, past the first-launch panels and the tutorial
    // (before Boot).
    static void OpenEveryLevel() {
        tf::PlayerPrefs::SetInt("Lang", 1);
        tf::PlayerPrefs::SetInt("Policy", 2);
        tf::PlayerPrefs::SetInt("Tutorial", 1);
        tf::PlayerPrefs::SetInt("Career", 999);
        tf::PlayerPrefs::SetInt("Transport", 999);
    }

    // The robot form's touch controls in the gameplay HUD.
    static constexpr const char* kRobotControls = "CanvasHUD/MainControls/RobotControls";
    // Career 1, past its instruction panel, the robot standing at its start.
    void PlayCareerOne() {
        OpenLevel(game::LevelType::Career, 0);
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Step(kStep);
    }
    void Run(float seconds) { Step(int(seconds / kStep + 0.5f)); }
    // Steps until `done` holds; false after `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds / kStep); ++i) {
            if (done()) return true;
            world->Step(kStep);
        }
        return done();
    }
    std::string Scene() const { return tf::SceneManager::GetActiveScene().name; }
    tf::ScriptedInput& Input() { return *scripted; }

    // A tap on the UI element at `path` ("Root/Child/..."), delivered and acted on.
    void Tap(const std::string& path) {
        ASSERT_TRUE(tf::EventSystem::Find()->TapPath(path)) << "no active UI element " << path;
        Step(2);  // taps are delivered at the next input step, and a scene load they request
                  // happens at the end of that frame
    }
    tf::GameObject* Find(const std::string& path) const {
        const auto slash = path.find('/');
        for (tf::GameObject* r : world->RootObjects())
            if (r->name == path.substr(0, slash)) {
                if (slash == std::string::npos) return r;
                if (tf::Transform* t = r->transform()->Find(path.substr(slash + 1)))
                    return t->gameObject();
            }
        return nullptr;
    }
    // The object at `path` must exist.
    tf::GameObject* Get(const std::string& path) const {
        tf::GameObject* g = Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }
    // Path of an element of the persistent hub, e.g. Hub("GameplayRoot/PausePanel").
    static std::string Hub(const std::string& below) {
        const game::UIManager* ui = game::UIManager::ins.get();
        return (ui ? ui->gameObject()->name : std::string("UIManager")) + "/HubCanvas/" + below;
    }
    bool Shown(const std::string& path) const {
        const tf::GameObject* g = Find(path);
        return g && g->activeInHierarchy();
    }
    static int Pref(const std::string& key) { return tf::PlayerPrefs::GetInt(key, 0); }
    static game::GameManager* GM() { return game::GameManager::ins.get(); }
    static tf::GameObject* Robot() { return GM()->Players[0].player.get(); }
    // The ground enemies of Career 1's content, in scene order.
    std::vector<game::AIController*> CareerOneEnemies() const {
        std::vector<game::AIController*> out;
        if (tf::GameObject* level = Find("LevelContent/Career1"))
            for (auto* ai : level->GetComponentsInChildren<game::AIController>()) out.push_back(ai);
        return out;
    }
    // Lines the robot up with a point as a player does with the stick: the robot heads along
    // its camera rig, so both turn straight at it.
    static void FaceRobotTowards(const tf::Vector3& p) {
        tf::Transform* r = Robot()->transform();
        const tf::Vector3 d = p - r->position();
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        r->SetEulerAngles({0, yaw, 0});
        if (auto* rig = GM()->Players[0].PlayerCam->GetComponent<tf::OrbitCameraRig>())
            rig->x = yaw;
    }

    // Warnings of animators about parameters that do not exist or have another type.
    int ParameterWarnings() const { return log.CountContaining(": parameter '"); }
};

// Remembers every state an animator enters, sampled once per frame.
struct StateTrail {
    tf::Animator* animator = nullptr;
    std::set<std::string> seen;
    void Sample() {
        if (animator) seen.insert(animator->currentStateName());
    }
    bool Saw(const std::string& state) const { return seen.count(state) > 0; }
};

}  // namespace triform::e2e
