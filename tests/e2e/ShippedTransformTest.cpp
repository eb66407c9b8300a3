// The shipped form switch, through the HUD's form buttons in Career 1: robot -> vehicle ->
// animal -> robot. Each tap plays its transition show (the old form comes apart, the new one
// assembles, the camera shakes), then the new form is active above the old one's spot with the
// old one's health, its camera and controls up and the HUD back.
#include "engine/anim/Animation.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CameraShaker.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/combat/HealthController.h"
#include "game/player/FlyControllerC.h"
#include "game/player/PlayerTransformation.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

constexpr const char* kButtons = "CanvasHUD/MainControls/TransformButtons/";

// One switch as the test plays it: the button to tap under kButtons, the index in gm->Players it
// must lead to, the name of the transition object, and the controls expected under
// CanvasHUD/MainControls afterwards.
struct Step3 {
    const char* button;
    int to;
    const char* show;
    const char* controls;
};

// The three switches form a closed loop, and each step starts from the form the previous one left
// active, so their order matters. The damage dealt at the start has to survive all three
// hand-overs.
TEST_F(ShippedGame, TheFormButtonsSwitchRobotVehicleAnimalRobotWithTheirShows) {
    PlayCareerOne();
    game::GameManager* gm = GM();
    ASSERT_EQ(gm->C_Player, 0);
    game::PlayerTransformation* pt = game::PlayerTransformation::ins.get();
    ASSERT_NE(pt, nullptr);
    auto* robotHealth = gm->Players[0].player->GetComponent<game::HealthController>();
    // 60 damage leaves 40 of 100, so health that was carried over can be told apart from a form
    // that starts full.
    robotHealth->ApplyDamage(60);
    Run(1.0f);
    ASSERT_FLOAT_EQ(robotHealth->CurrentHealth, 40);

    const Step3 steps[] = {{"ToVehicle", 1, "RoboToVehicle", "VehicleControls"},
                           {"ToAnimal", 2, "VehicleToAnimal", "AnimalControls"},
                           {"ToRobot", 0, "AnimalToRobo", "RobotControls"}};
    for (const Step3& s : steps) {
        SCOPED_TRACE(s.show);
        const int from = gm->C_Player;
        tf::GameObject* old = gm->Players[size_t(from)].player.get();
        // Position and rotation are copied before the tap, because the old form is inactive from
        // then on and the new one is measured against where it stood.
        const tf::Vector3 oldAt = old->transform()->position();
        const tf::Quaternion oldFacing = old->transform()->rotation();
        ASSERT_TRUE(Shown(std::string(kButtons) + s.button));
        Tap(std::string(kButtons) + s.button);

        tf::GameObject* show = pt->currentTransformation();
        ASSERT_NE(show, nullptr) << "the tap started no show";
        EXPECT_EQ(show->name, s.show);
        EXPECT_FALSE(old->activeSelf());
        EXPECT_FALSE(Shown("CanvasHUD/MainControls"));
        EXPECT_FALSE(Shown(Hub("GameplayRoot")));
        tf::GameObject* from_ = show->transform()->Find("From")->gameObject();
        tf::GameObject* to = show->transform()->Find("To")->gameObject();
        tf::Transform* toBody = to->transform()->Find("Body");
        tf::Transform* fromBody = from_->transform()->Find("Body");
        ASSERT_TRUE(toBody && fromBody);
        tf::Camera* showCam = tf::Camera::main();
        ASSERT_NE(showCam, nullptr);
        EXPECT_TRUE(showCam->gameObject()->transform()->IsChildOf(show->transform()))
            << "the show's own camera looks at it";

        // Play it out, watching the parts and the shake.
        const tf::Vector3 bodyRest = fromBody->localPosition();
        bool apart = false, shook = false;
        float fromScale = 1;
        // Ends when the current form changes or the transition is over. The cap of 240 frames
        // turns a show that never hands over into a failed check below instead of an endless loop.
        for (int frame = 0; gm->C_Player == from && frame < 240; ++frame) {
            Step();
            // Leaves before sampling, so that the scale, distance and shake come only from frames
            // in which the show is still running.
            if (!pt->inTransition()) break;
            // Keeps the smallest scale seen, since the parts only have to vanish at some moment of
            // the show, not on its last frame.
            fromScale = std::min(fromScale, fromBody->localScale().x);
            if (glm::length(fromBody->localPosition() - bodyRest) > 1.5f) apart = true;
            if (tf::CameraShaker* sh = tf::CameraShaker::running())
                if (glm::length(sh->appliedPosition()) > 0.01f) shook = true;
        }
        EXPECT_EQ(gm->C_Player, s.to) << "the show never handed over";
        EXPECT_TRUE(apart) << "the old form's body never flew off";
        EXPECT_LT(fromScale, 0.05f) << "the old form's parts never vanished";
        EXPECT_TRUE(shook) << "the camera never shook";
        EXPECT_NEAR(toBody->localScale().x, 1, 1e-3f) << "the new form is whole at the end";
        EXPECT_FALSE(show->activeInHierarchy());
        EXPECT_FALSE(pt->inTransition());

        tf::GameObject* now = gm->Players[size_t(s.to)].player.get();
        EXPECT_TRUE(now->activeSelf());
        // Checked before any more frames run, as the new form then drops to the ground. An old
        // form at (2, 0, 7) puts the new one at (2, 5, 7).
        EXPECT_LT(glm::length(now->transform()->position() - (oldAt + tf::Vector3(0, 5, 0))),
                  0.01f);
        EXPECT_LT(tf::math::Angle(now->transform()->rotation(), oldFacing), 0.5f);
        auto* health = now->GetComponent<game::HealthController>();
        EXPECT_FLOAT_EQ(health->CurrentHealth, 40);
        EXPECT_FLOAT_EQ(health->MaxHealth, 100);
        EXPECT_EQ(gm->MainCamera.get(), gm->Players[size_t(s.to)].PlayerCam.get());
        EXPECT_TRUE(gm->MainCamera->activeInHierarchy());
        EXPECT_TRUE(Shown(std::string("CanvasHUD/MainControls/") + s.controls));
        EXPECT_TRUE(gm->CanvasHUD->enabled());
        EXPECT_TRUE(Shown(Hub("GameplayRoot")));
        for (const char* b : {"ToRobot", "ToVehicle", "ToAnimal"}) {
            // Only the button of the form now active is disabled: after ToVehicle, ToRobot and
            // ToAnimal can be pressed.
            const bool isNew = std::string(b) == s.button;
            EXPECT_EQ(Get(std::string(kButtons) + b)->GetComponent<tf::Button>()->interactable,
                      !isNew)
                << b;
        }
        Run(1.5f);  // lands and plays on
        // The landing must cost no health, or the next step would not start from 40.
        EXPECT_FLOAT_EQ(health->CurrentHealth, 40);
    }
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0) << ::testing::PrintToString(log.Lines());
}

