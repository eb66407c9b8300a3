#include "engine/nav/NavMeshAgent.h"

#include "engine/core/World.h"
#include "engine/nav/NavAgentSystem.h"

namespace tf {

NavMeshAgent::~NavMeshAgent() {
    if (m_system) m_system->Remove(*this);
}

void NavMeshAgent::OnEnable() {
    NavAgentSystem::Of(World::Current()).Add(*this);
}

void NavMeshAgent::OnDisable() {
    if (m_system) m_system->Remove(*this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    m_destination = target;
    m_wantsPath = true;
    // Until the crowd steers by the new corridor, the straight distance stands in for the
    // path's length, so that code reading it in the same frame does not see the last goal's.
    m_remaining = glm::distance(transform()->position() - Vector3(0, baseOffset, 0), target);
    if (!m_system || m_stopped) return m_system != nullptr;
    return m_system->RequestTarget(*this);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (m_stopped == stopped) return;
    m_stopped = stopped;
    if (!m_system) return;
    if (stopped)
        m_system->Stop(*this);
    else if (m_wantsPath)
        m_system->RequestTarget(*this);
}

void NavMeshAgent::ResetPath() {
    m_wantsPath = false;
    m_hasPath = false;
    m_pending = false;
    m_remaining = 0;
    if (m_system) m_system->Stop(*this);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!m_system) {
        transform()->SetPosition(position + Vector3(0, baseOffset, 0));
        return false;
    }
    return m_system->Warp(*this, position);
}

}  // namespace tf
