/*
 * Drives a character controller through small scenes and checks where it ends up and which
 * contacts it reports. Each test builds its own world with a ground box and asks for displacements
 * with Move; the tests that repeat moves step the world after each one. Move takes a distance per
 * call, not a speed, so the falling test has to integrate gravity itself.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace tf;

namespace {

constexpr float kStep = 0.02f;

// Ground: a 40 x 1 x 40 box whose top is at y = 0. The character's capsule (radius 0.5,
// height 2) is centred 1 above its origin, so origin y = 0 means standing on the ground.
struct CharacterScene {
    // Declared first so the world exists before the constructor body creates objects.
    World world;
    GameObject* hero;
    CharacterController* cc;
    CharacterScene() {
        test::MakeBox("ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
        hero = GameObject::Create("hero");
        cc = hero->AddComponent<CharacterController>();
        cc->SetCenter(Vector3(0, 1, 0));
        world.Step(kStep);
    }
    Vector3 pos() const { return hero->transform()->position(); }
};

struct GroundCase {
    const char* name;
    float startY;
    int frames;
    bool grounded;
};

class Grounded : public ::testing::TestWithParam<GroundCase> {};

TEST_P(Grounded, FollowsTheLastMove) {
    const GroundCase& c = GetParam();
    CharacterScene s;
    s.hero->transform()->SetPosition(Vector3(0, c.startY, 0));
    float fall = 0;
    for (int i = 0; i < c.frames; ++i) {
        // Speed gains 0.1962 each frame and the second kStep turns it into a distance: a drop from
        // 1 lands on frame 23, since 0.003924 * (1 + ... + 23) = 1.08.
        fall += -9.81f * kStep;
        s.cc->Move(Vector3(0, fall * kStep, 0));
        // Landing clears the speed, which would otherwise grow for as long as the character
        // stands; the next frame still asks for a small move down, so contact is tested again.
        if (s.cc->isGrounded()) fall = 0;
        s.world.Step(kStep);
    }
    EXPECT_EQ(s.cc->isGrounded(), c.grounded);
    if (c.grounded) {
        EXPECT_NEAR(s.pos().y, 0.0f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(CharacterController, Grounded,
                         ::testing::Values(GroundCase{"HighUpStillFalling", 50.0f, 5, false},
                                           GroundCase{"DroppedFromOneMetreLands", 1.0f, 40, true},
                                           GroundCase{"StandingStaysGrounded", 0.0f, 10, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterController, SlidesAlongAWallInsteadOfStopping) {
    CharacterScene s;
    test::MakeBox("wall", Vector3(2, 1.5f, 0), Vector3(1, 3, 20));  // face at x = 1.5
    // Diagonally into the wall: the x part is blocked, the z part carries on.
    uint32_t flags = 0;
    for (int i = 0; i < 20; ++i) {
        // Flags are gathered over all moves because the first ones, up to x = 0.8, end before the
        // wall.
        flags |= s.cc->Move(Vector3(0.2f, 0, 0.2f));
        s.world.Step(kStep);
    }
    EXPECT_TRUE(flags & kCollisionSides);
    EXPECT_LE(s.pos().x, 1.0f + 0.01f);  // radius 0.5 from the face
    EXPECT_GT(s.pos().x, 0.9f);
    EXPECT_GT(s.pos().z, 3.5f);
}

struct StepCase {
    const char* name;
    float ledge;  // height of the box in front
    bool climbs;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, ClimbsOnlyLedgesWithinStepOffset) {
    const StepCase& c = GetParam();
    CharacterScene s;
    s.cc->stepOffset = 0.4f;
    test::MakeBox("ledge", Vector3(3, c.ledge * 0.5f, 0), Vector3(2, c.ledge, 4));
    for (int i = 0; i < 40; ++i) {
        // 40 moves ask for 4 units in x against a box from x = 2 to 4; a blocked capsule stops
        // with its centre near 1.5. The downward part presses it onto the surface below.
        s.cc->Move(Vector3(0.1f, -0.05f, 0));
        s.world.Step(kStep);
    }
    if (c.climbs) {
        EXPECT_GT(s.pos().x, 2.5f);
        EXPECT_NEAR(s.pos().y, c.ledge, 0.06f);
    } else {
        EXPECT_LT(s.pos().x, 1.6f);
        EXPECT_NEAR(s.pos().y, 0.0f, 0.06f);
    }
}

INSTANTIATE_TEST_SUITE_P(CharacterController, Steps,
                         ::testing::Values(StepCase{"LowKerb", 0.25f, true},
                                           StepCase{"HighWall", 1.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterController, CeilingReportsAbove) {
    CharacterScene s;
    test::MakeBox("ceiling", Vector3(0, 2.6f, 0), Vector3(4, 1, 4));  // underside at 2.1
    // The capsule's top is at y = 2, so only about 0.1 of this rise fits below the ceiling.
    uint32_t f = s.cc->Move(Vector3(0, 1, 0));
    EXPECT_TRUE(f & kCollisionAbove);
    EXPECT_LT(s.pos().y, 0.15f);
}

TEST(CharacterController, TriggersSeeTheController) {
    CharacterScene s;
    std::vector<std::string> log;
    auto* zone = test::MakeBox("zone", Vector3(5, 1, 0), Vector3(2, 2, 2), true);
    auto* r = zone->gameObject()->AddComponent<test::PhysicsRecorder>();
    r->out = &log;
    for (int i = 0; i < 10; ++i) {
        // With radius 0.5 the capsule overlaps the zone, x = 4 to 6, after the moves to 4, 5 and 6
        // and is out at 7: three steps inside must still give one enter and one exit.
        s.cc->Move(Vector3(1, 0, 0));
        s.world.Step(kStep);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter:hero"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "exit:hero"), 1);
}

}  // namespace
