// Moves every NavMeshAgent of a world after Update, with DetourCrowd on the current navigation
// mesh. Added to the world when the first agent is enabled.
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

private:
    struct Impl;
    bool EnsureCrowd();
    bool Place(NavMeshAgent& agent);
    void Unplace(NavMeshAgent& agent);
    void Refresh(NavMeshAgent& agent);
    std::unique_ptr<Impl> m;
    std::vector<NavMeshAgent*> m_agents;
};

}  // namespace tf
