/*
 * Drives player and camera components with scripted input and checks what comes out: motor
 * directions and speed limits, animator parameters, and positions after stepping. The fixture
 * installs the input, registers a bare animator controller and lays down ground before each test
 * body runs. Tests then assemble a form, set an axis, key or button, and step the world so that
 * the components can read it. Results are mostly read from sibling components on the same object.
 * Time scale, the running flag and the stamina bar provider are static and outlive a test, so
 * whoever changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "game/GameTypes.h"
#include "game/player/GenericPlayerController.h"
#include "game/player/PlayerMecanimAnimationC.h"
#include "tests/game/StandIns.h"

namespace game::test {
namespace {

constexpr int kR = 114;

class Locomotion : public ::testing::Test {
protected:
    tf::World world;
    tf::LogCapture log;
    // Borrowed from the input system installed into the world; the fixture does not delete it.
    tf::ScriptedInput* input = nullptr;

    Locomotion() {
        RegisterGameTypes();
        input = &tf::InputSystem::Install(world).scripted();
        // Must be registered before MakeForm names it. Both spellings of the axis parameters are
        // declared because GenericPlayerController is checked through "Vertical" and
        // PlayerMecanimAnimationC through "vertical".
        AddTestController("test/ground", R"([
            {"name": "Horizontal", "type": "float"}, {"name": "Vertical", "type": "float"},
            {"name": "horizontal", "type": "float"}, {"name": "vertical", "type": "float"},
            {"name": "isRunning", "type": "bool"}, {"name": "hurt", "type": "bool"},
            {"name": "jump", "type": "trigger"}, {"name": "weaponType", "type": "int"}])");
        tf::GameObject* ground = tf::GameObject::Create("Ground");
        // A box 1 high centred at -0.5 puts the walking surface at y = 0; it reaches 100 units
        // from the origin along x and z.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<tf::BoxCollider>()->SetSize({200, 1, 200});
    }
    // The time scale is static and some tests set it to 0; without this the next test would start
    // paused.
    ~Locomotion() override { tf::Time::SetTimeScale(1); }

    // The driver goes on last, so the controller, motor and animator already exist when it is
    // added. The default height starts the form a little above the ground, so tests that need it
    // grounded step first.
    template <class Driver>
    Driver* MakeForm(const tf::Vector3& at = {0, 1.1f, 0}) {
        tf::GameObject* g = tf::GameObject::Create("Form");
        g->transform()->SetPosition(at);
        g->AddComponent<tf::CharacterController>();
        g->AddComponent<tf::CharacterMotor>();
        g->AddComponent<tf::Animator>()->controller = "test/ground";
        return g->AddComponent<Driver>();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    }
    static tf::CharacterMotor* MotorOf(tf::Component* c) {
        return c->GetComponent<tf::CharacterMotor>();
    }
    static tf::Animator* AnimOf(tf::Component* c) { return c->GetComponent<tf::Animator>(); }
};

// The response is v times |v|, which keeps the sign: 0.5 gives 0.25 and -0.5 gives -0.25. A yaw of
// 90 degrees turns forward onto +x, so z has to stay 0.
TEST_F(Locomotion, ForwardInputHasAQuadraticResponseAlongTheFormsHeading) {
    auto* pc = MakeForm<GenericPlayerController>();
    pc->transform()->SetEulerAngles({0, 90, 0});  // facing +x
    struct Case {
        float v, expectX;
    };
    for (const Case& c : {Case{0.5f, 0.25f}, Case{1, 1}, Case{-0.5f, -0.25f}, Case{0, 0}}) {
        input->SetAxis("Vertical", c.v);
        Step();
        const tf::Vector3 d = MotorOf(pc)->inputMoveDirection;
        EXPECT_NEAR(d.x, c.expectX, 1e-4f) << c.v;
        EXPECT_NEAR(d.z, 0, 1e-4f) << c.v;
        EXPECT_NEAR(glm::length(pc->desiredDirection()), std::abs(c.expectX), 1e-4f);
    }
    // Vertical is still 0 from the last case, so any direction seen here could come only from the
    // horizontal axis.
    input->SetAxis("Horizontal", 1);
    Step();
    EXPECT_NEAR(glm::length(MotorOf(pc)->inputMoveDirection), 0, 1e-6f)
        << "the horizontal axis neither moves nor turns the form";
}

TEST_F(Locomotion, RunningLimitsForwardSpeedBySprintThresholdAndRTogglesBack) {
    auto* pc = MakeForm<GenericPlayerController>();
    pc->walkBackSpeed = 3;
    Step();
    // The key toggles a static flag, so the assertion below also relies on no earlier test having
    // left it on.
    input->PressKey(kR);
    Step();
    ASSERT_TRUE(GenericPlayerController::isRunning);
    EXPECT_TRUE(AnimOf(pc)->GetBool("isRunning"));
    struct Case {
        float v, forward;
    };
    // The sprint threshold applies to the size of the axis value: 0.4 still walks at 6 and 0.5
    // runs at 12, in both directions. The backwards limit keeps the 3 set above.
    for (const Case& c : {Case{0.4f, 6}, Case{0.5f, 12}, Case{-0.4f, 6}, Case{-0.5f, 12}}) {
        input->SetAxis("Vertical", c.v);
        Step();
        EXPECT_EQ(MotorOf(pc)->movement.maxForwardSpeed, c.forward) << c.v;
        EXPECT_EQ(MotorOf(pc)->movement.maxBackwardsSpeed, 3) << c.v;
    }
    // Besides testing the toggle, this second press leaves the static flag off for the tests that
    // expect walking speed.
    input->PressKey(kR);
    Step();
    EXPECT_FALSE(GenericPlayerController::isRunning);
    EXPECT_FALSE(AnimOf(pc)->GetBool("isRunning"));
    input->SetAxis("Vertical", 1);
    Step();
    EXPECT_EQ(MotorOf(pc)->movement.maxForwardSpeed, 6);
}

TEST_F(Locomotion, AWalkingFormMovesOnTheGroundAndAPausedOneStandsStill) {
    auto* pc = MakeForm<GenericPlayerController>();
    Step(10);
    ASSERT_TRUE(pc->GetComponent<tf::CharacterController>()->isGrounded());
    const tf::Vector3 start = pc->transform()->position();
    input->SetAxis("Vertical", 1);
    // 100 steps of 0.02 s at 6 m/s give at most 12 m; the lower bound of 10 leaves room for
    // speeding up from rest.
    Step(100);  // 2 s
    const tf::Vector3 walked = pc->transform()->position();
    EXPECT_GT(walked.z - start.z, 10.0f);
    EXPECT_LT(walked.z - start.z, 12.1f) << "walking is limited to 6 m/s";
    EXPECT_NEAR(walked.y, start.y, 0.05f);
    EXPECT_FLOAT_EQ(AnimOf(pc)->GetFloat("Vertical"), 1);

    tf::Time::SetTimeScale(0);
    // A value other than the earlier 1, so an animator parameter that was still being updated
    // would show it.
    input->SetAxis("Vertical", 0.3f);
    Step(20);
    EXPECT_EQ(pc->transform()->position(), walked);
    EXPECT_FLOAT_EQ(AnimOf(pc)->GetFloat("Vertical"), 1) << "paused: no animation either";
}

TEST_F(Locomotion, TheAnimationDriverMirrorsAxesEvenWhilePaused) {
    auto* drv = MakeForm<PlayerMecanimAnimationC>();
    Step(10);
    tf::Time::SetTimeScale(0);
    input->SetAxis("Vertical", 0.7f);
    input->SetAxis("Horizontal", -0.2f);
    Step();
    EXPECT_FLOAT_EQ(AnimOf(drv)->GetFloat("vertical"), 0.7f);
    EXPECT_FLOAT_EQ(AnimOf(drv)->GetFloat("horizontal"), -0.2f);
    input->SetAxis("Jump", 1);
    Step();
    EXPECT_EQ(AnimOf(drv)->currentStateName(), "jump");
    // There is no step before the checks: the call itself has to set the integer and play the
    // named state.
    drv->SetWeaponType(2, "GunIdle");
    EXPECT_EQ(AnimOf(drv)->GetInteger("weaponType"), 2);
    EXPECT_EQ(AnimOf(drv)->currentStateName(), "GunIdle");
}

TEST_F(Locomotion, TheJumpTriggerFiresEveryFrameWhileTheJumpAxisIsHeld) {
    auto* pc = MakeForm<GenericPlayerController>();
    Step(5);
    input->SetAxis("Jump", 1);
    for (int i = 0; i < 3; ++i) {
        // Clearing the trigger before each step means a set trigger can only come from that very
        // frame.
        AnimOf(pc)->ResetTrigger("jump");
        Step();
        EXPECT_TRUE(AnimOf(pc)->GetBool("jump")) << "frame " << i;
    }
    input->SetAxis("Jump", 0);
    AnimOf(pc)->ResetTrigger("jump");
    Step();
    EXPECT_FALSE(AnimOf(pc)->GetBool("jump"));
}

TEST_F(Locomotion, TheMotorJumpsHigherWhileTheButtonIsHeldAndLandsAgain) {
    // Returns how far a fresh form rises above its resting height. The two runs stand 40 units
    // apart and share one scripted input.
    auto peak = [&](bool hold) {
        auto* pc = MakeForm<GenericPlayerController>({hold ? 20.0f : -20.0f, 1.1f, 0});
        Step(10);
        const float ground = pc->transform()->position().y;
        input->HoldButton("Jump");
        // The button stays down for one step even for a tap, so that the jump is seen before the
        // release.
        Step();
        if (!hold) input->ReleaseButton("Jump");
        float top = ground;
        for (int i = 0; i < 200; ++i) {
            Step();
            top = std::max(top, pc->transform()->position().y);
        }
        input->ReleaseButton("Jump");
        Step(100);
        EXPECT_NEAR(pc->transform()->position().y, ground, 0.05f) << "lands again";
        // Takes this form out of play, so the next run's button does not drive it too.
        pc->gameObject()->SetActive(false);
        return top - ground;
    };
    const float tap = peak(false), held = peak(true);
    EXPECT_NEAR(tap, 1.0f, 0.3f) << "base height";
    EXPECT_NEAR(held, 1.0f + 4.1f, 0.8f) << "base plus extra height";
}

TEST_F(Locomotion, FallingSpeedIsCappedAndControlCanBeTakenAway) {
    tf::GameObject* g = tf::GameObject::Create("Faller");
    g->transform()->SetPosition({500, 200, 0});  // far from the ground
    g->AddComponent<tf::CharacterController>();
    auto* m = g->AddComponent<tf::CharacterMotor>();
    m->canControl = false;
    m->inputMoveDirection = {1, 0, 0};
    // 5 s at no more than 20 m/s is at most 100 of the 200 units of height, so the fall is still
    // going on when the speed is read.
    Step(250);
    EXPECT_FLOAT_EQ(m->velocity().y, -20);
    EXPECT_NEAR(g->transform()->position().x, 500, 1e-3f);
}

TEST_F(Locomotion, TheMotorRidesAMovingPlatform) {
    tf::GameObject* platform = tf::GameObject::Create("Platform");
    platform->transform()->SetPosition({50, 0.5f, 0});
    platform->AddComponent<tf::BoxCollider>()->SetSize({6, 1, 6});
    tf::GameObject* g = tf::GameObject::Create("Rider");
    g->transform()->SetPosition({50, 2.1f, 0});
    g->AddComponent<tf::CharacterController>();
    g->AddComponent<tf::CharacterMotor>();
    Step(20);
    const tf::Vector3 before = g->transform()->position();
    // The rider has no driver and no input, so its 1.0 of travel (50 moves of 0.02) can come only
    // from the platform, which moves before each step.
    for (int i = 0; i < 50; ++i) {
        platform->transform()->Translate({0.02f, 0, 0}, tf::Space::World);
        Step();
    }
    EXPECT_NEAR(g->transform()->position().x - before.x, 1.0f, 0.1f);
}

TEST_F(Locomotion, TheOrbitRigTurnsWithTheHorizontalAxisAndStaysInFrontOfWalls) {
    tf::GameObject* target = tf::GameObject::Create("Target");
    target->transform()->SetPosition({0, 1, 0});
    tf::GameObject* cam = tf::GameObject::Create("Cam");
    auto* rig = cam->AddComponent<tf::OrbitCameraRig>();
    rig->target = target->transform();
    rig->y = 0;
    rig->distance = 8;
    Step();
    EXPECT_NEAR(rig->currentDistance(), 8, 1e-3f);
    input->SetAxis("Horizontal", 1);
    Step(10);
    EXPECT_NEAR(rig->x, 10 * 5 * 0.1f * (0.02f * 60), 1e-3f);  // 0.5 degrees per 1/60 s
    // Stops the turning and returns the yaw to 0, which puts the camera straight behind the target
    // on -z, where the wall goes.
    input->SetAxis("Horizontal", 0);
    rig->x = 0;
    tf::GameObject* wall = tf::GameObject::Create("Wall");
    // The wall is 1 thick, so its near face is at z = -3.5; the wanted distance of 8 would put the
    // camera behind it.
    wall->transform()->SetPosition({0, 2.5f, -4});
    wall->AddComponent<tf::BoxCollider>()->SetSize({10, 10, 1});
    Step(2);
    EXPECT_LT(rig->currentDistance(), 3.6f);
    EXPECT_GT(cam->transform()->position().z, -3.5f) << "in front of the wall";
}

TEST_F(Locomotion, TheMovementManagerFillsTheProvidedStaminaBarAtCreation) {
    tf::GameObject* barObj = tf::GameObject::Create("StaminaBar");
    auto* bar = barObj->AddComponent<tf::Image>();
    tf::BasicBehaviour::SetStaminaBarProvider([bar] { return bar; });
    tf::GameObject* g = tf::GameObject::Create("Animal");
    // Kept inactive until the stamina values are set, so that activation sees 30 of 100 and fills
    // the bar to 0.3.
    g->SetActive(false);
    auto* b = g->AddComponent<tf::BasicBehaviour>();
    b->MaxStamina = 100;
    b->c_Stamina = 30;
    g->SetActive(true);
    // The provider is static and its lambda holds a pointer to this test's bar, so it must not
    // outlive the test.
    tf::BasicBehaviour::SetStaminaBarProvider(nullptr);
    EXPECT_EQ(b->staminaBar.get(), bar);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.3f);
    b->FreezeMovement = true;
    g->AddComponent<tf::CharacterController>();
    auto* m = g->AddComponent<tf::CharacterMotor>();
    input->SetAxis("Vertical", 1);
    Step(3);
    EXPECT_EQ(m->inputMoveDirection, tf::Vector3(0, 0, 0)) << "frozen";
}

}  // namespace
}  // namespace game::test
