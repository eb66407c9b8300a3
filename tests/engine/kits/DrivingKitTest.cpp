// The vehicle driving kit through the real physics world and the touch-control layer: the bus
// accelerates, steers, brakes, reverses and stops on flat ground, climbs a ramp, pushes a lighter
// body aside and reports a hard knock; its chase camera stays behind it and out of walls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/ChaseCamera.h"
#include "engine/kits/VehicleDriver.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace tf::test {
namespace {

// Drives a vehicle with scripted input axes through a stepped physics world and checks the motion
// that results. The fixture lays a ground slab with its top at y = 0; a test must call MakeBus
// before it drives, because bus, driver and pos() have no object until then. An axis keeps its
// value over the following steps until it is set again, so each phase of a test starts from the
// speed and heading the phase before it left.
constexpr float kStep = 1.0f / 60.0f;

// Heading in degrees: 0 along +Z, 90 along +X, negative toward -X. It wraps at 180, so a turn of
// 200 degrees would read as -160.
float Yaw(const Transform* t) {
    const Vector3 f = t->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Places the box by its centre: the ground, 1 thick at y = -0.5, has its top at 0. It gets no
// Rigidbody.
GameObject* StaticBox(const char* name, const Vector3& pos, const Vector3& size,
                      const Vector3& euler = Vector3(0)) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPositionAndRotation(pos, math::Euler(euler));
    g->AddComponent<BoxCollider>()->SetSize(size);
    return g;
}

class DrivingKit : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    ScriptedInput* input = nullptr;
    GameObject* bus = nullptr;
    VehicleDriver* driver = nullptr;

    DrivingKit() {
        input = &InputSystem::Install(world).scripted();
        StaticBox("Ground", {0, -0.5f, 0}, {600, 1, 600});
    }
    // The bus as the vehicle form carries it: a heavy body whose box clears the ground, driven.
    void MakeBus(const Vector3& at = Vector3(0), float yaw = 0) {
        bus = GameObject::Create("Bus");
        // Inactive while it is put together, so the driver first becomes active with the body,
        // mass and collider already set.
        bus->SetActive(false);
        bus->transform()->SetPositionAndRotation(at, math::Euler(0, yaw, 0));
        auto* rb = bus->AddComponent<Rigidbody>();
        rb->SetMass(4000);
        rb->SetFreezeRotation(true);
        auto* box = bus->AddComponent<BoxCollider>();
        box->SetSize({2.4f, 1.9f, 5.5f});
        // The box reaches from 0.5 to 2.4 in height, so at y = 0 it does not touch the ground. Its
        // nose is 2.75 ahead of the origin.
        box->SetCenter({0, 1.45f, 0});
        driver = bus->AddComponent<VehicleDriver>();
        bus->SetActive(true);
    }
    void Run(float seconds) {
        // The added half rounds to the nearest step, so a quotient just under 90 for 1.5 s does
        // not lose one.
        for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) world.Step(kStep);
    }
    Vector3 pos() const { return bus->transform()->position(); }
};

TEST_F(DrivingKit, AcceleratesSteersBrakesReversesAndStopsOnFlatGround) {
    MakeBus();
    Run(0.5f);
    EXPECT_NEAR(pos().y, 0, 0.05f) << "rests on its wheels";
    EXPECT_EQ(driver->groundedWheels(), 4);
    EXPECT_LT(glm::length(pos()), 0.05f) << "no throttle, no creep";

    input->SetAxis("Vertical", 1);
    Run(1);
    const float after1 = driver->forwardSpeed();
    Run(2);
    const float after3 = driver->forwardSpeed();
    EXPECT_GT(after1, 4);
    EXPECT_GT(after3, after1 + 5) << "keeps accelerating";
    EXPECT_LE(after3, driver->maxSpeed + 0.01f);
    EXPECT_GT(pos().z, 20);
    EXPECT_LT(std::fabs(pos().x), 0.05f) << "straight ahead without steering";
    EXPECT_NEAR(pos().y, 0, 0.05f);

    input->SetAxis("Horizontal", 1);
    Run(1.5f);
    input->SetAxis("Horizontal", 0);
    const float turned = Yaw(bus->transform());
    EXPECT_GT(turned, 45) << "steers right";
    Run(0.5f);
    const Vector3 v = bus->GetComponent<Rigidbody>()->velocity();
    // A dot of 0.98 allows about 11 degrees between the direction of travel and the nose.
    EXPECT_GT(glm::dot(glm::normalize(v), bus->transform()->forward()), 0.98f)
        << "the grip keeps it going where it points";

    input->SetAxis("Vertical", -1);
    // Negative means not stopped yet. The search gives up after 600 steps, 10 s, and the ASSERT_GE
    // then fails.
    float stopAt = -1;
    for (int i = 0; i < 600 && stopAt < 0; ++i) {
        world.Step(kStep);
        if (driver->forwardSpeed() <= 0.3f) stopAt = float(i) * kStep;
    }
    ASSERT_GE(stopAt, 0) << "brakes to a stop";
    EXPECT_LT(stopAt, 2.5f);
    // The axis is still at -1: the input that braked now drives backwards.
    Run(1.5f);
    EXPECT_LT(driver->forwardSpeed(), -2) << "held back, it reverses";
    input->SetAxis("Vertical", 0);
    Run(6);
    EXPECT_NEAR(driver->forwardSpeed(), 0, 0.05f) << "and rolls to a stop by itself";
    const Vector3 rest = pos();
    Run(1);
    EXPECT_LT(glm::length(pos() - rest), 0.02f);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0) << ::testing::PrintToString(log.Lines());
}

