// The path requests of navigation agents share one queue: at most the budget is handed to the
// crowd per frame, first come first served; a waiting agent keeps its path; requests of agents
// that go away or stop are dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgentSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"

using namespace tf;

namespace {

constexpr float kStep = 0.02f;

class PathQueue : public ::testing::Test {
protected:
    PathQueue() {
        {
            World bake;
            GameObject* floor = GameObject::Create("floor");
            floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
            floor->AddComponent<BoxCollider>()->SetSize(Vector3(60, 1, 60));
            std::string error;
            mesh = NavMeshData::Bake(NavMesh::GatherStaticGeometry(bake), {}, &error);
            EXPECT_TRUE(mesh) << error;
        }
        NavMesh::SetCurrent(mesh);
        world = std::make_unique<World>();
    }
    ~PathQueue() override {
        world.reset();
        NavMesh::SetCurrent(nullptr);
    }

    // `count` agents in a row along x, 3 m apart, at z = -20.
    void MakeAgents(int count) {
        for (int i = 0; i < count; ++i) {
            GameObject* g = GameObject::Create("agent" + std::to_string(i));
            g->transform()->SetPosition(Vector3(-27 + 3.0f * float(i), 0, -20));
            agents.push_back(g->AddComponent<NavMeshAgent>());
        }
        world->Step(kStep);
    }
    NavAgentSystem& System() { return NavAgentSystem::Of(*world); }
    // Each agent walks straight up the field.
    void RequestAll() {
        for (const Ref<NavMeshAgent>& a : agents)
            ASSERT_TRUE(a->SetDestination(a->transform()->position() + Vector3(0, 0, 40)));
    }
    // Steps one frame; returns the indices (ascending) of agents whose path was handed out in it.
    std::vector<int> StepAndCollectServed() {
        std::vector<bool> before;
        for (const Ref<NavMeshAgent>& a : agents) before.push_back(a && a->hasPath());
        world->Step(kStep);
        std::vector<int> served;
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i] && !before[i] && agents[i]->hasPath()) served.push_back(int(i));
        return served;
    }

    std::shared_ptr<NavMeshData> mesh;
    std::unique_ptr<World> world;
    std::vector<Ref<NavMeshAgent>> agents;
};

TEST_F(PathQueue, NoFrameServesMoreThanTheBudgetAndAllAreServedFirstComeFirstServed) {
    MakeAgents(10);
    System().SetPathBudget(3);
    // Requested in reverse order of creation: the queue follows the requests, not the agents.
    for (int i = 9; i >= 0; --i)
        ASSERT_TRUE(agents[size_t(i)]->SetDestination(agents[size_t(i)]->transform()->position() +
                                                      Vector3(0, 0, 40)));
    EXPECT_EQ(System().pendingRequests(), 10);
    for (const Ref<NavMeshAgent>& a : agents) {
        EXPECT_TRUE(a->pathPending());
        EXPECT_FALSE(a->hasPath());
    }
    std::vector<std::vector<int>> byFrame;
    while (System().pendingRequests() > 0 && byFrame.size() < 20) {
        byFrame.push_back(StepAndCollectServed());
        EXPECT_LE(byFrame.back().size(), 3u) << "frame " << byFrame.size();
        EXPECT_EQ(System().pathsServedLastFrame(), int(byFrame.back().size()));
    }
    EXPECT_EQ(byFrame, (std::vector<std::vector<int>>{{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0}}));
    EXPECT_EQ(System().pathsServed(), 10);
    // Served, searched and walking: none is pending any more and all are under way.
    world->Step(kStep);
    for (const Ref<NavMeshAgent>& a : agents) {
        EXPECT_FALSE(a->pathPending());
        EXPECT_GT(a->velocity().z, 0.1f);
    }
}

TEST_F(PathQueue, ANewDestinationWhileWaitingKeepsTheRequestsPlace) {
    MakeAgents(4);
    System().SetPathBudget(1);
    RequestAll();
    // Agent 0 changes its mind while it waits: it stays first, and walks to the new goal.
    const Vector3 newGoal = agents[0]->transform()->position() + Vector3(10, 0, 10);
    ASSERT_TRUE(agents[0]->SetDestination(newGoal));
    EXPECT_EQ(System().pendingRequests(), 4);
    EXPECT_EQ(StepAndCollectServed(), std::vector<int>{0});
    EXPECT_EQ(StepAndCollectServed(), std::vector<int>{1});
    for (int i = 0; i < 400; ++i) world->Step(kStep);
    const Vector3 p = agents[0]->transform()->position();
    EXPECT_LT(glm::distance(Vector3(p.x, 0, p.z), newGoal), 0.5f);
}

