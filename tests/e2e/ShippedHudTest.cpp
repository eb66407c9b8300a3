// The shipped HUD, panels and screens through the real scene flow: what the on-screen buttons
// press, what a level start shows and hides (also after another level, a restart or a cut
// scene), the tutorial's pause step, the texts in every language, the music and the layout.
#include <algorithm>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/OnScreenControls.h"
#include "engine/loc/Localization.h"
#include "engine/loc/LocalizedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsSequence.h"
#include "game/frontend/Tutorial.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

std::vector<tf::GameObject*> AllObjects(tf::World& world) {
    std::vector<tf::GameObject*> out;
    std::vector<tf::Transform*> todo;
    for (tf::GameObject* r : world.RootObjects()) todo.push_back(r->transform());
    while (!todo.empty()) {
        tf::Transform* t = todo.back();
        todo.pop_back();
        out.push_back(t->gameObject());
        for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
    }
    return out;
}

std::string PathOf(const tf::GameObject* g) {
    std::string p = g->name;
    for (const tf::Transform* t = g->transform()->parent(); t; t = t->parent())
        p = t->gameObject()->name + "/" + p;
    return p;
}

tf::Rect RectOf(const tf::GameObject* g) {
    const auto* rt = g ? g->GetComponent<tf::RectTransform>() : nullptr;
    return rt ? rt->screenRect() : tf::Rect{};
}
bool Overlap(const tf::Rect& a, const tf::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// The panels of the hub that a level shows by its events.
const char* const kPanels[] = {"PausePanel", "SuccessPanel", "FailPanel", "SurvivalPnl",
                               "InstructionPanel"};

class ShippedHud : public ShippedGame {
protected:
    std::vector<std::string> PanelsUp() const {
        std::vector<std::string> up;
        for (const char* p : kPanels)
            if (Shown(Hub(std::string("GameplayRoot/") + p))) up.push_back(p);
        return up;
    }
    // The cut scene of a level types its briefing, holds it, then starts the level.
    bool RunThroughCutScene() {
        return RunUntil([] { return GM() && !GM()->timeStop; }, 20);
    }
    void WinLevel() {
        GM()->GiveReward(GM()->PointsToGain);
        ASSERT_TRUE(RunUntil([&] { return Shown(Hub("GameplayRoot/SuccessPanel")); }, 6));
    }
    // Takes the four-fold coins on the success panel: the button asks the ad mediation for a
    // video (here from a stand-in network that always has one), whose completion and close the
    // mediation reports to the hub.
    void TakeFourFoldCoins() {
        if (!game::AdsSequence::instance)
            tf::GameObject::Create("AdsSequence")->AddComponent<game::AdsSequence>();
        game::AdsSequence* ads = game::AdsSequence::instance.get();
        ads->configured = true;
        ads->rewardedShow = [](int slot) { return slot == 3; };
        Tap(Hub("GameplayRoot/SuccessPanel/Coins4x"));
        ads->onRewardedVideoAdCompleted();
        ads->onRewardedVideoAdClosed();
        Step();
        EXPECT_FALSE(Shown(Hub("GameplayRoot/SuccessPanel/Coins4x"))) << "taken once per result";
    }
};

// What the game reads from the touch-control layer: axes, buttons and emulated keys.
const std::set<std::string> kAxes = {"Horizontal", "Vertical", "Jump"};
const std::set<std::string> kButtons = {"Jump", "Sprint", "Handbrake"};
const std::set<int> kKeys = {114, 107, 104, 112, 111, 117, 105};  // R K H P O U I

TEST_F(ShippedHud, EveryOnScreenButtonPressesWhatTheGameReads) {
    OpenLevel(game::LevelType::Career, 0);
    Step();
    int buttons = 0, jumps = 0;
    for (tf::GameObject* g : AllObjects(*world)) {
        auto* b = g->GetComponent<tf::VirtualButton>();
        if (!b) continue;
        ++buttons;
        SCOPED_TRACE(PathOf(g));
        EXPECT_TRUE(!b->buttonName.empty() || b->keyCode > 0 || !b->axisName.empty())
            << "presses nothing";
        if (!b->buttonName.empty()) {
            EXPECT_TRUE(kButtons.count(b->buttonName)) << b->buttonName;
        }
        if (!b->axisName.empty()) {
            EXPECT_TRUE(kAxes.count(b->axisName)) << b->axisName;
        }
        if (b->keyCode > 0) {
            EXPECT_TRUE(kKeys.count(b->keyCode)) << b->keyCode;
        }
        if (b->buttonName == "Jump" || b->axisName == "Jump") {
            ++jumps;
            // the motor jumps on the button, the animators on the axis
            EXPECT_EQ(b->buttonName, "Jump");
            EXPECT_EQ(b->axisName, "Jump");
            EXPECT_NE(b->axisValue, 0);
        }
    }
    EXPECT_GE(buttons, 9);  // jump (pedals), fire and run (brake) of each form
    EXPECT_EQ(jumps, 2) << "the robot and the big cat jump; the bus does not";
    // The bus's pedals: throttle and brake on the forward axis, and its handbrake.
    const std::string bus = "CanvasHUD/MainControls/VehicleControls/";
    EXPECT_EQ(Find(bus + "Jump"), nullptr);
    EXPECT_EQ(Find(bus + "Run"), nullptr);
    struct Pedal {
        const char* name;
        const char* axis;
        float value;
        const char* button;
    };
    for (const Pedal p : {Pedal{"Gas", "Vertical", 1, ""}, Pedal{"Brake", "Vertical", -1, ""},
                          Pedal{"Handbrake", "", 1, "Handbrake"}}) {
        tf::GameObject* g = Get(bus + p.name);
        ASSERT_NE(g, nullptr);
        auto* b = g->GetComponent<tf::VirtualButton>();
        ASSERT_NE(b, nullptr) << p.name;
        EXPECT_EQ(b->axisName, p.axis) << p.name;
        if (*p.axis) {
            EXPECT_EQ(b->axisValue, p.value) << p.name;
        }
        EXPECT_EQ(b->buttonName, p.button) << p.name;
    }
}

TEST_F(ShippedHud, ControlsAndHudAppearOnlyWhenTheLevelStarts) {
    OpenLevel(game::LevelType::Career, 0);  // opens with an instruction panel
    Run(1);
    ASSERT_TRUE(Shown(Hub("GameplayRoot/InstructionPanel")));
    EXPECT_FALSE(Shown("CanvasHUD/MainControls/RobotControls/Jump"));
    EXPECT_FALSE(Shown("CanvasHUD/MainControls/Joystick"));
    EXPECT_FALSE(Shown("CanvasHUD/MainControls/TransformButtons/ToVehicle"));
    EXPECT_FALSE(Shown(Hub("GameplayRoot/MainPnl")));
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    EXPECT_TRUE(Shown("CanvasHUD/MainControls/TransformButtons/ToVehicle"));
    EXPECT_TRUE(Shown("CanvasHUD/MainControls/RobotControls/Jump"));
    EXPECT_TRUE(Shown("CanvasHUD/MainControls/Joystick"));
    EXPECT_FALSE(Shown("CanvasHUD/MainControls/AnimalControls/Jump")) << "only the form's own";
    EXPECT_TRUE(Shown(Hub("GameplayRoot/MainPnl")));
    EXPECT_TRUE(Shown("CanvasHUD/Pause"));
}

// Career 1 won, the four-fold coins taken, Next into Career 2 (its cut scene, then traffic and
// content), won again, then Pause and Restart: every start is clean.
TEST_F(ShippedHud, ALevelStartsCleanAfterNextAfterACutSceneAndAfterRestart) {
    OpenLevel(game::LevelType::Career, 0);
    Run(1);
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    WinLevel();
    ASSERT_TRUE(Shown(Hub("GameplayRoot/SuccessPanel/Coins4x")));
    EXPECT_FALSE(Shown(Hub("GameplayRoot/MainPnl/FloatingScoreText")))
        << "the +N text goes with the HUD, not over the panel";
    TakeFourFoldCoins();

    Tap(Hub("GameplayRoot/SuccessPanel/Next"));
    ASSERT_EQ(Scene(), "Loading");
    // The loading screen's bar takes 9 s of game time.
    ASSERT_TRUE(RunUntil([&] { return Scene() == "MainScene" && GM(); }, 10));
    Step(2);
    ASSERT_EQ(game::GameManager::levelNo, 1);
    EXPECT_EQ(PanelsUp(), std::vector<std::string>{});
    EXPECT_FALSE(Find(Hub("GameplayRoot/MainPnl/FloatingScoreText"))->activeSelf())
        << "no \"+N\" of the level before";
    // The cut scene films with the HUD and the controls hidden.
    ASSERT_TRUE(Shown("CutSceneCareer2"));
    EXPECT_TRUE(Shown("CanvasDialogue/DialoguePnl"));
    EXPECT_FALSE(Shown(Hub("GameplayRoot/MainPnl")));
    EXPECT_FALSE(Shown("CanvasHUD/MainControls/Joystick"));
    EXPECT_FALSE(Shown("CanvasHUD/MainControls/TransformButtons"));
    EXPECT_FALSE(Shown("CanvasHUD/Pause"));
    EXPECT_FALSE(Shown("LevelContent/Career2"));
    EXPECT_FALSE(Shown("Traffic"));

    ASSERT_TRUE(RunThroughCutScene());
    EXPECT_FALSE(Shown("CutSceneCareer2"));
    EXPECT_TRUE(Shown("LevelContent/Career2")) << "a cut-scene level gets its content";
    EXPECT_TRUE(Shown("Traffic")) << "and its traffic";
    EXPECT_TRUE(Shown(Hub("GameplayRoot/MainPnl")));
    EXPECT_TRUE(Shown("CanvasHUD/MainControls/RobotControls/Jump"));
    EXPECT_EQ(PanelsUp(), std::vector<std::string>{});

    WinLevel();
    EXPECT_TRUE(Shown(Hub("GameplayRoot/SuccessPanel/Coins4x"))) << "offered on every result";

    // Pause over the result, then restart: the level comes back without either panel.
    game::UIManager::ins->Pause();
    Step();
    ASSERT_TRUE(Shown(Hub("GameplayRoot/PausePanel")));
    Tap(Hub("GameplayRoot/PausePanel/Restart"));
    ASSERT_TRUE(RunUntil([&] { return GM() && GM()->CurrentLevel(); }, 2));
    Step(2);
    EXPECT_EQ(game::GameManager::levelNo, 1);
    EXPECT_EQ(PanelsUp(), std::vector<std::string>{});
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Error), 0) << ::testing::PrintToString(log.Lines());
}