TEST_F(DrivingKit, TheHandbrakeLetsTheTailSlideAndSlowsIt) {
    struct Case {
        bool handbrake;
    };
    float slip[2] = {0, 0}, speed[2] = {0, 0};
    for (const Case c : {Case{false}, Case{true}}) {
        MakeBus({c.handbrake ? 40.f : -40.f, 0, 0});
        input->SetAxis("Vertical", 1);
        Run(2.5f);
        // Both runs coast through the turn, so the handbrake is the only difference between them.
        input->SetAxis("Vertical", 0);
        if (c.handbrake) input->HoldButton("Handbrake");
        input->SetAxis("Horizontal", 1);
        float most = 0;
        for (int i = 0; i < 60; ++i) {
            world.Step(kStep);
            const Vector3 v = bus->GetComponent<Rigidbody>()->velocity();
            // The velocity's part along the bus's right axis is its slip; the largest over one
            // second is kept, to whichever side.
            most = std::max(most, std::fabs(glm::dot(v, bus->transform()->right())));
        }
        slip[c.handbrake] = most;
        speed[c.handbrake] = driver->forwardSpeed();
        // The scripted input outlives the bus, so a held button or axis would carry over into the
        // next case.
        input->SetAxis("Horizontal", 0);
        input->ReleaseButton("Handbrake");
        Destroy(bus);
        Run(0.1f);
    }
    EXPECT_GT(slip[1], slip[0] * 2) << "the tail slides out with the handbrake";
    EXPECT_LT(speed[1], speed[0] - 2) << "and it slows down";
}

TEST_F(DrivingKit, ClimbsARampOntoADeck) {
    // A 10-degree ramp rising along +Z from z = 10, onto a deck 3.5 m up.
    const float slope = 10, len = 20;
    const float rise = len * std::sin(glm::radians(slope));
    const float run = len * std::cos(glm::radians(slope));
    // The middle of the top face belongs at rise / 2, about 1.74, and the box's centre lies 0.5 *
    // cos(10 degrees) = 0.49 lower, at 1.24. The negative pitch lifts the +Z end.
    StaticBox("Ramp", {0, rise / 2 - 0.5f * std::cos(glm::radians(slope)), 10 + run / 2},
              {10, 1, len}, {-slope, 0, 0});
    StaticBox("Deck", {0, rise - 0.5f, 10 + run + 20}, {10, 1, 40});
    MakeBus();
    input->SetAxis("Vertical", 1);
    float pitchOnRamp = 0;
    for (int i = 0; i < 600 && pos().z < 10 + run + 10; ++i) {
        world.Step(kStep);
        // From z = 16 to about 25.7 the whole 5.5-long bus is over the slope, clear of both edges.
        // forward().y is the sine of the pitch, hence the asin below.
        if (pos().z > 16 && pos().z < 10 + run - 4)
            pitchOnRamp = std::max(pitchOnRamp, bus->transform()->forward().y);
    }
    EXPECT_GT(pos().z, 10 + run + 8) << "it got up the ramp";
    EXPECT_NEAR(pos().y, rise, 0.1f) << "and drives on the deck";
    EXPECT_NEAR(std::asin(pitchOnRamp), glm::radians(slope), glm::radians(2.5f))
        << "nose up along the ramp";
    EXPECT_EQ(driver->groundedWheels(), 4);
}

