// The traffic kit in a generated city through the real physics world: the spawner keeps no more
// cars than the manager allows (and follows a raise), cars keep to the right-hand lane's centre
// line, stop behind an obstacle and drive on once it is gone, a wreck stops driving and leaves;
// pedestrians keep to the sidewalks and run from danger along them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/Pedestrians.h"
#include "engine/kits/Traffic.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace tf::test {
namespace {

// One step is a sixtieth of a second, so loop bounds written as 60 * n below are n seconds.
constexpr float kStep = 1.0f / 60.0f;

// Builds a seeded city, inactive templates and a spawner capped at six cars. The player stays
// where it was created until a test moves it, and pedestrians exist only in tests that call
// AddPedestrians.
class TrafficKit : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    CityGenerator* city = nullptr;
    GameObject* player = nullptr;
    GameObject* cars = nullptr;
    GameObject* people = nullptr;
    TrafficManager* manager = nullptr;
    TrafficSpawner* spawner = nullptr;
    PedestrianSpawner* walkers = nullptr;
    GameObject* carTemplate = nullptr;
    GameObject* personTemplate = nullptr;

    TrafficKit() {
        InputSystem::Install(world);
        GameObject* c = GameObject::Create("City");
        // Kept inactive until the block counts and the seed are set, so that the generator comes
        // up with these values and not its defaults.
        c->SetActive(false);
        city = c->AddComponent<CityGenerator>();
        city->blocksX = city->blocksZ = 5;
        city->seed = 3;
        c->SetActive(true);
        player = GameObject::Create("Player");
        // The templates live under an inactive root, as in the shipped scene.
        GameObject* templates = GameObject::Create("Templates");
        templates->SetActive(false);
        carTemplate = GameObject::Create("Car");
        carTemplate->transform()->SetParent(templates->transform());
        auto* rb = carTemplate->AddComponent<Rigidbody>();
        rb->SetMass(1000);
        // Gravity is off for a driving car, so the drop measured in the wreck test has to come
        // from the wrecking itself.
        rb->SetUseGravity(false);
        rb->SetFreezeRotation(true);
        auto* box = carTemplate->AddComponent<BoxCollider>();
        box->SetSize({1.9f, 1.3f, 4.2f});
        // The box is 1.3 m high around 0.9 m, so its underside sits 0.25 m above the car's origin
        // and clears the road.
        box->SetCenter({0, 0.9f, 0});
        carTemplate->AddComponent<TrafficCar>();
        carTemplate->AddComponent<VehicleRemoval>();
        personTemplate = GameObject::Create("Person");
        personTemplate->transform()->SetParent(templates->transform());
        personTemplate->AddComponent<Pedestrian>();

        cars = GameObject::Create("NPC_Cars");
        people = GameObject::Create("NPC_Humans");
        GameObject* t = GameObject::Create("Traffic");
        t->SetActive(false);
        manager = t->AddComponent<TrafficManager>();
        // Tests that want a different starting cap write it before their first step.
        manager->maxVehicles = 6;
        spawner = t->AddComponent<TrafficSpawner>();
        spawner->player = player;
        spawner->city = city;
        spawner->carParent = cars;
        spawner->carTemplates = {carTemplate};
        t->SetActive(true);
    }
    // Switches the group off while the spawner is added and filled in, so that it starts with its
    // templates and count already known.
    void AddPedestrians(int count) {
        people->SetActive(false);
        walkers = people->AddComponent<PedestrianSpawner>();
        walkers->traffic = spawner;
        walkers->city = city;
        walkers->templates = {personTemplate};
        walkers->count = count;
        people->SetActive(true);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(kStep);
    }
    // Adding a half rounds to the nearest step; plain truncation could lose one when the division
    // lands just below a whole number, such as 89.99 for 1.5 s.
    void Run(float seconds) { Step(int(seconds / kStep + 0.5f)); }
    // Counts the objects really parented to the group, as a cross-check on the spawner's own
    // liveCount.
    int CarsInGroup() const { return int(cars->transform()->children().size()); }
};

TEST_F(TrafficKit, NeverMoreCarsThanTheMaximumWhichARaiseByThreeLifts) {
    int most = 0;
    std::set<const TrafficCar*> seen;
    for (int i = 0; i < 300; ++i) {
        Step();
        most = std::max(most, CarsInGroup());
        ASSERT_LE(spawner->liveCount(), 6);
        ASSERT_LE(CarsInGroup(), 6);
        // Each car appears on a lane around the player, neither on top of it nor far away.
        for (const Ref<TrafficCar>& c : spawner->cars())
            if (seen.insert(c.get()).second) {
                // Taken after the step in which the car was first seen, when it may already have
                // moved a little, hence the half metre of slack at both limits.
                const float d =
                    glm::length(c->transform()->position() - player->transform()->position());
                EXPECT_GE(d, spawner->minSpawnDistance - 0.5f);
                EXPECT_LE(d, spawner->spawnRadius + 0.5f);
            }
    }
    EXPECT_EQ(most, 6) << "the spawner fills up to the maximum";
    EXPECT_EQ(spawner->liveCount(), 6);
    manager->maxVehicles += 3;
    for (int i = 0; i < 300; ++i) {
        Step();
        ASSERT_LE(CarsInGroup(), 9);
    }
    EXPECT_EQ(CarsInGroup(), 9);
    // The group switched off: nothing spawns, whatever the cap.
    cars->SetActive(false);
    // Raising the cap while the group is off shows that the group's state wins: the count stays at
    // 9, then 11 more cars arrive within a second of switching it back on.
    manager->maxVehicles = 20;
    Run(1);
    EXPECT_EQ(CarsInGroup(), 9);
    cars->SetActive(true);
    Run(1);
    EXPECT_EQ(CarsInGroup(), 20);
}

