// The movement kits a form is steered by: the orbit rig that turns its target, the
// third-person movement manager's jump and run toggle, and what the character motor carries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

namespace tf::test {
namespace {

constexpr float kStep = 0.02f;

float Yaw(Transform* t) {
    const Vector3 f = t->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

class MovementKits : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    ScriptedInput* input = nullptr;

    MovementKits() {
        input = &InputSystem::Install(world).scripted();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(kStep);
    }
};

TEST_F(MovementKits, ARigThatTurnsItsTargetStartsAtTheTargetsHeadingAndSteersIt) {
    struct Case {
        bool rotateTarget;
        float startYaw;
    };
    for (const Case c : {Case{true, 90}, Case{true, -135}, Case{false, 90}}) {
        SCOPED_TRACE(::testing::Message()
                     << "rotateTarget " << c.rotateTarget << " start " << c.startYaw);
        GameObject* form = GameObject::Create("Form");
        form->transform()->SetRotation(math::Euler(0, c.startYaw, 0));
        GameObject* cam = GameObject::Create("Cam");
        cam->SetActive(false);
        auto* rig = cam->AddComponent<OrbitCameraRig>();
        rig->target = form->transform();
        rig->rotateTarget = c.rotateTarget;
        cam->SetActive(true);  // switched on after the form was placed, as a level start does
        Step();
        EXPECT_NEAR(Yaw(form->transform()), c.startYaw, 1e-3f) << "placing keeps the pose";
        // the camera looks along the heading it starts with
        EXPECT_NEAR(Yaw(cam->transform()), c.startYaw, 1e-2f) << "the camera comes up behind it";
        input->SetAxis("Horizontal", 1);
        Step(10);
        input->SetAxis("Horizontal", 0);
        // 10 frames of kStep: TurnSpeed * 0.1 degrees per sixtieth of a second
        const float turned =
            c.rotateTarget ? c.startYaw + 10 * rig->TurnSpeed * 0.1f * (kStep * 60) : c.startYaw;
        EXPECT_NEAR(std::remainder(Yaw(form->transform()) - turned, 360.0f), 0, 1e-2f);
        world.Destroy(form);
        world.Destroy(cam);
        Step();
    }
}

// A held turn stick turns the hero as fast at every frame rate: TurnSpeed * 0.1 degrees per
// sixtieth of a second (at 1/30 s frames it used to turn at half the speed of 1/60 s frames).
TEST_F(MovementKits, ARigTurnsItsTargetAsFastAtEveryFrameTime) {
    for (const float frame : {1.0f / 120, 1.0f / 60, 1.0f / 30, 1.0f / 20}) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        GameObject* form = GameObject::Create("Form");
        GameObject* cam = GameObject::Create("Cam");
        auto* rig = cam->AddComponent<OrbitCameraRig>();
        rig->target = form->transform();
        rig->rotateTarget = true;
        world.Step(frame);
        const float start = Yaw(form->transform());
        input->SetAxis("Horizontal", 1);
        for (int i = 0; i < int(std::lround(0.5f / frame)); ++i) world.Step(frame);
        input->SetAxis("Horizontal", 0);
        // half a second: 30 sixtieths
        const float expected = 30 * rig->TurnSpeed * 0.1f;
        EXPECT_NEAR(std::remainder(Yaw(form->transform()) - start - expected, 360.0f), 0, 0.05f);
        world.Destroy(form);
        world.Destroy(cam);
        world.Step(frame);
    }
}

// The rig's pull-in cast starts inside the hero's own capsule and would sweep through a part the
// hero carries behind it: one cast per placement, with the hero's colliders left out before any
// shape test, and the camera still comes in front of the wall behind.
TEST_F(MovementKits, TheRigsCastLeavesTheHeroOutAndCastsOnce) {
    GameObject* hero = GameObject::Create("Hero");
    hero->AddComponent<CapsuleCollider>()->SetCenter({0, 1, 0});  // up to 2 m: holds the pivot
    GameObject* pack = GameObject::Create("Pack");
    pack->transform()->SetParent(hero->transform(), false);
    pack->transform()->SetLocalPosition({0, 1.5f, -0.9f});
    pack->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 2, -5});
    wall->AddComponent<BoxCollider>()->SetSize({10, 6, 0.5f});

    GameObject* cam = GameObject::Create("Cam");
    auto* rig = cam->AddComponent<OrbitCameraRig>();
    rig->target = hero->transform();
    rig->y = 0;
    rig->turnAxis = rig->lookAxisX = rig->lookAxisY = "";
    Step();
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    struct Case {
        bool wallThere;
        float distance;   // of the camera from the pivot
        long shapeTests;  // per placement: the wall's, when it is there
    };
    for (const Case c : {Case{true, 4.75f - rig->collisionRadius, 1}, Case{false, 8, 0}}) {
        SCOPED_TRACE(c.wallThere ? "wall" : "no wall");
        wall->SetActive(c.wallThere);
        Step();
        const PhysicsStats before = physics.stats();
        rig->Place();
        const PhysicsStats after = physics.stats();
        EXPECT_EQ(after.sphereCasts - before.sphereCasts, 1);
        EXPECT_EQ(after.sweepShapeTests - before.sweepShapeTests, c.shapeTests);
        EXPECT_NEAR(rig->currentDistance(), c.distance, 1e-3f);
        EXPECT_NEAR(cam->transform()->position().z, -c.distance, 1e-3f);
    }
}

