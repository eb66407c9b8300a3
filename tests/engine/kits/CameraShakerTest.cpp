// The camera shaker: its defaults and intensity curve, the shake started by enabling it, its end
// after the duration with the camera back where it was, restart, one running shaker at a time,
// jolts along the camera-to-shaker line scaled by distance, and the same shake for the same seed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/CameraShaker.h"
#include "engine/kits/KitReflect.h"
#include "engine/render/Camera.h"

namespace tf::test {
namespace {

// Fifty frames make a second, so a shake of the default 2 s lasts about 100 steps.
constexpr float kStep = 0.02f;

// The camera rests at camAt and camFacing, and Moved and Turned measure the shake as the
// difference from that pose. A test that moves the camera for other reasons would make both
// readings meaningless.
class Shaker : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    GameObject* cam = nullptr;
    const Vector3 camAt{0, 3, -10};
    const Quaternion camFacing = math::Euler(10, 5, 0);

    Shaker() {
        RegisterKitTypes();
        cam = GameObject::Create("Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform()->SetPositionAndRotation(camAt, camFacing);
    }

    // An inactive shaker at `at`, aimed at the camera.
    CameraShaker* Make(const Vector3& at = {0, 1, 0}, int seed = 1) {
        GameObject* g = GameObject::Create("Shaker");
        // Deactivated before the component is added, so that the camera and the seed are in place
        // when a test activates the object and thereby starts the shake.
        g->SetActive(false);
        g->transform()->SetPosition(at);
        auto* s = g->AddComponent<CameraShaker>();
        s->cameraTransform = cam->transform();
        s->seed = seed;
        return s;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kStep);
    }
    Vector3 Moved() const { return cam->transform()->position() - camAt; }
    float Turned() const { return math::Angle(cam->transform()->rotation(), camFacing); }
};

TEST_F(Shaker, DefaultsAndAnIntensityThatEasesFromOneToZero) {
    // A bare component without a GameObject is enough, as the defaults and the curve need no
    // scene.
    CameraShaker s;
    EXPECT_FLOAT_EQ(s.duration, 2);
    EXPECT_FLOAT_EQ(s.speed, 22);
    EXPECT_FLOAT_EQ(s.magnitude, 1);
    EXPECT_FLOAT_EQ(s.distanceFalloff, 100);
    EXPECT_FLOAT_EQ(s.rotationDamping, 2);
    EXPECT_FLOAT_EQ(s.IntensityAt(0), 1);
    // The argument is the fraction of the duration that has passed, not seconds: 1 gives zero
    // although the duration is 2.
    EXPECT_FLOAT_EQ(s.IntensityAt(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(s.IntensityAt(1), 0);
    // A straight line would give 0.9 here and 0.1 at the other end, so the bounds 0.95 and 0.05
    // require a curve that is flat at both ends.
    EXPECT_GT(s.IntensityAt(0.1f), 0.95f) << "eases out of the start";
    EXPECT_LT(s.IntensityAt(0.9f), 0.05f) << "eases into the end";
}

TEST_F(Shaker, EnablingShakesOnTheNextFrameUntilTheDurationThenPutsTheCameraBack) {
    CameraShaker* s = Make();
    s->gameObject()->SetActive(true);
    // Activation alone does not start the shake. It begins within the next Step.
    EXPECT_FALSE(s->shaking());
    Step();
    EXPECT_TRUE(s->shaking());
    EXPECT_EQ(CameraShaker::running(), s);
    float most = 0, mostTurn = 0;
    // The limit of 5 s keeps a shake that never ends from hanging the test, and the check of the
    // elapsed time below then fails.
    while (s->shaking() && Time::time() < 5) {
        most = std::max(most, glm::length(Moved()));
        mostTurn = std::max(mostTurn, Turned());
        Step();
    }
    EXPECT_GT(most, 0.05f);
    EXPECT_LE(most, CameraShaker::kJoltUnits + 1e-4f);
    EXPECT_GT(mostTurn, 0.2f);
    // The shake can end only on a frame, so it may overshoot 2 s by up to one step of 0.02 s, and
    // 0.03 allows for that.
    EXPECT_NEAR(s->elapsed(), 2, 0.03f) << "ends after the duration";
    EXPECT_LT(glm::length(Moved()), 1e-4f);
    EXPECT_LT(Turned(), 0.01f);
    EXPECT_EQ(CameraShaker::running(), nullptr);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
}

TEST_F(Shaker, JoltsAlongTheLineToTheShakerScaledByDistance) {
    // Camera and shaker share x and y, so a jolt along the line between them changes only z. The
    // camera itself is tilted by Euler(10, 5, 0), so a jolt along its own forward direction would
    // show in x and y.
    CameraShaker* s = Make({0, 3, 10});  // straight ahead of the camera along +Z, 20 away
    s->rotationDamping = 1e6f;           // no rotation to speak of
    s->gameObject()->SetActive(true);
    float near = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        const Vector3 m = Moved();
        EXPECT_NEAR(m.x, 0, 1e-4f);
        EXPECT_NEAR(m.y, 0, 1e-4f);
        near = std::max(near, std::fabs(m.z));
    }
    EXPECT_GT(near, 0.05f);
    EXPECT_LE(near, CameraShaker::kJoltUnits * 0.8f + 1e-4f) << "20 of 100 units away: 0.8";
    // The distance is 20 and the falloff 100, which gives 1 - 20 / 100 = 0.8.
    EXPECT_FLOAT_EQ(s->DistanceFactor(camAt), 0.8f);

    s->StopShake();
    // By the same sum 1 - 20 / 15 would be negative. The factor has to stop at 0, or the camera
    // would be jolted the opposite way.
    s->distanceFalloff = 15;  // the camera is beyond the falloff
    s->Restart();
    for (int i = 0; i < 20; ++i) {
        Step();
        EXPECT_LT(glm::length(Moved()), 1e-5f);
    }
    EXPECT_FLOAT_EQ(s->DistanceFactor(camAt), 0);
}

TEST_F(Shaker, RestartBeginsAgainFromTheStart) {
    CameraShaker* s = Make();
    s->gameObject()->SetActive(true);
    // Thirty steps are 0.6 s, so the shake is well under way but not over when it is restarted.
    Step(30);
    ASSERT_GT(s->elapsed(), 0.5f);
    s->Restart();
    EXPECT_FLOAT_EQ(s->elapsed(), 0);
    Step(120);  // past the end
    EXPECT_FALSE(s->shaking());
    s->Restart();
    // No Step lies between Restart and this check: unlike activation, Restart begins at once, and
    // it also works on a shake that has already ended.
    EXPECT_TRUE(s->shaking());
    Step(200);
    EXPECT_LT(glm::length(Moved()), 1e-4f);
}

TEST_F(Shaker, EnablingASecondShakerStopsTheFirst) {
    CameraShaker* first = Make();
    CameraShaker* second = Make({2, 1, 0});
    first->gameObject()->SetActive(true);
    Step(10);
    second->gameObject()->SetActive(true);
    EXPECT_TRUE(first->shaking()) << "until the second one starts, on the next frame";
    // The second shaker takes over while the first has the camera displaced. If it took that
    // displaced pose for the resting one, the offset would remain after its own end, which the
    // checks after 150 steps (3 s) would catch.
    Step();
    EXPECT_FALSE(first->shaking());
    EXPECT_TRUE(second->shaking());
    EXPECT_EQ(CameraShaker::running(), second);
    Step(150);
    EXPECT_LT(glm::length(Moved()), 1e-4f) << "neither leaves an offset behind";
    EXPECT_LT(Turned(), 0.01f);
}

TEST_F(Shaker, DisablingStopsTheShakeAndPutsTheCameraBack) {
    CameraShaker* s = Make();
    s->gameObject()->SetActive(true);
    Step(7);
    ASSERT_GT(glm::length(Moved()), 0);
    s->gameObject()->SetActive(false);
    // No frame runs after the deactivation, so the camera must be put back by the disabling itself
    // and not on a later update.
    EXPECT_FALSE(s->shaking());
    EXPECT_LT(glm::length(Moved()), 1e-5f);
}

TEST_F(Shaker, TheSameSeedGivesTheSameShakeAndAnotherSeedAnother) {
    auto record = [&](int seed) {
        // Each recording begins from the same pose and ends by disabling its shaker, so nothing of
        // one shake reaches the next.
        cam->transform()->SetPositionAndRotation(camAt, camFacing);
        CameraShaker* s = Make({0, 1, 0}, seed);
        s->gameObject()->SetActive(true);
        std::vector<float> zs;
        for (int i = 0; i < 25; ++i) {
            Step();
            zs.push_back(Moved().z);
        }
        s->gameObject()->SetActive(false);
        return zs;
    };
    const auto a = record(4), b = record(4), c = record(9);
    // The second recording starts 25 frames later in world time and must still match exactly, so
    // the shake may depend on its own elapsed time and seed but not on the world's clock.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(Shaker, ShakesTheMainCameraWhenNoneIsSetAndWarnsWithoutAny) {
    CameraShaker* s = Make();
    s->cameraTransform = nullptr;
    s->gameObject()->SetActive(true);
    Step(3);
    EXPECT_TRUE(s->shaking());
    EXPECT_GT(glm::length(Moved()), 0);
    s->gameObject()->SetActive(false);
    // The only camera is now inactive, so the next activation has to look for one again, find none
    // and warn once instead of shaking.
    cam->SetActive(false);
    s->gameObject()->SetActive(true);
    Step();
    EXPECT_FALSE(s->shaking());
    EXPECT_EQ(log.CountContaining("no camera to shake"), 1);
}

}  // namespace
}  // namespace tf::test
