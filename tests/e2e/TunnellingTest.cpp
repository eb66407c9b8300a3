// Nothing passes through the shipped city's walls at any frame time: at 1/30, 1/60 and 1/120 s
// frames, and with a 2 s frame just before the wall, Transport 1's bus driven flat out at a
// building stops at its wall, a laser bolt shot at a wall hits it at the wall, the robot walking
// or flying at a wall stays outside it, and a craft of Career 3 shot down falls onto the street
// or a roof, never under them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/StateHash.h"
#include "engine/input/OnScreenControls.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/VehicleDriver.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/HealthController.h"
#include "game/combat/ProjectileMoveScript.h"
#include "game/player/FlyControllerC.h"
#include "game/world/EnemyShipAttack.h"
#include "tests/ProbeSummary.h"
#include "tests/e2e/SteppedGame.h"

namespace triform::e2e {
namespace {

using Footprint = tf::CityGenerator::Footprint;

// A building's wall facing a point, at the point's height.
struct Wall {
    Footprint building;
    tf::Vector3 middle;  // the point of the wall's face aimed at, at ground level
    tf::Vector3 normal;  // horizontal, out of the building
    // How far `p` is in front of the face (negative: behind it).
    float Distance(const tf::Vector3& p) const { return glm::dot(p - middle, normal); }
};

// How deep `p` lies inside the building's box (negative: outside it).
float Depth(const Footprint& b, const tf::Vector3& p) {
    const float dx = b.size.x / 2 - std::fabs(p.x - b.center.x);
    const float dz = b.size.z / 2 - std::fabs(p.z - b.center.z);
    const float dy = std::min(b.size.y - p.y, p.y - b.center.y);
    return std::min({dx, dz, dy});
}

class Tunnelling : public SteppedGame {
protected:
    tf::CityGenerator* City() const {
        tf::GameObject* g = Find("City");
        return g ? g->GetComponent<tf::CityGenerator>() : nullptr;
    }
    // The wall nearest `ref` with open ground in front of it: a sphere of `radius` swept from
    // `run` metres out to a point of its face, just above the curbs, meets nothing before it
    // (no lamp, tree or other building). Its building must be taller than `height`.
    Wall ClearWall(const tf::Vector3& ref, float run, float radius, float height = 0) const {
        Wall best{};
        float bestDistance = std::numeric_limits<float>::max();
        tf::CityGenerator* city = City();
        if (!city) return best;
        for (const Footprint& b : city->Buildings()) {
            if (b.size.y <= height) continue;
            for (int axis : {0, 2})
                for (float side : {-1.0f, 1.0f}) {
                    // Along the face, 3 m in from its corners.
                    const int along = 2 - axis;
                    const float span = b.size[along] / 2 - 3;
                    for (float at = -span; at <= span; at += 1.0f) {
                        Wall w{b, b.center, tf::Vector3(0)};
                        w.normal[axis] = side;
                        w.middle[axis] = b.center[axis] + side * b.size[axis] / 2;
                        w.middle[along] = b.center[along] + at;
                        w.middle.y = 0;
                        const float distance = glm::length(w.middle - tf::Vector3(ref.x, 0, ref.z));
                        if (distance >= bestDistance) continue;
                        // Clear of the ground and the curbs.
                        const tf::Vector3 from =
                            w.middle + w.normal * run + tf::Vector3(0, radius + 0.3f, 0);
                        if (DeepestInAnyBuilding(from) > -radius) continue;
                        tf::RaycastHit hit;
                        if (!tf::Physics::SphereCast(from, radius, -w.normal, hit, run + 1,
                                                     tf::layers::kDefaultRaycastLayers,
                                                     tf::QueryTriggerInteraction::Ignore))
                            continue;
                        if (hit.distance < run - radius - 0.1f) continue;  // something before it
                        best = w;
                        bestDistance = distance;
                    }
                }
        }
        return best;
    }
    static float Yaw(const tf::Vector3& d) { return glm::degrees(std::atan2(d.x, d.z)); }
    // The deepest any building holds `p`.
    float DeepestInAnyBuilding(const tf::Vector3& p) const {
        float deepest = -std::numeric_limits<float>::max();
        for (const Footprint& b : City()->Buildings()) deepest = std::max(deepest, Depth(b, p));
        return deepest;
    }
    tf::GameObject* Template(const std::string& name) const {
        for (tf::GameObject* g : world->objects())
            if (g && g->name == name && !g->activeInHierarchy()) return g;
        return nullptr;
    }
    // One probe line per case and schedule.
    static void Report(const std::string& what, const FrameSchedule& s, bool failed) {
        tf::test::PrintProbeSummary("tunnelling: " + what + " at " + s.name, 1, failed ? 1 : 0);
    }
};

// Transport 1's bus, 20 m from a wall near its start, pedal down at it; the hitch comes as it
// nears the wall at speed.
TEST_F(Tunnelling, TheBusDrivenFlatOutIntoABuildingStopsAtItsWall) {
    for (const FrameSchedule& s : kSchedules) {
        SCOPED_TRACE(s.name);
        schedule = s;
        FreshDataFolder();
        OpenLevelRepeatable(game::LevelType::Transport, 0);
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(0.5f);
        tf::GameObject* bus = GM()->Players[1].player.get();
        ASSERT_TRUE(bus && bus->activeInHierarchy()) << "Transport 1 starts in the bus";
        auto* driver = bus->GetComponent<tf::VehicleDriver>();
        ASSERT_NE(driver, nullptr);
        const Wall wall = ClearWall(bus->transform()->position(), 20, 1.3f);
        ASSERT_GT(wall.building.size.x, 0) << "no building with open ground before it";
        bus->transform()->SetPosition(wall.middle + wall.normal * 20.0f + tf::Vector3(0, 0.2f, 0));
        bus->transform()->SetEulerAngles({0, Yaw(-wall.normal), 0});
        Run(0.5f);
        auto* gas =
            Get("CanvasHUD/MainControls/VehicleControls/Gas")->GetComponent<tf::VirtualButton>();
        ASSERT_NE(gas, nullptr);
        gas->PointerDown(1);
        float closest = std::numeric_limits<float>::max(), deepest = -1e9f, fastest = 0;
        RunScheduled(
            8, [&] { return wall.Distance(bus->transform()->position()) < 8; },
            [&] {
                const tf::Vector3 p = bus->transform()->position();
                closest = std::min(closest, wall.Distance(p));
                deepest = std::max(deepest, Depth(wall.building, p));
                fastest = std::max(fastest, driver->forwardSpeed());
                return true;
            });
        gas->PointerUp(1);
        EXPECT_GT(fastest, 12) << "the bus never got up to speed";
        EXPECT_LT(closest, 4) << "the bus stopped short of the wall (its nose is 2.75 m ahead)";
        EXPECT_GT(closest, 1) << "the bus's centre came within 1 m of the wall: into it";
        EXPECT_LT(deepest, 0) << "the bus's centre went into the building";
        EXPECT_LE(mostSteps, tf::Time::kMaximumFixedStepsPerFrame);
        ExpectHitchTaken();
        Report("bus vs wall", s, !(closest < 4 && closest > 1 && deepest < 0));
    }
}

// A laser bolt, the robot's shot template, shot level at a wall 12 m away; the hitch comes while
// it is in flight, 5 m short of the wall.
TEST_F(Tunnelling, ALaserBoltShotAtAWallHitsItAtTheWall) {
    for (const FrameSchedule& s : kSchedules) {
        SCOPED_TRACE(s.name);
        schedule = s;
        FreshDataFolder();
        PlayCareerOneRepeatable();
        const Wall wall = ClearWall(Robot()->transform()->position(), 12, 0.5f, 3);
        ASSERT_GT(wall.building.size.x, 0) << "no building with open ground before it";
        tf::GameObject* bolt = Template("LaserBolt");
        ASSERT_NE(bolt, nullptr);
        const tf::Vector3 start = wall.middle + wall.normal * 12.0f + tf::Vector3(0, 1.5f, 0);
        ASSERT_LT(DeepestInAnyBuilding(start), 0) << "the shot starts inside a building";
        tf::GameObject* shot =
            tf::Instantiate(bolt, start, tf::math::Euler(0, Yaw(-wall.normal), 0));
        ASSERT_TRUE(shot && shot->activeInHierarchy());
        tf::Ref<tf::GameObject> live(shot);
        auto* mover = shot->GetComponent<game::ProjectileMoveScript>();
        ASSERT_NE(mover, nullptr);
        bool hit = false;
        float hitDistance = 0, deepest = -1e9f;
        RunScheduled(
            1.5f, [&] { return live && wall.Distance(live->transform()->position()) < 5; },
            [&] {
                if (!live) return false;
                const tf::Vector3 p = live->transform()->position();
                deepest = std::max(deepest, DeepestInAnyBuilding(p));
                if (mover->hasCollided() && !hit) {
                    hit = true;
                    hitDistance = wall.Distance(p);
                }
                return !hit;
            });
        EXPECT_TRUE(hit) << "the bolt hit nothing";
        // Its centre stops a radius (0.25 m) before the face, give or take its aim error.
        EXPECT_GT(hitDistance, 0) << "the bolt hit " << -hitDistance << " m inside the wall";
        EXPECT_LT(hitDistance, 1.0f) << "the bolt hit something before the wall";
        EXPECT_LT(deepest, 0) << "the bolt went " << deepest << " m into a building";
        ExpectHitchTaken();
        Report("laser bolt vs wall", s,
               !(hit && hitDistance > 0 && hitDistance < 1 && deepest < 0));
    }
}

// The robot walks at a wall 10 m ahead, and then flies at it with the boost held; the hitch
// comes 2 m before the wall.
TEST_F(Tunnelling, TheRobotWalkingOrFlyingAtAWallStaysOutsideIt) {
    struct Move {
        const char* name;
        bool fly;
    };
    for (const Move m : {Move{"robot walking", false}, Move{"robot flying", true}}) {
        for (const FrameSchedule& s : kSchedules) {
            SCOPED_TRACE(std::string(m.name) + " at " + s.name);
            schedule = s;
            FreshDataFolder();
            PlayCareerOneRepeatable();
            tf::Transform* robot = Robot()->transform();
            const Wall wall = ClearWall(robot->position(), 10, 1.0f, 20);
            ASSERT_GT(wall.building.size.x, 0) << "no building with open ground before it";
            robot->SetPosition(wall.middle + wall.normal * 10.0f + tf::Vector3(0, 0.1f, 0));
            Run(0.2f);
            FaceRobotTowards(robot->position() - wall.normal);
            if (m.fly) {
                Input().HoldKey(game::FlyControllerC::kTakeOffKey);
                ASSERT_TRUE(RunUntil([&] { return robot->position().y > 6; }, 4))
                    << "the robot did not take off";
                Input().ReleaseKey(game::FlyControllerC::kTakeOffKey);
                FaceRobotTowards(robot->position() - wall.normal);
                Input().HoldButton("Sprint");
            }
            Input().SetAxis("Vertical", 1);
            float closest = std::numeric_limits<float>::max(), deepest = -1e9f;
            RunScheduled(
                6, [&] { return wall.Distance(robot->position()) < 2; },
                [&] {
                    closest = std::min(closest, wall.Distance(robot->position()));
                    deepest = std::max(deepest, DeepestInAnyBuilding(robot->position()));
                    return true;
                });
            Input().SetAxis("Vertical", 0);
            if (m.fly) Input().ReleaseButton("Sprint");
            EXPECT_LT(closest, 1.5f) << "the robot stopped short of the wall";
            EXPECT_LT(deepest, 0) << "the robot went " << deepest << " m into a building";
            ExpectHitchTaken();
            Report(m.name + std::string(" vs wall"), s, !(closest < 1.5f && deepest < 0));
        }
    }
}

// Career 3's first craft, shot down where it circles: its wreck falls and comes to rest on
// something, never below the street's top.
TEST_F(Tunnelling, AShotDownCraftFallsOntoTheStreetNotThroughIt) {
    for (const FrameSchedule& s : kSchedules) {
        SCOPED_TRACE(s.name);
        schedule = s;
        FreshDataFolder();
        OpenLevelRepeatable(game::LevelType::Career, 2);
        ASSERT_NE(GM(), nullptr);
        Run(0.5f);
        if (Shown(Hub("GameplayRoot/InstructionPanel/Ok")))
            Tap(Hub("GameplayRoot/InstructionPanel/Ok"));
        Run(1);
        game::EnemyShipAttack* craft = nullptr;
        for (tf::GameObject* g : world->objects())
            if (g && g->activeInHierarchy() && g->name.rfind("EnemyCraft", 0) == 0)
                if ((craft = g->GetComponent<game::EnemyShipAttack>())) break;
        ASSERT_NE(craft, nullptr) << "Career 3 has no craft in the air";
        tf::Transform* wreck = craft->transform();
        const float height = wreck->position().y;
        ASSERT_GT(height, 5) << "the craft is not in the air";
        craft->GetComponent<game::HealthController>()->ApplyDamage(100000);
        float lowest = std::numeric_limits<float>::max();
        tf::Ref<tf::GameObject> live(craft->gameObject());
        RunScheduled(
            4, [&] { return live && wreck->position().y < height / 2; },
            [&] {
                if (!live) return false;
                lowest = std::min(lowest, wreck->position().y);
                return true;
            });
        ASSERT_TRUE(live) << "the wreck was removed before it landed";
        const float rest = wreck->position().y;
        EXPECT_LT(rest, height - 2) << "the wreck did not fall";
        EXPECT_GT(lowest, 0) << "the wreck's centre went below the street's top";
        const auto* body = craft->GetComponent<tf::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_LT(glm::length(body->velocity()), 1.0f) << "the wreck has not come to rest";
        ExpectHitchTaken();
        Report("craft wreck vs street", s, !(lowest > 0 && rest < height - 2));
    }
}

}  // namespace
}  // namespace triform::e2e