TEST_F(PathQueue, AWaitingAgentKeepsItsCurrentPathAndReportsTheStraightDistanceToItsGoal) {
    MakeAgents(6);
    System().SetPathBudget(1);
    NavMeshAgent* walker = agents[5].get();
    const Vector3 start = walker->transform()->position();
    ASSERT_TRUE(walker->SetDestination(start + Vector3(0, 0, 40)));
    for (int i = 0; i < 30; ++i) world->Step(kStep);
    ASSERT_TRUE(walker->hasPath());
    ASSERT_FALSE(walker->pathPending());
    // Five others ask first; the walker's new goal, off to the side, waits behind them.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(agents[size_t(i)]->SetDestination(agents[size_t(i)]->transform()->position() +
                                                      Vector3(0, 0, 40)));
    const Vector3 goal = start + Vector3(20, 0, 0);
    ASSERT_TRUE(walker->SetDestination(goal));
    for (int frame = 0; frame < 5; ++frame) {
        const Vector3 before = walker->transform()->position();
        world->Step(kStep);
        const Vector3 now = walker->transform()->position();
        EXPECT_TRUE(walker->pathPending()) << "frame " << frame;
        EXPECT_GT(now.z, before.z) << "still on its way up the field, frame " << frame;
        EXPECT_NEAR(walker->remainingDistance(),
                    glm::distance(Vector3(now.x, 0, now.z), Vector3(goal.x, 0, goal.z)), 0.05f);
    }
    world->Step(kStep);  // its turn
    world->Step(kStep);  // searched
    EXPECT_FALSE(walker->pathPending());
    EXPECT_GT(walker->velocity().x, 0.1f);  // now heading for the new goal
}

// Code that turns an agent (to face something) does not move it: the agent keeps its path and
// asks for none; code that moves it makes it ask again, behind the others.
TEST_F(PathQueue, TurnedByCodeKeepsItsPathMovedByCodeAsksAgain) {
    MakeAgents(3);
    System().SetPathBudget(1);
    NavMeshAgent* walker = agents[0].get();
    walker->angularSpeed = 0;  // the crowd does not turn it back
    ASSERT_TRUE(walker->SetDestination(walker->transform()->position() + Vector3(0, 0, 40)));
    for (int i = 0; i < 20; ++i) world->Step(kStep);
    ASSERT_FALSE(walker->pathPending());
    const long served = System().pathsServed();
    for (int frame = 0; frame < 10; ++frame) {
        walker->transform()->SetEulerAngles(Vector3(0, 37.0f * float(frame), 0));
        const float z = walker->transform()->position().z;
        world->Step(kStep);
        EXPECT_FALSE(walker->pathPending()) << "frame " << frame;
        EXPECT_GT(walker->transform()->position().z, z) << "frame " << frame;
    }
    EXPECT_EQ(System().pathsServed(), served);
    // The others ask first; then the walker is put elsewhere and waits its turn, standing.
    for (size_t i = 1; i < agents.size(); ++i)
        ASSERT_TRUE(
            agents[i]->SetDestination(agents[i]->transform()->position() + Vector3(0, 0, 40)));
    walker->transform()->SetPosition(walker->transform()->position() + Vector3(3, 0, 0));
    world->Step(kStep);
    EXPECT_TRUE(walker->pathPending());
    EXPECT_EQ(System().pendingRequests(), 2);
    for (int i = 0; i < 3; ++i) world->Step(kStep);
    EXPECT_FALSE(walker->pathPending());
    EXPECT_EQ(System().pathsServed(), served + 3);
}

struct DropCase {
    const char* name;
    void (*leave)(NavMeshAgent& agent);
};

class DroppedRequest : public PathQueue, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedRequest, TakesNoTurnAndNeverMoves) {
    MakeAgents(4);
    System().SetPathBudget(1);
    RequestAll();
    Ref<NavMeshAgent> gone = agents[2];
    const Vector3 at = gone->transform()->position();
    GetParam().leave(*gone);
    // One turn a frame: agents 0, 1 and 3; agent 2's place is skipped without using a turn.
    EXPECT_EQ(StepAndCollectServed(), std::vector<int>{0});
    EXPECT_EQ(StepAndCollectServed(), std::vector<int>{1});
    EXPECT_EQ(System().pendingRequests(), 1);
    EXPECT_EQ(StepAndCollectServed(), std::vector<int>{3});
    EXPECT_EQ(System().pendingRequests(), 0);
    EXPECT_EQ(System().pathsServed(), 3);
    for (int i = 0; i < 30; ++i) world->Step(kStep);
    if (NavMeshAgent* a = gone.get()) {
        EXPECT_FALSE(a->pathPending());
        EXPECT_LT(glm::distance(a->transform()->position(), at), 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PathQueue, DroppedRequest,
    ::testing::Values(DropCase{"Destroyed", [](NavMeshAgent& a) { Destroy(a.gameObject()); }},
                      DropCase{"ObjectDeactivated",
                               [](NavMeshAgent& a) { a.gameObject()->SetActive(false); }},
                      DropCase{"Stopped", [](NavMeshAgent& a) { a.SetIsStopped(true); }},
                      DropCase{"PathReset", [](NavMeshAgent& a) { a.ResetPath(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathQueue, ABudgetBelowOneServesOnePerFrame) {
    MakeAgents(3);
    System().SetPathBudget(0);
    EXPECT_EQ(System().pathBudget(), 1);
    RequestAll();
    EXPECT_EQ(StepAndCollectServed(), std::vector<int>{0});
}

}  // namespace
