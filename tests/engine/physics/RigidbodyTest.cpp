/*
 * Runs small scenes through the physics step and checks what comes out: positions, velocities,
 * collision and trigger messages, ray hits and collider bounds. Recorder components write the
 * messages they hear into a string list that the test owns, which is how both sides of one contact
 * can be compared. Apart from the bounds test, which reads a collider directly, changes are made
 * first, a step is run, and only then are the results checked.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace tf;

namespace {

TEST(Rigidbody, FallsLandsAndReportsOneCollisionEnterOnBothSides) {
    World world;
    std::vector<std::string> log;
    // The centre is at y -0.5 and the height is 1, so the top face lies at y 0.
    BoxCollider* ground = test::MakeBox("ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    auto* gr = ground->gameObject()->AddComponent<test::PhysicsRecorder>();
    gr->out = &log;
    gr->prefix = "ground ";
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition(Vector3(0, 3, 0));
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    auto* br = ball->AddComponent<test::PhysicsRecorder>();
    br->out = &log;
    br->prefix = "ball ";
    // 100 steps of 0.02 make 2 simulated seconds, long enough to land and come to rest. The exact
    // counts below therefore also fail if a resting contact keeps reporting enter.
    for (int i = 0; i < 100; ++i) world.Step(0.02f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.2f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ball collide:ground"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ground collide:ball"), 1);
    // Asserted rather than expected because contacts[0] is read next.
    ASSERT_GT(br->last.contactCount(), 0);
    EXPECT_GT(br->last.contacts[0].normal.y, 0.9f);   // away from the ground, towards the ball
    EXPECT_LT(gr->last.contacts[0].normal.y, -0.9f);  // and the other way for the ground
    EXPECT_LT(br->last.relativeVelocity.y, -1.0f);    // the ball was falling onto it
}

TEST(Rigidbody, ForceActsForOneStepOnly) {
    World world;
    GameObject* box = GameObject::Create("box");
    box->AddComponent<BoxCollider>();
    auto* rb = box->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(2);
    world.Step(0.02f);
    rb->AddForce(Vector3(100, 0, 0));
    world.Step(0.02f);
    // Acceleration is force over mass, 100 / 2 = 50, and one step of 0.02 turns it into a velocity
    // of 1.
    EXPECT_NEAR(rb->velocity().x, 100.0f / 2 * 0.02f, 1e-3f);
    world.Step(0.02f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);  // no further acceleration
    // VelocityChange is applied without dividing by the mass of 2; otherwise z would end at 1.5.
    rb->AddForce(Vector3(0, 0, 3), ForceMode::VelocityChange);
    world.Step(0.02f);
    EXPECT_NEAR(rb->velocity().z, 3.0f, 1e-3f);
}

TEST(Rigidbody, KinematicFollowsItsTransformAndTriggersOnTheBodyFollowIt) {
    World world;
    std::vector<std::string> log;
    GameObject* carrier = GameObject::Create("carrier");
    carrier->AddComponent<SphereCollider>()->SetIsTrigger(true);
    auto* rb = carrier->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* rec = carrier->AddComponent<test::PhysicsRecorder>();
    rec->out = &log;
    test::MakeBox("pillar", Vector3(5, 0, 0), Vector3(1));
    // The pillar spans x 4.5 to 5.5, out of reach of the carrier at the origin, so the single
    // enter must come from the second step.
    world.Step(0.02f);
    carrier->transform()->SetPosition(Vector3(5, 0, 0));
    world.Step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"enter:pillar"}));
    EXPECT_NEAR(carrier->transform()->position().x, 5.0f, 1e-5f);
}

TEST(Physics, WorldFollowsCreationAndDestruction) {
    World world;
    auto& pw = PhysicsWorld::Of(world);
    GameObject* a = test::MakeBox("a", Vector3(0), Vector3(1))->gameObject();
    test::MakeBox("b", Vector3(3, 0, 0), Vector3(1));
    world.Step(0.02f);
    EXPECT_EQ(pw.stats().colliders, 2);
    Destroy(a);
    world.Step(0.02f);
    EXPECT_EQ(pw.stats().colliders, 1);
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0)));
    EXPECT_TRUE(Physics::Raycast(Vector3(3, 5, 0), Vector3(0, -1, 0)));
}

TEST(Collider, BoundsFollowTransformAndScale) {
    World world;
    BoxCollider* b = test::MakeBox("b", Vector3(1, 2, 3), Vector3(2, 4, 6));
    b->transform()->SetLocalScale(Vector3(2, 1, 1));
    Bounds bb = b->bounds();
    // Extents are half sizes after scaling: x is 2 * 2 / 2 = 2, y is 4 / 2 = 2, z is 6 / 2 = 3. No
    // step runs in between, so bounds() must already reflect the new scale.
    EXPECT_NEAR(bb.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(bb.extents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(bb.extents.z, 3.0f, 1e-5f);
    EXPECT_NEAR(bb.center.z, 3.0f, 1e-5f);
    auto* s = b->gameObject()->AddComponent<SphereCollider>();
    s->SetRadius(1.5f);
    // The radius of 1.5 is multiplied by the x scale of 2 even on the y axis, whose own scale is
    // 1.
    EXPECT_NEAR(s->bounds().extents.y, 3.0f, 1e-5f);  // largest scale axis
}

}  // namespace
