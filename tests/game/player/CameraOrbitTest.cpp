// An object that circles a point while looking at it: the pace of the circle in game time, a
// frozen game holding it still, and an object without a centre of its own turning in place.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/player/RotateCameraAround.h"

namespace game::test {
namespace {

constexpr float kStep = 0.02f;

class CameraOrbit : public ::testing::Test {
protected:
    tf::World world;
    tf::Ref<tf::GameObject> center;

    CameraOrbit() {
        RegisterGameTypes();
        center = tf::GameObject::Create("Center");
        center->transform()->SetPosition({5, 20, -3});
    }
    ~CameraOrbit() override { tf::Time::SetTimeScale(1); }

    // An orbiter 12 m east of the centre at the centre's height.
    RotateCameraAround* MakeOrbiter(bool withCenter = true) {
        tf::GameObject* g = tf::GameObject::Create("Orbiter");
        g->transform()->SetPosition(center->transform()->position() + tf::Vector3(12, 0, 0));
        auto* r = g->AddComponent<RotateCameraAround>();
        if (withCenter) r->ObjectLookAt = center->transform();
        return r;
    }
    void Run(float seconds) {
        for (int i = 0; i < int(std::lround(seconds / kStep)); ++i) world.Step(kStep);
    }
    // Heading about the vertical axis of the object's offset from the centre, degrees from +Z.
    float Bearing(const tf::Transform& t) const {
        const tf::Vector3 d = t.position() - center->transform()->position();
        return glm::degrees(std::atan2(d.x, d.z));
    }
    static void ExpectNear(const tf::Vector3& a, const tf::Vector3& b, float tolerance) {
        EXPECT_LT(glm::distance(a, b), tolerance)
            << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
    }
};

TEST_F(CameraOrbit, AtTheDefaultSpeedACircleTakesThirtySixSecondsFacingTheCentreThroughout) {
    RotateCameraAround* orbiter = MakeOrbiter();
    EXPECT_FLOAT_EQ(orbiter->speed, 10);
    tf::Transform* t = orbiter->transform();
    const tf::Vector3 start = t->position();
    const tf::Vector3 c = center->transform()->position();
    // Swinging about the vertical axis, it goes from east (90 degrees) through south, a quarter
    // circle every 9 s, keeping its distance and height.
    const float expected[] = {180, -90, 0, 90};
    for (float bearing : expected) {
        Run(9);
        EXPECT_NEAR(std::remainder(Bearing(*t) - bearing, 360.0f), 0, 0.5f);
        EXPECT_NEAR(glm::distance(t->position(), c), 12, 0.01f);
        EXPECT_NEAR(t->position().y, c.y, 1e-3f);
        // It looks at the centre: its forward axis points at it.
        const tf::Vector3 toCenter = glm::normalize(c - t->position());
        EXPECT_GT(glm::dot(t->forward(), toCenter), 0.999f);
    }
    ExpectNear(t->position(), start, 0.1f);
}

TEST_F(CameraOrbit, AFrozenGameHoldsItStillAndItMovesOnWhenTimeRunsAgain) {
    RotateCameraAround* orbiter = MakeOrbiter();
    orbiter->speed = 30;
    tf::Transform* t = orbiter->transform();
    Run(1);
    const tf::Vector3 before = t->position();
    const tf::Quaternion facing = t->rotation();
    tf::Time::SetTimeScale(0);
    Run(5);
    ExpectNear(t->position(), before, 1e-4f);
    EXPECT_LT(tf::math::Angle(t->rotation(), facing), 0.01f);
    tf::Time::SetTimeScale(1);
    Run(1);
    EXPECT_NEAR(glm::distance(t->position(), before), 2 * 12 * std::sin(glm::radians(15.0f)),
                0.05f);
}

TEST_F(CameraOrbit, WithoutACentreItTurnsInPlaceAboutItsOwnPosition) {
    RotateCameraAround* orbiter = MakeOrbiter(false);
    orbiter->speed = 45;
    tf::Transform* t = orbiter->transform();
    const tf::Vector3 at = t->position();
    Run(2);
    EXPECT_EQ(orbiter->ObjectLookAt.get(), t);
    ExpectNear(t->position(), at, 1e-4f);
    // 90 degrees to the right of +Z.
    EXPECT_GT(glm::dot(t->forward(), tf::Vector3(1, 0, 0)), 0.999f);
}

}  // namespace
}  // namespace game::test
