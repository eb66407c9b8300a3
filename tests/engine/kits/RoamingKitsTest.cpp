// Kits that keep things moving without scripts: a navigation agent that roams a city's streets
// from goal to goal, and scene bindings that switch named behaviours off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/kits/BehaviourSwitch.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/KitReflect.h"
#include "engine/kits/NavWanderer.h"
#include "engine/kits/OrbitingCamera.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace tf {
namespace {

constexpr float kStep = 0.02f;

class Roaming : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    CityGenerator* city = nullptr;

    // A town of 3 x 3 blocks with its navigation mesh, as the gameplay scene has it.
    void BuildTown() {
        GameObject* g = GameObject::Create("City");
        g->SetActive(false);
        city = g->AddComponent<CityGenerator>();
        city->blocksX = city->blocksZ = 3;
        city->seed = 4;
        g->SetActive(true);
        GameObject* nav = GameObject::Create("NavMesh");
        nav->SetActive(false);
        nav->AddComponent<NavMeshSurface>()->cellSize = 0.5f;
        nav->SetActive(true);
        ASSERT_TRUE(NavMesh::current());
    }
    NavWanderer* MakeCar(const Vector3& at, bool onStreets = true) {
        GameObject* g = GameObject::Create("Car");
        g->transform()->SetPosition(at);
        auto* agent = g->AddComponent<NavMeshAgent>();
        agent->speed = 8;
        agent->acceleration = 20;
        agent->radius = 1.2f;
        auto* w = g->AddComponent<NavWanderer>();
        if (onStreets) w->city = city;
        return w;
    }
    void Run(float seconds) {
        for (int i = 0; i < int(seconds / kStep); ++i) world.Step(kStep);
    }
};

TEST_F(Roaming, ACarRoamsStraightAlongTheStreetsFromGoalToGoalRestingAtEach) {
    Random::InitState(11);
    BuildTown();
    // The crossing next to the town's centre.
    NavWanderer* car = MakeCar({25, 0, -25});
    car->restTime = 1;
    car->kerbMargin = 3;
    world.Step(kStep);
    ASSERT_TRUE(car->GetComponent<NavMeshAgent>()->isOnNavMesh());
    // It rests first, then sets off.
    EXPECT_FALSE(car->hasGoal());
    Run(1.1f);
    ASSERT_TRUE(car->hasGoal());

    std::vector<Vector3> goals;
    std::vector<float> reach;  // each goal's distance from where the car chose it
    float travelled = 0;
    Vector3 last = car->transform()->position();
    int restingFrames = 0, offRoad = 0;
    for (int i = 0; i < int(60 / kStep); ++i) {
        world.Step(kStep);
        const Vector3 p = car->transform()->position();
        // It keeps to the road all the way, not only at its goals.
        if (!city->IsOnStreet(p)) ++offRoad;
        travelled += glm::distance(p, last);
        last = p;
        if (!car->hasGoal()) ++restingFrames;
        if (car->hasGoal() && (goals.empty() || goals.back() != car->goal())) {
            // Straight ahead or across: one coordinate stays.
            EXPECT_LT(std::min(std::abs(car->goal().x - p.x), std::abs(car->goal().z - p.z)), 1);
            goals.push_back(car->goal());
            reach.push_back(glm::distance(car->goal(), p));
        }
    }
    EXPECT_GE(goals.size(), 4u);
    EXPECT_EQ(offRoad, 0);
    EXPECT_GT(travelled, 150);
    EXPECT_GT(restingFrames, 2 * int(1 / kStep));
    for (float r : reach) EXPECT_LE(r, car->radius + 4);
    for (const Vector3& goal : goals) {
        for (const Vector3& d :
             {Vector3(0), Vector3(3, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 3), Vector3(0, 0, -3)})
            EXPECT_TRUE(city->IsOnStreet(goal + d)) << goal.x << "," << goal.z;
    }
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);
}

TEST_F(Roaming, WithoutACityAnyReachablePointWillDoAndOffTheMeshItStaysPut) {
    Random::InitState(5);
    BuildTown();
    // Without a city the goals may be anywhere the agent can reach: sidewalks included.
    NavWanderer* free = MakeCar({25, 0, -25}, false);
    free->radius = 30;
    int offStreet = 0;
    Vector3 seen(1e9f);
    for (int i = 0; i < int(90 / kStep); ++i) {
        world.Step(kStep);
        if (free->hasGoal() && free->goal() != seen) {
            seen = free->goal();
            if (!city->IsOnStreet(seen)) ++offStreet;
        }
    }
    EXPECT_GT(free->goalsChosen(), 3);
    EXPECT_GT(offStreet, 0);

    // Far outside the town there is no mesh to join: nothing is chosen, nothing moves.
    NavWanderer* lost = MakeCar({900, 0, 900});
    Run(5);
    EXPECT_EQ(lost->goalsChosen(), 0);
    EXPECT_EQ(lost->transform()->position(), Vector3(900, 0, 900));
}

TEST_F(Roaming, ABindingSwitchesTheNamedBehavioursOfItsObjectAndReportsAMissingOne) {
    GameObject* g = GameObject::Create("Craft");
    auto* orbit = g->AddComponent<OrbitingCamera>();
    auto* agent = g->AddComponent<NavMeshAgent>();
    auto* other = GameObject::Create("Other")->AddComponent<OrbitingCamera>();
    auto* sw = g->AddComponent<BehaviourSwitch>();
    sw->behaviours = {"OrbitingCamera", "NavMeshAgent"};
    sw->Disable();
    EXPECT_FALSE(orbit->enabled());
    EXPECT_FALSE(agent->enabled());
    EXPECT_TRUE(other->enabled());  // only its own object's
    EXPECT_TRUE(sw->enabled());
    sw->SetEnabled(true);
    EXPECT_TRUE(orbit->enabled());
    EXPECT_TRUE(agent->enabled());
    EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0);

    sw->behaviours = {"NoSuchThing", "OrbitingCamera"};
    sw->Disable();
    EXPECT_FALSE(orbit->enabled());
    EXPECT_EQ(log.CountContaining("no behaviour 'NoSuchThing'"), 1);
}

}  // namespace
}  // namespace tf