TEST_F(DrivingKit, PushesALighterCarAsideAndReportsAHardKnock) {
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 0, 25});
    auto* crb = car->AddComponent<Rigidbody>();
    crb->SetMass(900);
    crb->SetFreezeRotation(true);
    auto* cbox = car->AddComponent<BoxCollider>();
    cbox->SetSize({1.9f, 1.4f, 4.2f});
    cbox->SetCenter({0, 0.75f, 0});
    StaticBox("Wall", {0, 3, 90}, {20, 6, 1});
    MakeBus();
    int knocks = 0, damage = 0;
    // The counters are captured by reference, so the bus must not be stepped once this test body
    // has returned.
    driver->onHardImpact.AddListener([&](int d) {
        ++knocks;
        damage += d;
    });
    input->SetAxis("Vertical", 1);
    Run(3.5f);
    EXPECT_GT(car->transform()->position().z, 30) << "the car was shoved ahead";
    EXPECT_LT(std::fabs(car->transform()->position().y), 0.3f) << "along the ground";
    // The car pushed off the bus's path, straight on into the wall at speed.
    car->transform()->SetPosition({30, 0, 0});
    // Knocks from shoving the car are dropped, so the counts below concern only the clear road and
    // then the wall.
    knocks = damage = 0;
    // At z = 80 the nose is near 82.75, still short of the wall's face at 89.5.
    for (int i = 0; i < 900 && pos().z < 80; ++i) world.Step(kStep);
    EXPECT_EQ(knocks, 0) << "a clear road knocks nothing";
    Run(2);
    ASSERT_EQ(knocks, 1);
    EXPECT_GT(damage, 0);
    EXPECT_LT(pos().z, 90 - 0.5f - 2.75f + 0.2f) << "the wall stopped it";
    EXPECT_NEAR(driver->forwardSpeed(), 0, 0.5f);
}

TEST_F(DrivingKit, TheChaseCameraComesUpBehindFollowsTheTurnAndStaysOutOfWalls) {
    MakeBus({0, 0, 0}, 90);
    GameObject* camObj = GameObject::Create("Cam");
    camObj->SetActive(false);
    auto* cam = camObj->AddComponent<ChaseCamera>();
    cam->target = bus->transform();
    // The target is set before activation, and no step runs before the next checks: the camera
    // must take its place on activation.
    camObj->SetActive(true);
    Vector3 behind = pos() - camObj->transform()->position();
    behind.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(behind), bus->transform()->forward()), 0.99f)
        << "straight behind at once";
    // The distance counts from the look point, not the bus's origin, so lookOffset is subtracted
    // from the camera's offset.
    EXPECT_NEAR(cam->currentDistance(),
                glm::length(Vector3(0, cam->height, -cam->distance) - cam->lookOffset), 0.01f);

    input->SetAxis("Vertical", 1);
    input->SetAxis("Horizontal", -1);
    Run(2.5f);
    input->SetAxis("Horizontal", 0);
    Run(1.5f);
    behind = pos() - camObj->transform()->position();
    behind.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(behind), bus->transform()->forward()), 0.95f)
        << "swung round after the turn";

    // A building right behind the bus: the camera comes in front of it, never inside it.
    input->SetAxis("Vertical", -1);
    for (int i = 0; i < 600 && driver->forwardSpeed() > 0.3f; ++i) world.Step(kStep);
    input->SetAxis("Vertical", 0);
    Run(1);
    const Vector3 back = -bus->transform()->forward();
    // Centred 6 behind and 2 thick, its near face is 5 from the bus's origin once it is turned to
    // match. Raised by 10, its base is level with the bus.
    GameObject* wall = StaticBox("Building", pos() + back * 6.0f + Vector3(0, 10, 0), {30, 20, 2});
    wall->transform()->SetRotation(bus->transform()->rotation());
    Physics::SyncTransforms();
    Run(0.2f);
    EXPECT_LT(cam->currentDistance(), 6.5f);
    const Vector3 c = camObj->transform()->position();
    // In the wall's own space the box has half sizes 15, 10 and 1 along the axes, so three
    // comparisons decide whether the camera is inside.
    const Vector3 local = wall->transform()->InverseTransformPoint(c);
    EXPECT_FALSE(std::fabs(local.x) < 15 && std::fabs(local.y) < 10 && std::fabs(local.z) < 1)
        << "the camera is inside the building";
    EXPECT_GT(glm::dot(c - pos(), back), 1.0f) << "still behind the bus";
}

}  // namespace
}  // namespace tf::test