TEST_F(ShippedHud, TheTutorialsPauseStepRevealsAndPointsAtThePauseButton) {
    OpenLevel(game::LevelType::Career, 0, /*tutorialDone=*/false);
    Run(0.5f);
    tf::GameObject* panel = Get("CanvasHUD/TutorialPanel");
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    auto* tutorial = panel->GetComponent<game::Tutorial>();
    ASSERT_NE(tutorial, nullptr);
    // The step whose description is the pause hint.
    int step = -1;
    for (size_t i = 0; i < tutorial->ins.size(); ++i) {
        const tf::Text* d = tutorial->ins[i].Discription.get();
        const auto* lt = d ? d->GetComponent<tf::LocalizedText>() : nullptr;
        if (lt && lt->term == "Tutorial/Pause") step = int(i);
    }
    ASSERT_GE(step, 0);
    const game::BtnsInfo& info = tutorial->ins[size_t(step)];
    ASSERT_TRUE(info.ButtonObj && info.animatedHand);
    for (int i = 0; i < step; ++i) Tap("CanvasHUD/TutorialPanel/Next");
    tf::GameObject* control = info.ButtonObj.get();
    EXPECT_TRUE(control->activeInHierarchy()) << "the step reveals " << PathOf(control);
    EXPECT_TRUE(info.animatedHand->activeInHierarchy());
    const tf::Rect target = RectOf(control), hand = RectOf(info.animatedHand.get());
    EXPECT_LT(glm::length(target.center() - hand.center()), 220.0f)
        << "the hand points at " << PathOf(control);
    // What it reveals is the pause button: tapping it pauses the game.
    ASSERT_NE(control->GetComponent<tf::Button>(), nullptr) << PathOf(control);
    Tap(PathOf(control));
    EXPECT_TRUE(log.Has("onPause"));
    EXPECT_TRUE(Shown(Hub("GameplayRoot/PausePanel")));
}

