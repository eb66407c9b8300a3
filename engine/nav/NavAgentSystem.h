// Moves every NavMeshAgent of a world after Update, with DetourCrowd on the current navigation
// mesh. Added to the world when the first agent is enabled.
// Path requests (a new destination, a resumed or re-placed agent) wait in one queue that the
// agents share: each frame serves at most `pathBudget` of them, first come first served, so a
// crowd that re-paths together spreads the cost over frames. A waiting agent keeps steering by
// its current path, or stands when it has none.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace tf {

class NavMeshAgent;
class NavMeshData;

class NavAgentSystem final : public WorldSystem {
public:
    NavAgentSystem();
    ~NavAgentSystem() override;
    static NavAgentSystem& Of(World& world);

    void OnAfterUpdate(World& world, float dt) override;

    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    bool RequestTarget(NavMeshAgent& agent);
    void Stop(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const Vector3& position);
    int agentCount() const { return int(m_agents.size()); }

    // Paths handed to the crowd per frame at most (at least 1).
    void SetPathBudget(int paths);
    int pathBudget() const { return m_budget; }
    int pendingRequests() const { return int(m_queue.size()); }
    int pathsServedLastFrame() const { return m_servedLastFrame; }
    long pathsServed() const { return m_served; }

    static constexpr int kDefaultPathBudget = 4;

private:
    struct Impl;
    bool EnsureCrowd();
    bool Place(NavMeshAgent& agent);
    void Unplace(NavMeshAgent& agent);
    void Refresh(NavMeshAgent& agent);
    void Dequeue(NavMeshAgent& agent);
    bool Serve(NavMeshAgent& agent);
    void ServeQueue();
    std::unique_ptr<Impl> m;
    std::vector<NavMeshAgent*> m_agents;
    std::vector<NavMeshAgent*> m_queue;  // waiting path requests, oldest first
    int m_budget = kDefaultPathBudget;
    int m_servedLastFrame = 0;
    long m_served = 0;
};

}  // namespace tf
