// The robot's flight controller over the real runtime: a robot with its motor, character
// controller and animator on a ground box, its orbit camera rig, and (for the switch buttons) a
// level controller's roster of three forms. Frames are stepped at 50 per second.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/GameTypes.h"
#include "game/level/GameManager.h"
#include "game/player/FlyControllerC.h"
#include "tests/game/StandIns.h"

namespace game::test {
namespace {

// Key codes handed to the scripted input: kU takes off and climbs, kI descends and lands.
constexpr int kU = 117, kI = 105;
// One frame of game time in seconds. The frame counts below convert with it: Step(50) is one
// second, Step(150) is three.
constexpr float kDt = 0.02f;

// Fixture for the flight tests. The constructor only lays out input, animator parameters and
// ground, so the pointers to the robot's parts stay null until MakeRobot runs; TakeOff, ClimbTo
// and Height all go through them. Tests that need a roster call MakeRoster first, so that it is
// there from the robot's first frame.
class Flight : public ::testing::Test {
protected:
    tf::World world;
    tf::LogCapture log;
    tf::ScriptedInput* input = nullptr;
    FlyControllerC* fly = nullptr;
    tf::CharacterMotor* motor = nullptr;
    tf::Animator* anim = nullptr;
    tf::Camera* cam = nullptr;
    tf::OrbitCameraRig* rig = nullptr;

    Flight() {
        RegisterGameTypes();
        input = &tf::InputSystem::Install(world).scripted();
        // The parameters the tests read back from the animator. MakeRobot selects this controller
        // by the same name, so the two strings have to match.
        AddTestController("test/flight", R"([
            {"name": "Fly", "type": "bool"}, {"name": "Vertical", "type": "float"},
            {"name": "Horizontal", "type": "float"}, {"name": "Hit", "type": "trigger"},
            {"name": "Die", "type": "trigger"}])");
        tf::GameObject* ground = tf::GameObject::Create("Ground");
        // The box is 1 unit thick and centred at -0.5, which puts its top at y = 0. Heights in the
        // tests can therefore be read as heights above the ground.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<tf::BoxCollider>()->SetSize({400, 1, 400});
    }
    // The time scale and the level controller reference are static and outlive the fixture.
    // Without this reset a paused clock or an old roster would carry over into the next test.
    ~Flight() override {
        tf::Time::SetTimeScale(1);
        GameManager::ins.reset();
    }