TEST_F(TrafficKit, CarsKeepToTheRightHandLaneAndFollowTheStreetsAroundThePlayer) {
    manager->maxVehicles = 10;
    const CityLanes lanes(*city);
    float worst = 0, nearLine = 0;
    int laneChanges = 0;
    // Indexed by position in the spawner's list, so its size has to cover the cap of 10 set above.
    // A slot starts with a default lane, so a car's first sighting can count as a change; that
    // accounts for at most one of the changes per slot.
    std::vector<Lane> last(10);
    for (int i = 0; i < 60 * 40; ++i) {
        Step();
        const auto& list = spawner->cars();
        for (size_t k = 0; k < list.size(); ++k) {
            const TrafficCar* car = list[k].get();
            ASSERT_NE(car, nullptr);
            const Vector3 p = car->transform()->position();
            ASSERT_LT(std::fabs(p.y), 0.05f);
            // Off a lane there is no centre line to measure against, and the slot keeps the last
            // lane so that the next one is compared with it.
            if (!car->onLane()) continue;
            const float along = lanes.Along(car->lane(), p);
            const float off = std::fabs(lanes.Lateral(car->lane(), p));
            // Two limits are gathered: a loose one over the whole lane, and a strict one that
            // leaves out the first 6 m and the last 3 m next to the crossings.
            if (along > 0 && along < lanes.LaneLength()) nearLine = std::max(nearLine, off);
            if (along > 6 && along < lanes.LaneLength() - 3) worst = std::max(worst, off);
            if (!(last[k] == car->lane())) ++laneChanges;
            last[k] = car->lane();
        }
    }
    EXPECT_LT(worst, 0.3f) << "off the lane's centre line (to the right of the street's)";
    // The 1.5 m kept in reserve is more than half the width of the car's box, 0.95 m.
    EXPECT_LT(nearLine, lanes.laneOffset() - 1.5f) << "over towards the oncoming lane";
    EXPECT_GT(laneChanges, 30) << "cars drive on through the crossings";

    // The player goes elsewhere: the cars left behind come back around it.
    player->transform()->SetPosition(lanes.CrossingPoint({5, 5}));
    Run(3);
    for (const Ref<TrafficCar>& c : spawner->cars())
        EXPECT_LE(glm::length(c->transform()->position() - player->transform()->position()),
                  spawner->recycleDistance + 10);
    EXPECT_EQ(spawner->liveCount(), 10);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0) << ::testing::PrintToString(log.Lines());
}

TEST_F(TrafficKit, ACarStopsBehindAnObstacleAndDrivesOnWhenItIsGone) {
    manager->maxVehicles = 0;  // only the car placed here
    const auto lanes = std::make_shared<const CityLanes>(*city);
    // The copy gets no parent, so the inactive template root does not hold it back, and it stays
    // out of the cars group.
    GameObject* lone = Instantiate(carTemplate, nullptr);
    lone->SetActive(true);
    auto* car = lone->GetComponent<TrafficCar>();
    const Lane lane{{1, 2}, {2, 2}};
    car->PlaceOnLane(lanes, lane, 0, 7);
    // A crate on the lane 22 m ahead.
    const Vector3 dir = lanes->Direction(lane);
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition(lanes->LaneStart(lane) + dir * 22.0f + Vector3(0, 1, 0));
    crate->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    Run(6);
    EXPECT_NEAR(car->speed(), 0, 0.05f) << "stopped";
    // Along gives the car's origin, so half its length is added to reach the bumper. The crate is
    // 2 m deep, which puts its near face at 22 - 1 = 21 m. A front at 19 m would leave a gap of 2
    // m.
    const float front = lanes->Along(lane, lone->transform()->position()) + car->halfLength;
    const float gap = 22 - 1 - front;
    EXPECT_GT(gap, 0.5f) << "without touching it";
    EXPECT_LT(gap, car->stopGap + 1.0f) << "close behind it";
    Destroy(crate);
    Run(3);
    EXPECT_GT(car->speed(), 5) << "the lane is clear again";
}

