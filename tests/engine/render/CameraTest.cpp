/*
 * Checks how a camera maps points between world and screen, and which camera is picked as the main
 * one. The fixture sets the screen to 1280 by 720 before each test, and the expected pixel numbers
 * follow from that size. Projected points are compared within tolerances, the choice of camera by
 * pointer.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace tf {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1280, 720); }
    Camera* MakeCamera(const char* tag, float depth) {
        GameObject* g = GameObject::Create("Cam");
        g->tag = tag;
        Camera* c = g->AddComponent<Camera>();
        c->depth = depth;
        return c;
    }
    World world;
};

TEST_F(CameraTest, ProjectsWithTopLeftOriginAndDepthInFront) {
    Camera* cam = MakeCamera("MainCamera", 0);
    cam->transform()->SetPosition(Vector3(0, 0, -10));
    Vector3 centre = cam->WorldToScreenPoint(Vector3(0, 0, 0));
    // The unturned camera looks along +z, so a point on its axis lands at half of 1280 by 720. The
    // z result is the distance in front: 0 - (-10) = 10.
    EXPECT_NEAR(centre.x, 640, 1e-2f);
    EXPECT_NEAR(centre.y, 360, 1e-2f);
    EXPECT_NEAR(centre.z, 10, 1e-3f);
    // Up and right in the world: up and right on screen (smaller y, larger x).
    Vector3 p = cam->WorldToScreenPoint(Vector3(1, 1, 0));
    EXPECT_GT(p.x, 640);
    EXPECT_LT(p.y, 360);
    // Behind the camera: negative depth.
    EXPECT_LT(cam->WorldToScreenPoint(Vector3(0, 0, -20)).z, 0);
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughTheProjectedPoint) {
    Camera* cam = MakeCamera("MainCamera", 0);
    cam->transform()->SetPosition(Vector3(3, 5, -8));
    cam->transform()->LookAt(Vector3(0, 0, 4));
    for (Vector3 world : {Vector3(0, 0, 4), Vector3(-2, 1, 7), Vector3(4, -1, 2)}) {
        Vector3 s = cam->WorldToScreenPoint(world);
        Ray r = cam->ScreenPointToRay(Vector2(s.x, s.y));
        Vector3 toPoint = world - r.origin;
        float along = glm::dot(toPoint, r.direction);
        EXPECT_GT(along, 0);
        // The point's offset from its nearest spot on the ray may be at most a thousandth of its
        // distance from the origin. This relies on a direction of unit length.
        EXPECT_LT(glm::length(toPoint - r.direction * along), 1e-3f * glm::length(toPoint));
        EXPECT_NEAR(glm::length(cam->ScreenToWorldPoint(s) - world), 0, 1e-3f);
    }
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCameraOfHighestDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = MakeCamera("Untagged", 5);
    Camera* low = MakeCamera("MainCamera", 0);
    Camera* high = MakeCamera("MainCamera", 2);
    EXPECT_EQ(Camera::main(), high);
    high->SetEnabled(false);
    EXPECT_EQ(Camera::main(), low);
    low->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    Destroy(high->gameObject());
    world.Step(0.02f);
    // The inactive low camera is not listed either, so only the untagged one is left.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], untagged);
}

}  // namespace
}  // namespace tf