    // The robot standing at `at`, its camera rig behind it; the first frame has run.
    void MakeRobot(const tf::Vector3& at = {0, 0.05f, 0}) {
        tf::GameObject* robot = tf::GameObject::Create("Robot");
        robot->tag = "Player";
        robot->transform()->SetPosition(at);
        auto* cc = robot->AddComponent<tf::CharacterController>();
        cc->SetHeight(2.2f);
        // Half of the 2.2 height, so the capsule's bottom lies at the robot's own origin and
        // Height() gives the level of its feet.
        cc->SetCenter({0, 1.1f, 0});
        motor = robot->AddComponent<tf::CharacterMotor>();
        anim = robot->AddComponent<tf::Animator>();
        anim->controller = "test/flight";
        tf::GameObject* point = tf::GameObject::Create("GroundPoint");
        point->transform()->SetParent(robot->transform(), false);
        // As a child of the robot the point travels with it, staying 0.02 below its feet.
        point->transform()->SetLocalPosition({0, -0.02f, 0});
        tf::GameObject* camObj = tf::GameObject::Create("RobotCam");
        cam = camObj->AddComponent<tf::Camera>();
        // The resting view angle; the boost test expects the view to widen from here and to come
        // back to it.
        cam->fieldOfView = 40;
        rig = camObj->AddComponent<tf::OrbitCameraRig>();
        rig->target = robot->transform();
        fly = robot->AddComponent<FlyControllerC>();
        // The references are filled in before the first Step below, so the controller's first
        // frame already finds its camera, animator and ground point.
        fly->MyCam = cam;
        fly->Anim = anim;
        fly->GrountDetectPoint = point->transform();
        fly->TurnAngle = 30;
        Step(10);  // settle on the ground
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    float Height() const { return fly->transform()->position().y; }
    // Takes off with U and waits out the lift-off second.
    void TakeOff() {
        input->PressKey(kU);
        // 52 frames are 1.04 s, a little more than the lift-off second, so a rounding error in the
        // summed frame times cannot leave the robot still soaring.
        Step(52);
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(fly->isFlying);
        ASSERT_FALSE(fly->soaring());
    }
    // Holds U until the robot is at least `h` high.
    void ClimbTo(float h) {
        input->HoldKey(kU);
        // The limit of 2000 frames (40 s) ends the loop if the robot stops climbing, for example
        // under the height cap; the check below then reports it.
        for (int i = 0; i < 2000 && Height() < h; ++i) Step();
        input->ReleaseKey(kU);
        ASSERT_GE(Height(), h);
        // One more frame lets the controller see the key released before the test goes on.
        Step();
    }

    // A level controller whose roster has three forms, each with its controls and a switch
    // button; the robot (form 0) is active. It never starts: only its roster is used.
    GameManager* MakeRoster() {
        tf::GameObject* holder = tf::GameObject::Create("GameManager");
        // Has to come before AddComponent: the component is then added to an inactive object, and
        // the frames stepped later do not start it.
        holder->SetActive(false);
        auto* gm = holder->AddComponent<GameManager>();
        for (const char* n : {"Robot", "Vehicle", "Animal"}) {
            ::game::Players p;
            p.PlayerControls = tf::GameObject::Create(std::string(n) + "Controls");
            tf::GameObject* sw = tf::GameObject::Create(std::string("To") + n);
            sw->AddComponent<tf::Button>();
            p.SwitchBtn = sw;
            gm->Players.push_back(p);
        }
        gm->C_Player = 0;
        // The flight controller reaches the roster through this static reference; tests reset it
        // to play without a level controller.
        GameManager::ins = gm;
        return gm;
    }
    // The form must still have its switch button, so this cannot be asked of an entry whose
    // SwitchBtn a test has reset.
    static bool Interactable(const ::game::Players& p) {
        return p.SwitchBtn->GetComponent<tf::Button>()->interactable;
    }
};

TEST_F(Flight, TheTakeOffKeyLiftsTheRobotOffForOneSecondIgnoringOtherInput) {
    MakeRobot();
    const tf::Vector3 start = fly->transform()->position();
    // Kept to show that the zero gravity checked after take-off is a change and not the value the
    // motor had all along.
    const float gravityOnTheGround = motor->movement.gravity;
    input->PressKey(kU);
    input->SetAxis("Vertical", 1);
    input->SetAxis("Horizontal", 1);
    input->HoldButton("Sprint");
    Step();
    EXPECT_EQ(log.CountContaining("Fly True"), 1);
    EXPECT_TRUE(fly->isFlying);
    EXPECT_TRUE(anim->GetBool("Fly"));
    EXPECT_EQ(motor->movement.gravity, 0);
    EXPECT_NE(gravityOnTheGround, 0);
    // 0.15 units a frame, whatever the frame time, until a second of game time is over.
    for (int frame = 1; frame <= 50; ++frame) {
        // Frame 1 was already run by the Step that took the key press, so the loop steps only from
        // frame 2. By frame 50 the robot is 50 * 0.15 = 7.5 units up.
        if (frame > 1) Step();
        ASSERT_NEAR(Height() - start.y, 0.15f * float(frame), 0.02f) << "frame " << frame;
    }
    const tf::Vector3 top = fly->transform()->position();
    EXPECT_NEAR(top.x, start.x, 1e-3f) << "no other input during the lift-off";
    EXPECT_NEAR(top.z, start.z, 1e-3f);
    EXPECT_EQ(fly->Stamina, 100) << "no boost during the lift-off";
    EXPECT_EQ(anim->GetFloat("Vertical"), 0);
    if (fly->soaring()) Step();  // the second, summed from frame times, may round over
    ASSERT_FALSE(fly->soaring());
    const tf::Vector3 lifted = fly->transform()->position();
    Step();
    EXPECT_NEAR(Height(), lifted.y, 0.01f) << "the lift-off is over: it hovers";
    EXPECT_TRUE(fly->boosting()) << "the held boost is taken after the lift-off";
    // Pressing U again in flight does not toggle anything.
    input->ReleaseAll();
    input->PressKey(kU);
    Step();
    EXPECT_TRUE(fly->isFlying);
    // The log is not cleared in between, so a count still at 1 means the second press wrote no
    // further take-off line.
    EXPECT_EQ(log.CountContaining("Fly True"), 1);
}

TEST_F(Flight, ClimbingStopsAtTheMaximumHeightButStillPitchesTheNoseUp) {
    MakeRobot();
    TakeOff();
    input->HoldKey(kU);
    const float before = Height();
    Step(50);
    // 49 * 2 * 0.02 = 1.96 units. A frame of climb is 0.04, so the tolerance accepts 48 to 50
    // climbing frames and does not depend on which frame the climb begins or ends.
    EXPECT_NEAR(Height() - before, 49 * 2 * kDt, 0.05f) << "climbs below the cap, at 2 u/s";
    EXPECT_LT(fly->pitch(), -5.0f) << "nose up";
    input->ReleaseKey(kU);
    Step(200);
    EXPECT_NEAR(fly->pitch(), 0, 0.5f) << "levels out once the key is released";

    // Placed at the cap directly; climbing there from about 9.5 units at 2 units a second would
    // take some 15 s of frames.
    fly->transform()->SetPosition({0, 40, 0});
    // Hands the new position to physics before the next frame moves the character.
    tf::Physics::SyncTransforms();
    input->HoldKey(kU);
    Step(150);
    EXPECT_NEAR(Height(), 40, 0.05f) << "no climb at 40 or above";
    EXPECT_NEAR(fly->pitch(), -30, 1.0f) << "the nose still goes up, toward -TurnAngle";
    const tf::Vector3 e = tf::math::EulerAngles(fly->transform()->rotation());
    // Euler angles may come back as 330 where the pitch is -30; the remainder by 360 brings both
    // to the same range.
    EXPECT_NEAR(std::remainder(e.x, 360.0f), fly->pitch(), 0.05f) << "the pose shows the pitch";
}

TEST_F(Flight, DescendingHighAboveTheGroundAndLandingWithinFiveUnits) {
    MakeRobot();
    TakeOff();
    ClimbTo(12);
    input->HoldKey(kI);
    const float high = Height();
    Step(30);
    EXPECT_LT(Height(), high - 1.0f) << "descends more than 5 units above the ground";
    EXPECT_TRUE(fly->isFlying);
    EXPECT_GT(fly->pitch(), 5.0f) << "nose down";
    // Keeps descending until the controller lands by itself, for at most 10 s.
    for (int i = 0; i < 500 && fly->isFlying; ++i) Step();
    EXPECT_FALSE(fly->isFlying) << "lands within 5 units of the ground";
    EXPECT_FALSE(anim->GetBool("Fly"));
    EXPECT_EQ(motor->movement.gravity, 20);
    EXPECT_LE(fly->groundDistanceNow(), 5.0f);
    EXPECT_GT(Height(), 3.0f) << "it lands from the air, then falls under gravity";
    input->ReleaseKey(kI);
    // Three seconds are ample: a fall of 5 units under gravity 20 takes about 0.7 s.
    Step(150);
    EXPECT_LT(Height(), 0.2f) << "back on the ground";
    EXPECT_TRUE(motor->grounded());
}

TEST_F(Flight, AHeldBoostAlternatesAroundTwentyStamina) {
    MakeRobot();
    tf::GameObject* hud = tf::GameObject::Create("StaminaBar");
    auto* bar = hud->AddComponent<tf::Image>();
    fly->StaminaBar = bar;
    // At 20 or less the button does not boost: the reserve grows by 10 a second.
    fly->Stamina = 20;
    input->HoldButton("Sprint");
    Step();
    EXPECT_FALSE(fly->boosting());
    EXPECT_FALSE(fly->isFlying) << "no take-off without a boost";
    EXPECT_NEAR(fly->Stamina, 20 + 10 * kDt, 1e-4f);
    EXPECT_NEAR(bar->fillAmount, fly->Stamina / 100, 1e-4f);
    // Above 20 it boosts, draining 5 a second.
    Step();
    ASSERT_TRUE(fly->boosting());
    EXPECT_NEAR(fly->Stamina, 20 + 10 * kDt - 5 * kDt, 1e-4f);
    Step(60);  // past the lift-off
    float low = 100, high = 0;
    int boosts = 0, recoveries = 0;
    // A boosting frame takes 0.1 and a recovering one gives 0.2, so near the threshold about two
    // drains follow each refill: roughly 67 and 33 in 100 frames. The limits below leave room for
    // rounding.
    for (int i = 0; i < 100; ++i) {
        const float before = fly->Stamina;
        Step();
        low = std::min(low, fly->Stamina);
        high = std::max(high, fly->Stamina);
        (fly->Stamina < before ? boosts : recoveries)++;
    }
    EXPECT_GT(low, 19.7f);
    EXPECT_LT(high, 20.5f);
    EXPECT_GT(boosts, 20);
    EXPECT_GT(recoveries, 20);
}

TEST_F(Flight, BoostingFromAStandstillTakesOffAndWidensTheView) {
    MakeRobot();
    input->HoldButton("Sprint");
    Step();
    EXPECT_TRUE(fly->isFlying) << "a boost on the ground takes off";
    EXPECT_TRUE(fly->soaring());
    EXPECT_TRUE(fly->boosting());
    EXPECT_EQ(anim->GetFloat("Vertical"), 1) << "the forward input is taken as full";
    Step(51);
    ASSERT_FALSE(fly->soaring());
    const tf::Vector3 lifted = fly->transform()->position();
    Step(100);  // 2 s of boost with no stick input
    const tf::Vector3 now = fly->transform()->position();
    // Only the horizontal distance counts; a change of height must not pass for flying ahead.
    EXPECT_GT(glm::length(tf::Vector3(now.x - lifted.x, 0, now.z - lifted.z)), 20.0f)
        << "flies ahead at the boost speed";
    EXPECT_EQ(fly->currentSpeed(), 10);
    EXPECT_GT(fly->fieldOfView(), 55.0f) << "eases toward 65, past 55";
    EXPECT_LE(fly->fieldOfView(), 65.0f);
    EXPECT_EQ(cam->fieldOfView, fly->fieldOfView());
    input->ReleaseButton("Sprint");
    // The boost lasted at most 152 frames, about 3 s, and cost at most 15.2 stamina. Three seconds
    // of refill at 10 a second can return 30, so the reserve is full again by the end.
    Step(150);
    EXPECT_FALSE(fly->boosting());
    EXPECT_EQ(fly->currentSpeed(), 2);
    // It eases back while the reserve refills and stops where it is once the reserve is full.
    EXPECT_EQ(fly->Stamina, 100);
    EXPECT_NEAR(fly->fieldOfView(), 40, 1.0f) << "narrows back to 40";
}

TEST_F(Flight, TheOtherFormsSwitchButtonsFollowTheHeightAboveGround) {
    GameManager* gm = MakeRoster();
    MakeRobot();
    for (auto& p : gm->Players) p.SwitchBtn->GetComponent<tf::Button>()->interactable = true;
    // The active form's button starts out disabled, unlike the others, so a controller that
    // enabled every button near the ground would be caught by the check further down.
    gm->Players[0].SwitchBtn->GetComponent<tf::Button>()->interactable = false;
    TakeOff();  // 7.5 units up after the lift-off second
    EXPECT_GT(fly->groundDistanceNow(), 5.0f);
    EXPECT_FALSE(Interactable(gm->Players[1]));
    EXPECT_FALSE(Interactable(gm->Players[2]));
    EXPECT_FALSE(Interactable(gm->Players[0])) << "the active form's button is left alone";
    EXPECT_FALSE(fly->switchingAllowed());
    input->HoldKey(kI);
    for (int i = 0; i < 200 && fly->groundDistanceNow() > 5; ++i) Step();
    // The loop stops as soon as the distance reaches 5; this extra frame gives the controller time
    // to act on it.
    Step();
    EXPECT_TRUE(Interactable(gm->Players[1])) << "within 5 units they are enabled again";
    EXPECT_TRUE(Interactable(gm->Players[2]));
    EXPECT_FALSE(Interactable(gm->Players[0]));
    EXPECT_TRUE(fly->switchingAllowed());

    // A roster entry without a switch button is skipped; the others still follow.
    gm->Players[2].SwitchBtn.reset();
    // Called directly from here on, with no frames stepped in between, so the button states
    // checked come from these calls alone.
    fly->activeDeactiveBtns(false);
    EXPECT_FALSE(Interactable(gm->Players[1]));
    EXPECT_FALSE(fly->switchingAllowed());
    // Without a level controller nothing changes.
    GameManager::ins.reset();
    // Asks for the opposite of the last call, so buttons that stay disabled prove that the call
    // had no effect.
    fly->activeDeactiveBtns(true);
    EXPECT_FALSE(Interactable(gm->Players[1]));
    EXPECT_FALSE(fly->switchingAllowed());
}

TEST_F(Flight, DestroyShipHidesEveryFormsControlsFiresDieAndStopsAllControl) {
    GameManager* gm = MakeRoster();
    // Each of the two entries lacks a different reference, so the checks below also show that a
    // gap in one does not keep its other object, or the other forms, from being hidden.
    gm->Players[1].PlayerControls.reset();  // optional references are skipped
    gm->Players[2].SwitchBtn.reset();
    MakeRobot();
    tf::GameObject* blast = tf::GameObject::Create("Blast");
    blast->SetActive(false);
    fly->BlastEffect = blast;
    fly->DestroyShip();
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_FALSE(gm->Players[0].PlayerControls->activeSelf());
    EXPECT_FALSE(gm->Players[2].PlayerControls->activeSelf());
    EXPECT_FALSE(gm->Players[0].SwitchBtn->activeSelf());
    EXPECT_FALSE(gm->Players[1].SwitchBtn->activeSelf());
    // Die is declared as a trigger; it is read back here before another frame is stepped.
    EXPECT_TRUE(anim->GetBool("Die"));
    EXPECT_TRUE(fly->Freeze);
    const tf::Vector3 at = fly->transform()->position();
    input->PressKey(kU);
    input->SetAxis("Vertical", 1);
    // A take-off would have lifted the robot 20 * 0.15 = 3 units by now, far beyond the 0.05
    // allowed below.
    Step(20);
    EXPECT_FALSE(fly->isFlying);
    EXPECT_LT(glm::length(fly->transform()->position() - at), 0.05f);

    // Without an animator and a level controller it only shows the blast; control goes on.
    GameManager::ins.reset();
    // The first call left Freeze set and the blast showing. Both are put back so that the checks
    // after the second call see only what that call does.
    fly->Freeze = false;
    fly->Anim.reset();
    blast->SetActive(false);
    fly->DestroyShip();
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_FALSE(fly->Freeze);
}

TEST_F(Flight, DeathInTheAirDropsUnderStrongGravityAndChangesNothingOnTheGround) {
    MakeRobot();
    const float gravity = motor->movement.gravity;
    fly->WasDeadInAir();
    EXPECT_FALSE(fly->isFlying);
    EXPECT_EQ(motor->movement.gravity, gravity) << "on the ground nothing changes";
    TakeOff();
    fly->WasDeadInAir();
    EXPECT_FALSE(fly->isFlying);
    // Gravity is zero in flight, so the 50 can only come from the call just made.
    EXPECT_EQ(motor->movement.gravity, 50);
    const float h = Height();
    // In 0.2 s gravity 50 gives a fall of about 1 unit, twice what the check asks for.
    Step(10);
    EXPECT_LT(Height(), h - 0.5f) << "falls";
    fly->HurtMe();
    EXPECT_TRUE(anim->GetBool("Hit"));
}

TEST_F(Flight, AFormSwitchedToKeepsTheStaminaHandedOverBeforeItsFirstFrame) {
    tf::GameObject* robot = tf::GameObject::Create("Robot");
    // Built by hand instead of with MakeRobot, which steps frames at once: here the object must
    // stay inactive until its maximum stamina is set, because activation fills the reserve from
    // it.
    robot->SetActive(false);
    robot->AddComponent<tf::CharacterController>();
    robot->AddComponent<tf::CharacterMotor>();
    auto* f = robot->AddComponent<FlyControllerC>();
    f->maxStamina = 100;
    robot->SetActive(true);  // awoken by its activation
    EXPECT_EQ(f->Stamina, 100) << "full when made";
    f->Stamina = 30;  // the hand-over, before the first frame
    // The controller's first frame; a refill done there rather than on activation would overwrite
    // the 30.
    Step();
    EXPECT_EQ(f->Stamina, 30);
}

TEST_F(Flight, TheRigTurnsHalfADegreeASixtiethOfASecondAndBankingEasesWithTheHorizontalAxis) {
    MakeRobot();
    EXPECT_EQ(rig->TurnSpeed, 5) << "handed over on the first frame";
    TakeOff();
    const float x0 = rig->x;
    input->SetAxis("Horizontal", 1);
    Step(10);
    // 10 frames * 0.5 * 1.2 sixtieths of a second each = 6 degrees.
    EXPECT_NEAR(rig->x - x0, 10 * 0.5f * (kDt * 60), 1e-3f)
        << "0.5 degrees per 1/60 s at full deflection";
    EXPECT_LT(fly->bank(), -1.0f) << "a positive axis banks toward -TurnAngle";
    Step(300);
    EXPECT_NEAR(fly->bank(), -30, 0.5f);
    const tf::Vector3 f = fly->transform()->forward();
    // The rig's angle keeps adding up while atan2 stays within -180 to 180. After 310 frames at
    // 0.6 degrees the rig has turned 186, which atan2 reports as -174; the remainder takes that
    // difference of 360 as 0.
    EXPECT_NEAR(std::remainder(glm::degrees(std::atan2(f.x, f.z)) - rig->x, 360.0f), 0, 2.0f)
        << "the robot heads along the rig's angle";
    input->SetAxis("Horizontal", 0);
    Step(200);
    EXPECT_NEAR(fly->bank(), 0, 0.5f) << "levels out";
    input->SetAxis("Horizontal", -1);
    Step(300);
    EXPECT_NEAR(fly->bank(), 30, 0.5f);
}

TEST_F(Flight, APausedGameHoldsTheRobot) {
    MakeRobot();
    TakeOff();
    const tf::Vector3 at = fly->transform()->position();
    // Paused only after TakeOff has waited out the lift-off, whose rise goes by frames and not by
    // game time.
    tf::Time::SetTimeScale(0);
    input->SetAxis("Vertical", 1);
    input->HoldKey(kU);
    Step(20);
    // Compared exactly, without a tolerance: a held robot must not drift at all.
    EXPECT_EQ(fly->transform()->position(), at);
}

}  // namespace
}  // namespace game::test
