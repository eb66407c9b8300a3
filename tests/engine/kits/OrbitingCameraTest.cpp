/*
 * Runs the orbiting camera in a bare world at a fixed step of 0.02 s and compares its pose with
 * the circle computed independently from centre, radius, height and angle. The parameterised test
 * covers forward, backward and zero speed, and the last test stops the world's clock and restarts
 * it.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/kits/OrbitingCamera.h"

namespace tf {
namespace {

struct OrbitCase {
    float speed;
    int frames;
    float expectAngle;  // degrees after `frames` steps of 0.02 s, from 30
};

class Orbit : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(Orbit, StaysOnTheCircleLookingAtTheCentre) {
    const OrbitCase& c = GetParam();
    World world;
    GameObject* g = GameObject::Create("Cam");
    auto* orbit = g->AddComponent<OrbitingCamera>();
    orbit->center = Vector3(10, 2, -5);
    orbit->radius = 40;
    orbit->height = 25;
    orbit->speed = c.speed;
    orbit->angle = 30;
    // The angle is measured from +z towards +x. At 10 degrees a second, 50 steps make one second,
    // so 30 becomes 40 and the offset is about 25.7 in x and 30.6 in z.
    for (int i = 0; i < c.frames; ++i) world.Step(0.02f);
    const Vector3 p = g->transform()->position();
    const Vector3 rel = p - orbit->center;
    EXPECT_NEAR(glm::length(Vector2(rel.x, rel.z)), 40.0f, 1e-3f);
    EXPECT_NEAR(rel.y, 25.0f, 1e-3f);
    const float expected = c.expectAngle * math::kDeg2Rad;
    EXPECT_NEAR(rel.x, std::sin(expected) * 40, 0.05f);
    EXPECT_NEAR(rel.z, std::cos(expected) * 40, 0.05f);
    const Vector3 toCentre = glm::normalize(orbit->center - p);
    EXPECT_GT(glm::dot(g->transform()->forward(), toCentre), 0.9999f);
}

// Every frame, the first included, advances the angle by speed * dt.
INSTANTIATE_TEST_SUITE_P(Speeds, Orbit,
                         ::testing::Values(OrbitCase{10, 50, 30 + 10 * 0.02f * 50},
                                           OrbitCase{-90, 100, 30 - 90 * 0.02f * 100},
                                           OrbitCase{0, 10, 30}));

TEST(OrbitingCamera, HoldsStillWhileTimeIsStopped) {
    World world;
    GameObject* g = GameObject::Create("Cam");
    auto* orbit = g->AddComponent<OrbitingCamera>();
    world.Step(0.02f);
    const Vector3 before = g->transform()->position();
    // Steps still run at scale 0 but should add no angle, so the position is compared exactly,
    // without a tolerance.
    world.SetTimeScale(0);
    for (int i = 0; i < 20; ++i) world.Step(0.02f);
    EXPECT_EQ(g->transform()->position(), before);
    world.SetTimeScale(1);
    world.Step(0.02f);
    EXPECT_NE(g->transform()->position(), before);
    EXPECT_GT(orbit->angle, 0.0f);
}

}  // namespace
}  // namespace tf
