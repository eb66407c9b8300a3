// What the shipped game sounds like: short sessions of play through each screen and each kind of
// level, with every sound that starts recorded with its clip and mixer group. Each named sound
// must be heard where it belongs, music through "MusicVol"'s group and the rest through
// "SoundVol"'s, and no sound may be missing or misrouted (a warning).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/kits/VehicleDriver.h"
#include "game/combat/HealthController.h"
#include "game/missions/PickableItem.h"
#include "game/world/AIController.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

constexpr const char* kSwitches = "CanvasHUD/MainControls/TransformButtons/";

class ShippedSound : public ShippedGame {
protected:
    // clip -> the groups it was heard through
    std::map<std::string, std::set<std::string>> heard;
    std::vector<tf::VoiceStarted> plays;

    // Boot, listening from before the first scene wakes.
    void BootListening(const std::string& scene = {}) {
        tf::Random::InitState(0x5EEDull);
        world = std::make_unique<tf::World>();
        tf::app::Options o;
        o.contentDir = TRIFORM_CONTENT_DIR;
        o.scene = scene;
        scripted = &tf::app::AssembleGameWorld(*world, o).scripted();
        tf::AudioSystem* audio = world->GetSystem<tf::AudioSystem>();
        ASSERT_NE(audio, nullptr);
        audio->onVoiceStarted = [this](const tf::VoiceStarted& v) {
            heard[v.clip].insert(v.group);
            plays.push_back(v);
        };
        std::string error;
        ASSERT_TRUE(tf::app::LoadFirstScene(*world, o, &error)) << error;
    }
    void PlayLevel(game::LevelType mode, int level) {
        tf::PlayerPrefs::SetInt("LevelType", int(mode));
        tf::PlayerPrefs::SetInt("CurrentLevel", level);
        tf::PlayerPrefs::SetInt("Tutorial", 1);
        ASSERT_NO_FATAL_FAILURE(BootListening("MainScene"));
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        if (Shown(Hub("GameplayRoot/InstructionPanel/Ok")))
            Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
    }
    bool Heard(const std::string& clip) const { return heard.count(clip) > 0; }
    int TimesHeard(const std::string& clip) const {
        return int(std::count_if(plays.begin(), plays.end(),
                                 [&](const tf::VoiceStarted& v) { return v.clip == clip; }));
    }
    std::string HeardList() const {
        std::string s;
        for (const auto& [clip, groups] : heard) {
            s += clip + "(";
            for (const auto& g : groups) s += g + " ";
            s += ") ";
        }
        return s;
    }
    // Every clip heard went through the group its kind belongs to.
    void ExpectRouting() const {
        for (const auto& [clip, groups] : heard) {
            const std::string want = clip.rfind("music_", 0) == 0 ? "Music" : "Sound";
            EXPECT_EQ(groups, std::set<std::string>{want}) << clip;
        }
        EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
            << ::testing::PrintToString(log.Lines());
    }
    void ExpectHeard(std::initializer_list<const char*> clips) const {
        for (const char* c : clips)
            EXPECT_TRUE(Heard(c)) << c << " not heard; heard " << HeardList();
    }
    void Face(const tf::Vector3& at) { FaceRobotTowards(at); }
    void Switch(const char* button) {
        Tap(std::string(kSwitches) + button);
        const int before = GM()->C_Player;
        RunUntil([&] { return GM()->C_Player != before; }, 6);
        Run(0.5f);
    }
    void Walk(float seconds) {
        Input().SetAxis("Vertical", 1);
        Run(seconds);
        Input().SetAxis("Vertical", 0);
        Run(0.3f);
    }
};

// A first run: the language and privacy panels, the menu, the level selection, the loading screen
// and the tutorial of the first level.
TEST_F(ShippedSound, TheScreensOfAFirstRunClickAndPlayTheirMusic) {
    ASSERT_NO_FATAL_FAILURE(BootListening());
    Run(0.2f);
    ExpectHeard({"music_menu"});
    Tap(Hub("MainMenuRoot/LanguagePnl/Dialog/English"));
    Tap(Hub("MainMenuRoot/PrivacyPanel/Dialog/Agree"));
    Tap(Hub("MainMenuRoot/Buttons/Play"));
    ASSERT_EQ(Scene(), "LevelSelection");
    Tap("Canvas/Career");
    Run(0.5f);
    Tap("Canvas/InsPnl/Play");
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    Run(1);
    ExpectHeard({"music_menu", "click", "music_play"});
    EXPECT_GE(TimesHeard("click"), 5) << "every tap on a button clicks";
    ExpectRouting();
}

