// The shipped hero forms under the controllers and behaviours the gameplay scene gives them:
// each one turns with the "Horizontal" axis from its start pose, and plays walk, run, jump and
// hurt when driven through the touch-control layer; every parameter its animator controller
// tests is one that its behaviours set.
#include <cmath>
#include <set>

#include "engine/anim/AnimatorController.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/kits/VehicleDriver.h"
#include "game/combat/HealthController.h"
#include "game/combat/MyAttackScript.h"
#include "game/player/FlyControllerC.h"
#include "game/player/GenericPlayerController.h"
#include "game/player/PlayerMecanimAnimationC.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

struct FormCase {
    int form;
    const char* name;
    const char* controls;  // the form's own group of on-screen buttons
};

const FormCase kForms[] = {{0, "robot", "CanvasHUD/MainControls/RobotControls"},
                           {1, "vehicle", "CanvasHUD/MainControls/VehicleControls"},
                           {2, "animal", "CanvasHUD/MainControls/AnimalControls"}};
// The forms that walk, run and jump on their buttons (the bus drives: ShippedDrivingTest).
const FormCase kWalkers[] = {kForms[0], kForms[2]};

float Yaw(const tf::Transform* t) {
    const tf::Vector3 f = t->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
float AngleBetween(float a, float b) {
    return std::fabs(std::remainder(a - b, 360.0f));
}

class ShippedForms : public ShippedGame, public ::testing::WithParamInterface<FormCase> {
protected:
    // Career level 3: an instruction panel, then play; its start faces away from +Z.
    tf::GameObject* StartWithForm(int form) {
        OpenLevel(game::LevelType::Career, 2);
        game::GameManager* gm = GM();
        EXPECT_NE(gm, nullptr);
        if (!gm) return nullptr;
        gm->C_Player = form;  // chosen before the level controller's first frame sets it up
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);  // settle on the ground
        return gm->Players[size_t(form)].player.get();
    }
};

TEST_P(ShippedForms, TurnsWithTheHorizontalAxisFromItsStartPose) {
    const FormCase& c = GetParam();
    tf::GameObject* hero = StartWithForm(c.form);
    ASSERT_NE(hero, nullptr);
    game::Levels* level = GM()->CurrentLevel();
    ASSERT_TRUE(level && level->playerPos);
    const float startYaw = Yaw(level->playerPos.get());
    ASSERT_GT(AngleBetween(startYaw, 0), 90) << "the shipped start must not face +Z";
    EXPECT_LT(AngleBetween(Yaw(hero->transform()), startYaw), 1.0f) << "the start pose is kept";
    tf::GameObject* cam = GM()->MainCamera.get();
    ASSERT_TRUE(cam && cam->activeInHierarchy());
    EXPECT_LT(AngleBetween(Yaw(cam->transform()), startYaw), 1.0f) << "the camera is behind it";

    const tf::Vector3 from = hero->transform()->position();
    Input().SetAxis("Vertical", 1);
    Input().SetAxis("Horizontal", 1);
    Run(1.5f);
    Input().SetAxis("Horizontal", 0);
    Run(0.5f);
    Input().SetAxis("Vertical", 0);
    EXPECT_GT(AngleBetween(Yaw(hero->transform()), startYaw), 25.0f) << c.name << " did not turn";
    // It went somewhere other than straight ahead of its start.
    const tf::Vector3 went = hero->transform()->position() - from;
    const tf::Vector3 ahead = level->playerPos->forward();
    ASSERT_GT(glm::length(went), 2.0f);
    const float sideways = std::fabs(went.x * ahead.z - went.z * ahead.x);
    EXPECT_GT(sideways, 1.0f) << c.name << " walked only straight ahead";
    EXPECT_EQ(ParameterWarnings(), 0) << ::testing::PrintToString(log.Lines());
}

class ShippedWalkers : public ShippedForms {};