TEST_F(TrafficKit, AWreckStopsDrivingAndLeavesAndIsReplaced) {
    manager->maxVehicles = 3;
    Run(1);
    ASSERT_EQ(spawner->liveCount(), 3);
    TrafficCar* car = spawner->cars()[0].get();
    Run(2);
    ASSERT_GT(car->speed(), 2);
    // The Ref tests false once the object is destroyed, which the removal check relies on. The
    // plain car and removal pointers must not be used after that point.
    Ref<GameObject> wreck = car->gameObject();
    auto* removal = wreck->GetComponent<VehicleRemoval>();
    removal->kill = true;
    // Two seconds puts the first check, after 1 s, before the removal, and the second, after 2.5 s
    // in all, behind it.
    removal->timeLeft = 2;
    const Vector3 at = wreck->transform()->position();
    Run(1);
    EXPECT_TRUE(car->wrecked());
    EXPECT_LT(glm::length(wreck->transform()->position() - at), 8) << "no longer drives off";
    EXPECT_LT(wreck->transform()->position().y, at.y - 0.1f) << "it settles under gravity";
    EXPECT_EQ(spawner->liveCount(), 3) << "it still counts until removed";
    Run(1.5f);
    EXPECT_FALSE(wreck) << "removed";
    Run(0.5f);
    EXPECT_EQ(spawner->liveCount(), 3) << "and replaced";
}

TEST_F(TrafficKit, PedestriansKeepToTheSidewalksAndRunFromDangerAlongThem) {
    // With no cars about, the player is the only thing that could frighten anyone.
    manager->maxVehicles = 0;
    AddPedestrians(24);
    const CityLanes lanes(*city);
    Step();
    ASSERT_EQ(walkers->pedestrians().size(), 24u);
    // Pedestrians walk a square ring inside the block's edge, on which the larger of the x and z
    // distances from the block's centre is constant. With a half block of 20 and an inset of 2,
    // both (18, 5) and (-7, 18) give 18. BlockAt comes first because it supplies the indices for
    // BlockCenter.
    auto onSidewalk = [&](const Vector3& p) {
        int ix = 0, iz = 0;
        if (!lanes.BlockAt(p, ix, iz) || city->IsOnStreet(p)) return false;
        const Vector3 c = city->BlockCenter(ix, iz);
        const float edge = std::max(std::fabs(p.x - c.x), std::fabs(p.z - c.z));
        return std::fabs(edge - (lanes.blockSize() / 2 - lanes.walkInset())) < 0.01f &&
               std::fabs(p.y - lanes.sidewalkHeight()) < 0.01f;
    };
    // Collects whoever moved in at least one step, so standing still for a while is allowed but
    // never moving is not.
    std::set<const Pedestrian*> moved;
    for (int i = 0; i < 60 * 20; ++i) {
        std::vector<Vector3> before;
        for (const auto& p : walkers->pedestrians()) before.push_back(p->transform()->position());
        Step();
        const auto& list = walkers->pedestrians();
        for (size_t k = 0; k < list.size(); ++k) {
            const Vector3 p = list[k]->transform()->position();
            ASSERT_TRUE(onSidewalk(p)) << p.x << " " << p.z;
            if (k < before.size() && glm::length(p - before[k]) > 0) moved.insert(list[k].get());
            EXPECT_FALSE(list[k]->fleeing()) << "nothing to flee from";
        }
    }
    EXPECT_EQ(moved.size(), 24u) << "everyone walks";

    // The player comes fast along the street past one of them: they run, on the sidewalk.
    Pedestrian* p = walkers->pedestrians()[0].get();
    const Vector3 at = p->transform()->position();
    const Vector3 start = at + Vector3(6, 0, 0);
    player->transform()->SetPosition(start);
    Step();
    float closest = 1e9f;
    for (int i = 0; i < 30; ++i) {
        // Moving 0.2 m per step is 12 m/s. The 30 steps last half a second and end 5.8 m along z,
        // while x stays 6 m to the side of where the pedestrian stood.
        player->transform()->SetPosition(start + Vector3(0, 0, 0.2f * float(i)));
        Step();
        ASSERT_TRUE(onSidewalk(p->transform()->position()));
        closest = std::min(closest, glm::length(p->transform()->position() - at));
    }
    EXPECT_TRUE(p->fleeing());
    const float ran = glm::length(p->transform()->position() - at);
    // The distance is a straight line from the starting point. At a walking speed of 1.4 m/s, half
    // a second of walking covers 0.7 m, and the pedestrian has to exceed 1.05 m.
    EXPECT_GT(ran, 30 * kStep * p->walkSpeed * 1.5f) << "faster than walking";
    player->transform()->SetPosition(start + Vector3(0, 0, 6));
    // The player now stands still, so the flight can run out; the extra half second is margin
    // beyond fleeTime.
    Run(p->fleeTime + 0.5f);
    EXPECT_FALSE(p->fleeing()) << "and calms down once the danger is gone";
}

}  // namespace
}  // namespace tf::test