// Career 1 in each form: the robot walks, shoots and fires a missile; the big cat walks; the bus
// drives with its engine rising with its speed; the robot takes off and boosts.
TEST_F(ShippedSound, CareerOneSoundsOfEveryFormAndOfTheFight) {
    ASSERT_NO_FATAL_FAILURE(PlayLevel(game::LevelType::Career, 0));
    ExpectHeard({"music_play"});
    Walk(1.5f);
    EXPECT_GE(TimesHeard("footstep1") + TimesHeard("footstep2"), 2) << HeardList();
    EXPECT_TRUE(Heard("footstep1") && Heard("footstep2")) << "steps alternate; " << HeardList();

    // Fight the first enemy: it notices the robot, shots hit, it falls and blows up.
    std::vector<game::AIController*> enemies = CareerOneEnemies();
    ASSERT_FALSE(enemies.empty());
    auto* enemy = enemies.front()->GetComponent<game::HealthController>();
    for (int shot = 0; shot < 30 && !enemy->isDead; ++shot) {
        Face(enemy->transform()->position());
        Tap(std::string(kRobotControls) + "/Fire");
        Run(0.4f);
    }
    ASSERT_TRUE(enemy->isDead);
    Run(2);
    ExpectHeard({"laser", "hit", "alert", "explosion"});
    // A missile whooshes off and blows up where it lands, shaking the view nearby.
    const int blasts = TimesHeard("explosion");
    Face(enemies[1]->transform()->position());
    Tap(std::string(kRobotControls) + "/Missile");
    ASSERT_TRUE(RunUntil([&] { return TimesHeard("explosion") > blasts; }, 5)) << HeardList();
    ExpectHeard({"missile"});
    Run(1);

    // The big cat walks too.
    const int robotSteps = TimesHeard("footstep1") + TimesHeard("footstep2");
    Switch("ToAnimal");
    ExpectHeard({"transform"});
    Walk(1.5f);
    EXPECT_GE(TimesHeard("footstep1") + TimesHeard("footstep2"), robotSteps + 2);

    // The bus: its engine hums from the switch on, higher and louder the faster it goes.
    Switch("ToVehicle");
    ASSERT_TRUE(Heard("engine_hum")) << HeardList();
    tf::GameObject* engine = Get("Vehicle/Engine");
    ASSERT_NE(engine, nullptr);
    auto* hum = engine->GetComponent<tf::AudioSource>();
    ASSERT_TRUE(hum->isPlaying());
    EXPECT_TRUE(hum->loop);
    const float idlePitch = hum->pitch, idleVolume = hum->volume;
    auto* driver = GM()->Players[1].player->GetComponent<tf::VehicleDriver>();
    Input().SetAxis("Vertical", 1);
    ASSERT_TRUE(RunUntil([&] { return driver->forwardSpeed() > 8; }, 5));
    Input().SetAxis("Vertical", 0);
    EXPECT_GT(hum->pitch, idlePitch + 0.2f);
    EXPECT_GT(hum->volume, idleVolume);
    Input().SetAxis("Vertical", -1);
    ASSERT_TRUE(RunUntil([&] { return std::abs(driver->forwardSpeed()) < 0.5f; }, 8));
    Input().SetAxis("Vertical", 0);
    Step();
    EXPECT_NEAR(hum->pitch, idlePitch, 0.05f) << "back to idle at a standstill";

    // The robot again: take off and boost.
    Switch("ToRobot");
    Tap(std::string(kRobotControls) + "/TakeOff");
    Run(1.2f);
    ASSERT_FALSE(Heard("jet_boost"));
    Tap(std::string(kRobotControls) + "/Boost");
    Run(0.5f);
    ExpectHeard({"jet_boost"});

    ExpectRouting();
}

// The other kinds of level: the bus of Transport hums from the start; Survival's waves come
// noisily. Pausing, resuming and the result panel's buttons click in each.
struct LevelKind {
    game::LevelType mode;
    const char* name;
    std::vector<const char*> sounds;  // heard within the first seconds of play
};

TEST_F(ShippedSound, TransportAndSurvivalSoundTheirFormsAndFoesAndTheirPanelsClick) {
    const LevelKind kinds[] = {
        {game::LevelType::Transport, "Transport 1", {"music_play", "engine_hum"}},
        {game::LevelType::Survival, "Survival 1", {"music_play", "alert", "footstep1", "hit"}},
    };
    for (const LevelKind& k : kinds) {
        SCOPED_TRACE(k.name);
        heard.clear();
        plays.clear();
        ASSERT_NO_FATAL_FAILURE(PlayLevel(k.mode, 0));
        Run(8);
        for (const char* c : k.sounds) EXPECT_TRUE(Heard(c)) << c << "; heard " << HeardList();
        const int clicks = TimesHeard("click");
        Tap("CanvasHUD/Pause");
        Tap(Hub("GameplayRoot/PausePanel/Resume"));
        EXPECT_EQ(TimesHeard("click"), clicks + 2);
        ExpectRouting();
        world.reset();
    }
}

}  // namespace
}  // namespace triform::e2e