TEST_F(MovementKits, TheMovementManagerJumpsOnTheJumpButtonAndTheRunKeyTogglesSprinting) {
    std::string error;
    auto ctrl = ParseAnimatorController(R"({"parameters": [{"name": "Speed", "type": "float"},
        {"name": "jump", "type": "trigger"}], "defaultState": "Idle",
        "states": [{"name": "Idle"}, {"name": "Jump"}],
        "anyState": [{"to": "Jump", "conditions": [{"parameter": "jump", "mode": "If"}]}]})",
                                        "test/manager", &error);
    ASSERT_TRUE(ctrl) << error;
    AnimAssets::AddController("test/manager", ctrl);
    GameObject* g = GameObject::Create("Animal");
    g->transform()->SetPosition({0, 1.1f, 0});
    g->AddComponent<CharacterController>();
    auto* motor = g->AddComponent<CharacterMotor>();
    auto* anim = g->AddComponent<Animator>();
    anim->controller = "test/manager";
    auto* b = g->AddComponent<BasicBehaviour>();
    b->runKey = 114;
    Step(30);  // settle on the ground

    input->SetAxis("Vertical", 1);
    Step(5);
    EXPECT_FALSE(b->sprinting());
    EXPECT_FLOAT_EQ(motor->movement.maxForwardSpeed, b->runSpeed);
    input->PressKey(114);
    Step(2);
    EXPECT_TRUE(b->running());
    EXPECT_TRUE(b->sprinting());
    EXPECT_FLOAT_EQ(motor->movement.maxForwardSpeed, b->sprintSpeed);
    input->PressKey(114);
    Step(2);
    EXPECT_FALSE(b->sprinting()) << "the key toggles running off again";

    const float groundY = g->transform()->position().y;
    input->HoldButton("Jump");
    Step();
    EXPECT_TRUE(motor->inputJump);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    Step(10);
    input->ReleaseButton("Jump");
    EXPECT_GT(g->transform()->position().y, groundY + 0.3f) << "the motor jumped";
    Step();
    EXPECT_FALSE(motor->inputJump);

    b->FreezeMovement = true;
    Step(60);
    input->HoldButton("Jump");
    Step(5);
    EXPECT_FALSE(motor->inputJump) << "a frozen manager does not jump";
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

// What the motor carries its object by is the ground's own motion: a move that another
// behaviour makes between two motor steps (a lift-off, a push) is kept, on still and on moving
// ground alike.
TEST_F(MovementKits, TheMotorKeepsAMoveMadeByAnotherBehaviourWhileItStandsOnTheGround) {
    for (float platformSpeed : {0.0f, 0.02f}) {
        SCOPED_TRACE(platformSpeed);
        GameObject* platform = GameObject::Create("Platform");
        platform->transform()->SetPosition({50, 0.5f, 0});
        platform->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
        GameObject* g = GameObject::Create("Rider");
        g->transform()->SetPosition({50, 2.1f, 0});
        auto* cc = g->AddComponent<CharacterController>();
        auto* motor = g->AddComponent<CharacterMotor>();
        Step(20);
        ASSERT_TRUE(motor->grounded());
        motor->movement.gravity = 0;  // nothing pulls it back down
        const Vector3 before = g->transform()->position();
        for (int i = 0; i < 10; ++i) {
            platform->transform()->Translate({platformSpeed, 0, 0}, Space::World);
            cc->Move({0, 0.15f, 0});
            Step();
        }
        const Vector3 moved = g->transform()->position() - before;
        EXPECT_NEAR(moved.y, 1.5f, 0.02f) << "the lifts are kept";
        EXPECT_NEAR(moved.x, platformSpeed, 1e-3f) << "carried only while it stood on it";
        world.Destroy(platform);
        world.Destroy(g);
        Step();
    }
}

}  // namespace
}  // namespace tf::test
