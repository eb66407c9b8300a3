// The shipped bus on the shipped gameplay scene, driven through its on-screen pedals: a Transport
// level starts with it, it drives along the street with its chase camera behind it, traffic
// comes up around it on the lanes and pedestrians walk the sidewalks; its animator walks and runs
// on its speed, a hit plays its hurt.
#include <cmath>

#include "engine/input/OnScreenControls.h"
#include "engine/kits/ChaseCamera.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/Pedestrians.h"
#include "engine/kits/Traffic.h"
#include "engine/kits/VehicleDriver.h"
#include "game/combat/HealthController.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

constexpr const char* kPedals = "CanvasHUD/MainControls/VehicleControls/";

class ShippedDriving : public ShippedGame {
protected:
    // Transport level 1, past its instruction: the bus at its start, the traffic switched on.
    tf::GameObject* StartTransport() {
        OpenLevel(game::LevelType::Transport, 0);
        game::GameManager* gm = GM();
        EXPECT_NE(gm, nullptr);
        if (!gm) return nullptr;
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
        EXPECT_EQ(gm->C_Player, 1) << "a Transport level starts with the vehicle";
        return gm->Players[1].player.get();
    }
    // A finger on an on-screen pedal, held until Lift.
    tf::VirtualButton* Press(const std::string& name) {
        tf::GameObject* g = Get(std::string(kPedals) + name);
        if (!g || !g->activeInHierarchy()) {
            ADD_FAILURE() << name << " is not up";
            return nullptr;
        }
        auto* b = g->GetComponent<tf::VirtualButton>();
        if (b) b->PointerDown(1);
        return b;
    }
    static void Lift(tf::VirtualButton* b) {
        if (b) b->PointerUp(1);
    }
    tf::CityGenerator* City() const {
        tf::GameObject* g = Find("City");
        return g ? g->GetComponent<tf::CityGenerator>() : nullptr;
    }
};

TEST_F(ShippedDriving, ATransportLevelDrivesTheBusAlongTheStreetIntoTraffic) {
    tf::GameObject* bus = StartTransport();
    ASSERT_NE(bus, nullptr);
    auto* driver = bus->GetComponent<tf::VehicleDriver>();
    ASSERT_NE(driver, nullptr) << "the vehicle form drives";
    tf::CityGenerator* city = City();
    ASSERT_NE(city, nullptr);
    EXPECT_FALSE(Find(std::string(kPedals) + "Jump")) << "no Jump button in the bus";
    tf::GameObject* cam = GM()->MainCamera.get();
    ASSERT_TRUE(cam && cam->activeInHierarchy() && cam->GetComponent<tf::ChaseCamera>());

    const tf::Vector3 from = bus->transform()->position();
    const tf::Vector3 ahead = bus->transform()->forward();
    tf::VirtualButton* gas = Press("Gas");
    float most = 0;
    for (int i = 0; i < int(4 / kStep); ++i) {
        Step();
        most = std::max(most, driver->forwardSpeed());
        ASSERT_TRUE(city->IsOnStreet(bus->transform()->position())) << "left the street";
        // The chase camera is behind the bus and outside every building.
        const tf::Vector3 c = cam->transform()->position();
        for (const auto& b : city->Buildings())
            ASSERT_FALSE(std::fabs(c.x - b.center.x) < b.size.x / 2 &&
                         std::fabs(c.z - b.center.z) < b.size.z / 2 && c.y < b.size.y)
                << "the camera is inside a building";
    }
    Lift(gas);
    const tf::Vector3 went = bus->transform()->position() - from;
    EXPECT_GT(glm::dot(went, ahead), 30) << "along the street it faced";
    EXPECT_LT(std::fabs(went.x * ahead.z - went.z * ahead.x), 1.5f) << "straight on";
    EXPECT_GT(most, 12);

    tf::VirtualButton* brake = Press("Brake");
    ASSERT_TRUE(RunUntil([&] { return driver->forwardSpeed() < 0.3f; }, 4)) << "the brake stops it";
    Lift(brake);

    // Traffic around it, up to the manager's maximum, and people on the sidewalks.
    Run(2);
    tf::TrafficManager* manager = tf::TrafficManager::live.get();
    ASSERT_NE(manager, nullptr);
    tf::GameObject* cars = GM()->NPC_Cars.get();
    tf::GameObject* people = GM()->NPC_Humans.get();
    ASSERT_TRUE(cars && cars->activeInHierarchy());
    ASSERT_TRUE(people && people->activeInHierarchy());
    const auto& kids = cars->transform()->children();
    EXPECT_EQ(int(kids.size()), manager->maxVehicles);
    int near = 0;
    for (tf::Transform* t : kids) {
        ASSERT_NE(t->gameObject()->GetComponent<tf::TrafficCar>(), nullptr);
        EXPECT_TRUE(city->IsOnStreet(t->position()));
        if (glm::length(t->position() - bus->transform()->position()) < 120) ++near;
    }
    EXPECT_GE(near, manager->maxVehicles / 2) << "around the bus";
    auto* walkers = people->GetComponent<tf::PedestrianSpawner>();
    ASSERT_NE(walkers, nullptr);
    EXPECT_EQ(int(walkers->pedestrians().size()), walkers->count);
    for (const auto& p : walkers->pedestrians())
        EXPECT_FALSE(city->IsOnStreet(p->transform()->position()));
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Error), 0) << ::testing::PrintToString(log.Lines());
}

TEST_F(ShippedDriving, TheBusWalksAndRunsOnItsSpeedAndAHitPlaysItsHurt) {
    tf::GameObject* bus = StartTransport();
    ASSERT_NE(bus, nullptr);
    StateTrail trail{bus->GetComponent<tf::Animator>()};
    ASSERT_NE(trail.animator, nullptr);
    auto play = [&](float seconds) {
        for (int i = 0; i < int(seconds / kStep); ++i) {
            Step();
            trail.Sample();
        }
    };
    tf::VirtualButton* gas = Press("Gas");
    play(0.6f);
    EXPECT_TRUE(trail.Saw("Walk"));
    EXPECT_FALSE(trail.Saw("Run"));
    play(2);
    EXPECT_TRUE(trail.Saw("Run")) << "fast";
    Lift(gas);
    auto* driver = bus->GetComponent<tf::VehicleDriver>();
    ASSERT_NE(driver, nullptr);
    tf::VirtualButton* brake = Press("Brake");
    for (int i = 0; i < 300 && driver->forwardSpeed() > 0.3f; ++i) play(kStep);
    Lift(brake);  // held on, it would back up
    play(1);
    EXPECT_EQ(trail.animator->currentStateName(), "Idle") << "stopped";
    auto* health = bus->GetComponent<game::HealthController>();
    ASSERT_NE(health, nullptr);
    const float before = health->CurrentHealth;
    health->ApplyDamage(5);
    play(0.5f);
    EXPECT_TRUE(trail.Saw("Hurt"));
    EXPECT_FLOAT_EQ(health->CurrentHealth, before - 5);
    EXPECT_EQ(ParameterWarnings(), 0) << ::testing::PrintToString(log.Lines());
}

}  // namespace
}  // namespace triform::e2e