TEST_F(ShippedHud, EveryTextShownIsALocalisedTermTranslatedInEveryLanguage) {
    // Texts meant to read the same in every language.
    const std::set<std::string> same = {"TRIFORM", "English", "Español", "Deutsch", "II", "<", ">"};
    auto check = [&](const std::string& where) {
        for (tf::GameObject* g : AllObjects(*world)) {
            auto* text = g->GetComponent<tf::Text>();
            if (!text) continue;
            SCOPED_TRACE(where + ": " + PathOf(g));
            auto* lt = g->GetComponent<tf::LocalizedText>();
            if (!lt) {
                const std::string& s = text->text;
                const bool words = std::any_of(s.begin(), s.end(), [](unsigned char ch) {
                    return std::isalpha(ch) || ch >= 0x80;
                });
                EXPECT_TRUE(!words || same.count(s)) << "untranslatable text \"" << s << "\"";
                continue;
            }
            for (const char* lang : {"en", "es", "de"}) {
                ASSERT_TRUE(tf::Localization::Instance().SetLanguage(lang));
                EXPECT_TRUE(tf::Localization::Instance().Find(lt->term).has_value())
                    << lang << " has no \"" << lt->term << "\"";
            }
        }
        tf::Localization::Instance().SetLanguage("en");
    };
    OpenLevel(game::LevelType::Career, 0);
    Step();
    check("MainScene");
    tf::SceneManager::LoadScene("LevelSelection");
    Step(2);
    ASSERT_EQ(Scene(), "LevelSelection");
    check("LevelSelection");
}