TEST_P(ShippedWalkers, PlaysWalkRunJumpAndHurtThroughTheTouchControls) {
    const FormCase& c = GetParam();
    tf::GameObject* hero = StartWithForm(c.form);
    ASSERT_NE(hero, nullptr);
    StateTrail trail{hero->GetComponent<tf::Animator>()};
    ASSERT_NE(trail.animator, nullptr);
    auto play = [&](float seconds) {
        for (int i = 0; i < int(seconds / kStep); ++i) {
            Step();
            trail.Sample();
        }
    };
    const std::string controls = c.controls;
    ASSERT_TRUE(Shown(controls + "/Run")) << "the form's own buttons are up in play";

    Input().SetAxis("Vertical", 1);
    play(1);
    EXPECT_TRUE(trail.Saw("Walk")) << c.name;
    Tap(controls + "/Run");  // key R
    play(1.5f);
    EXPECT_TRUE(trail.Saw("Run")) << c.name;
    Input().SetAxis("Vertical", 0);
    play(1);
    Tap(controls + "/Jump");
    play(1);
    EXPECT_TRUE(trail.Saw("Jump")) << c.name;

    const tf::Vector3 before = hero->transform()->position();
    auto* health = hero->GetComponent<game::HealthController>();
    ASSERT_NE(health, nullptr);
    health->ApplyDamage(5);
    play(0.5f);
    EXPECT_TRUE(trail.Saw("Hurt")) << c.name;
    play(1.5f);
    EXPECT_EQ(trail.animator->currentStateName(), "Idle") << "one hit, one hurt";
    EXPECT_FALSE(health->isDead);
    EXPECT_LT(glm::length(hero->transform()->position() - before), 0.5f);
    EXPECT_EQ(ParameterWarnings(), 0) << ::testing::PrintToString(log.Lines());
}

INSTANTIATE_TEST_SUITE_P(Forms, ShippedForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Forms, ShippedWalkers, ::testing::ValuesIn(kWalkers),
                         [](const auto& info) { return std::string(info.param.name); });

// What each behaviour that can sit on a form writes into its animator. A behaviour that comes
// with a later feature (the flight controller, attacks) joins this table with its parameters.
std::set<std::string> ParametersSetOn(tf::GameObject* form) {
    std::set<std::string> set;
    if (form->GetComponent<game::GenericPlayerController>())
        set.insert({"Horizontal", "Vertical", "isRunning", "jump", "hurt"});
    if (auto* m = form->GetComponent<game::PlayerMecanimAnimationC>())
        set.insert({m->moveHorizontalState, m->moveVerticalState, m->hurtState, "isRunning",
                    "weaponType"});
    if (auto* b = form->GetComponent<tf::BasicBehaviour>())
        set.insert({b->speedFloat, b->jumpTrigger});
    if (form->GetComponent<game::FlyControllerC>())
        set.insert({"Fly", "Vertical", "Horizontal", "Hit", "Die"});
    if (auto* h = form->GetComponent<game::HealthController>())
        set.insert({h->HurtTrigger, h->DeathTrigger});
    if (auto* d = form->GetComponent<tf::VehicleDriver>())
        set.insert({d->speedParameter, d->steerParameter, d->fastParameter});
    if (auto* a = form->GetComponent<game::MyAttackScript>(); a && !a->isVehicle)
        set.insert({"Missile", "Power", "Power2"});
    return set;
}

TEST_F(ShippedGame, EveryParameterAFormsControllerTestsIsSetByItsBehaviours) {
    OpenLevel(game::LevelType::Career, 0);
    game::GameManager* gm = GM();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->Players.size(), 3u);
    for (const game::Players& p : gm->Players) {
        tf::GameObject* form = p.player.get();
        ASSERT_NE(form, nullptr);
        auto* anim = form->GetComponent<tf::Animator>();
        ASSERT_NE(anim, nullptr) << form->name;
        const tf::AnimatorController* ctrl = anim->runtimeController();
        ASSERT_NE(ctrl, nullptr) << form->name;
        const std::set<std::string> set = ParametersSetOn(form);
        std::vector<const tf::AnimatorTransition*> all;
        for (const auto& t : ctrl->anyState) all.push_back(&t);
        for (const auto& s : ctrl->states)
            for (const auto& t : s.transitions) all.push_back(&t);
        for (const tf::AnimatorTransition* t : all)
            for (const tf::TransitionCondition& cond : t->conditions) {
                ASSERT_GE(cond.parameter, 0);
                const std::string& name = ctrl->parameters[size_t(cond.parameter)].name;
                EXPECT_TRUE(set.count(name)) << form->name << ": a transition tests '" << name
                                             << "', which none of its behaviours sets";
            }
    }
}

}  // namespace
}  // namespace triform::e2e