// The forms go 0, 1, 0, 1, so the third tap needs the show that the first one already used up.
TEST_F(ShippedGame, TheSameShowPlaysAgainOnItsSecondUse) {
    PlayCareerOne();
    game::GameManager* gm = GM();
    for (const char* b : {"ToVehicle", "ToRobot", "ToVehicle"}) {
        SCOPED_TRACE(b);
        const int from = gm->C_Player;
        Tap(std::string(kButtons) + b);
        // Waits for any change of form; the check after the loop pins down that the last one is
        // the vehicle.
        ASSERT_TRUE(RunUntil([&] { return gm->C_Player != from; }, 3)) << "no hand-over";
        Run(0.5f);
    }
    EXPECT_EQ(gm->C_Player, 1);
}

// Stamina goes with the hero between the robot's flight controller and the big cat's movement
// manager, both ways.
TEST_F(ShippedGame, StaminaCarriesOverBetweenTheRobotAndTheAnimal) {
    PlayCareerOne();
    game::GameManager* gm = GM();
    auto* flight = gm->Players[0].player->GetComponent<game::FlyControllerC>();
    auto* manager = gm->Players[2].player->GetComponent<tf::BasicBehaviour>();
    ASSERT_TRUE(flight && manager);
    flight->maxStamina = 100;
    flight->Stamina = 30;
    Tap(std::string(kButtons) + "ToAnimal");
    // Read after the tap rather than assumed to be 30, since frames run during the tap may shift
    // it slightly. The exact comparison after the hand-over needs the value the robot really left
    // with.
    const float handed = flight->Stamina;  // the robot is gone from the tap on
    ASSERT_NEAR(handed, 30, 1);
    ASSERT_TRUE(RunUntil([&] { return gm->C_Player == 2; }, 3)) << "no hand-over";
    EXPECT_FLOAT_EQ(manager->c_Stamina, handed);
    EXPECT_FLOAT_EQ(manager->MaxStamina, 100);

    Run(1.5f);
    // 12 is far from the roughly 30 the robot left with, so a stale value in its flight controller
    // cannot pass for one handed back.
    manager->c_Stamina = 12;
    Tap(std::string(kButtons) + "ToRobot");
    const float back = manager->c_Stamina;
    ASSERT_TRUE(RunUntil([&] { return gm->C_Player == 0; }, 3)) << "no hand-over";
    EXPECT_FLOAT_EQ(flight->Stamina, back);
    Step();
    // One frame later the flight controller is running again and may change its stamina, hence a
    // tolerance of 1 where the hand-over itself was compared exactly.
    EXPECT_NEAR(flight->Stamina, back, 1) << "the robot's first frames keep what it was handed";
}

}  // namespace
}  // namespace triform::e2e