TEST_F(ShippedHud, MenusAndLevelsPlayTheirMusicAndButtonsClickThroughTheSoundGroup) {
    auto playing = [&](const std::string& clip) {
        for (tf::GameObject* g : AllObjects(*world))
            for (auto* s : g->GetComponents<tf::AudioSource>())
                if (s->isPlaying() && s->clipAsset.name() == clip) return s;
        return static_cast<tf::AudioSource*>(nullptr);
    };
    Boot();
    Step(2);
    ASSERT_EQ(Scene(), "MainMenu");
    tf::AudioSource* menu = playing("music_menu");
    ASSERT_NE(menu, nullptr) << "the menu's music loop plays";
    EXPECT_TRUE(menu->loop);
    EXPECT_EQ(menu->outputGroup, "Music");
    Tap(Hub("MainMenuRoot/LanguagePnl/Dialog/English"));
    Tap(Hub("MainMenuRoot/PrivacyPanel/Dialog/Agree"));
    Tap(Hub("MainMenuRoot/Settings"));
    tf::AudioSource* click = playing("click");
    ASSERT_NE(click, nullptr) << "a button clicks";
    EXPECT_EQ(click->outputGroup, "Sound");
    tf::SceneManager::LoadScene("LevelSelection");
    Step(2);
    ASSERT_NE(playing("music_menu"), nullptr);

    tf::PlayerPrefs::SetInt("Tutorial", 1);
    tf::SceneManager::LoadScene("MainScene");
    Step(2);
    ASSERT_EQ(Scene(), "MainScene");
    tf::AudioSource* level = playing("music_play");
    ASSERT_NE(level, nullptr) << "the level's music loop plays";
    EXPECT_TRUE(level->loop);
    EXPECT_EQ(level->outputGroup, "Music");
}

TEST_F(ShippedHud, FirstLaunchOffersTheLanguageThenTheConsentOverADimmedMenu) {
    Boot();
    Step(2);
    const std::string lang = Hub("MainMenuRoot/LanguagePnl"),
                      consent = Hub("MainMenuRoot/PrivacyPanel");
    ASSERT_TRUE(Shown(lang + "/Dialog"));
    // The language dialog hides the consent dialog under it, and a backdrop dims the menu.
    ASSERT_TRUE(Shown(consent + "/Dialog"));
    const tf::Rect l = RectOf(Get(lang + "/Dialog")), c = RectOf(Get(consent + "/Dialog"));
    EXPECT_TRUE(l.x <= c.x && l.y <= c.y && l.xMax() >= c.xMax() && l.yMax() >= c.yMax());
    const tf::Rect screen{0, 0, 1920, 1080};
    EXPECT_EQ(RectOf(Get(lang)), screen);
    // The menu under the panels takes no clicks: the backdrop is hit over its buttons.
    tf::GameObject* quit = Get(Hub("MainMenuRoot/Buttons/Exit"));
    tf::GameObject* hit = tf::EventSystem::Find()->Raycast(RectOf(quit).center());
    ASSERT_NE(hit, nullptr);
    EXPECT_FALSE(hit == quit || hit->transform()->IsChildOf(quit->transform())) << PathOf(hit);
    Tap(lang + "/Dialog/German");
    EXPECT_FALSE(Shown(lang));
    EXPECT_TRUE(Shown(consent + "/Dialog"));
    EXPECT_EQ(tf::Localization::Instance().language(), "de");
    Tap(consent + "/Dialog/Agree");
    EXPECT_FALSE(Shown(consent));

    // Settings offer the same language choice.
    Tap(Hub("MainMenuRoot/Settings"));
    ASSERT_TRUE(Shown(Hub("MainMenuRoot/SettingsPanel/Dialog")));
    EXPECT_EQ(RectOf(Get(Hub("MainMenuRoot/SettingsPanel"))), screen);
    Tap(Hub("MainMenuRoot/SettingsPanel/Dialog/Spanish"));
    EXPECT_EQ(tf::Localization::Instance().language(), "es");
    Tap(Hub("MainMenuRoot/SettingsPanel/Dialog/English"));
    EXPECT_EQ(tf::Localization::Instance().language(), "en");
}

// In play, no two touch controls of the HUD overlap, for every form's control group.
TEST_F(ShippedHud, TheTouchControlsOfEveryFormKeepApart) {
    OpenLevel(game::LevelType::Career, 0);
    Run(0.5f);
    Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
    tf::GameObject* controls = Get("CanvasHUD/MainControls");
    ASSERT_TRUE(controls && controls->activeInHierarchy());
    for (const char* form : {"RobotControls", "VehicleControls", "AnimalControls"}) {
        SCOPED_TRACE(form);
        for (tf::Transform* t : controls->transform()->children())
            if (t->gameObject()->name.find("Controls") != std::string::npos)
                t->gameObject()->SetActive(t->gameObject()->name == form);
        Step();
        std::vector<tf::GameObject*> touch;
        for (tf::GameObject* g : AllObjects(*world))
            if (g->activeInHierarchy() &&
                (g->GetComponent<tf::VirtualButton>() || g->GetComponent<tf::Button>() ||
                 g->GetComponent<tf::VirtualJoystick>()) &&
                PathOf(g).rfind("CanvasHUD/", 0) == 0)
                touch.push_back(g);
        EXPECT_GE(touch.size(), 7u);
        for (size_t i = 0; i < touch.size(); ++i)
            for (size_t j = i + 1; j < touch.size(); ++j)
                EXPECT_FALSE(Overlap(RectOf(touch[i]), RectOf(touch[j])))
                    << PathOf(touch[i]) << " and " << PathOf(touch[j]);
    }
}

TEST_F(ShippedHud, ScreensKeepTheirElementsApart) {
    // The tutorial's skip button covers neither the timer nor a form button.
    OpenLevel(game::LevelType::Career, 0, /*tutorialDone=*/false);
    Run(0.5f);
    const tf::Rect skip = RectOf(Get("CanvasHUD/TutorialPanel/Skip"));
    for (const std::string& p :
         {Hub("GameplayRoot/MainPnl/TimeBox"), Hub("GameplayRoot/MainPnl/PointsBox"),
          std::string("CanvasHUD/MainControls/TransformButtons/ToRobot"),
          std::string("CanvasHUD/MainControls/TransformButtons/ToVehicle"),
          std::string("CanvasHUD/MainControls/TransformButtons/ToAnimal"),
          std::string("CanvasHUD/Pause"), std::string("CanvasHUD/TutorialPanel/Next")})
        EXPECT_FALSE(Overlap(skip, RectOf(Get(p)))) << p;

    // Level selection: a selected tile's frame stays off its neighbours, the lock's text off
    // the number, and the main-menu button lines up with the mode panel.
    tf::SceneManager::LoadScene("LevelSelection");
    Step(2);
    ASSERT_EQ(Scene(), "LevelSelection");
    for (const char* mode : {"Career", "Transport"}) {
        const std::string content =
            std::string("Canvas/") + mode + "Panel/Scroll/Viewport/Content/";
        for (int i = 1; Find(content + "Level" + std::to_string(i + 1)); ++i) {
            const std::string a = content + "Level" + std::to_string(i),
                              b = content + "Level" + std::to_string(i + 1);
            EXPECT_FALSE(Overlap(RectOf(Get(a + "/Selected")), RectOf(Get(b)))) << a;
            EXPECT_FALSE(Overlap(RectOf(Get(b + "/Selected")), RectOf(Get(a)))) << b;
        }
        const std::string one = content + "Level1";
        EXPECT_FALSE(Overlap(RectOf(Get(one + "/Lock/LockText")), RectOf(Get(one + "/Number"))));
    }
    const tf::Rect home = RectOf(Get("Canvas/Home")), panel = RectOf(Get("Canvas/CareerPanel"));
    EXPECT_NEAR(home.x, panel.x, 1.0f) << "left-aligned with the mode panel";
    const tf::Rect play = RectOf(Get("Canvas/InsPnl"));
    EXPECT_NEAR(home.center().y, play.center().y, 1.0f) << "on the play row";
}

}  // namespace
}  // namespace triform::e2e
