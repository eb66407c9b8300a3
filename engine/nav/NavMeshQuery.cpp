/*
 * Pairs a shared mesh with a search state of its own and forwards each query to the nav functions.
 * When the state cannot be created it is dropped, and queries then fail with a cleared result
 * instead of reaching Detour.
 */
#include "engine/nav/NavMeshQuery.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMeshImpl.h"

namespace tf {

NavMeshQuery::NavMeshQuery(std::shared_ptr<const NavMeshData> mesh)
    : m_mesh(std::move(mesh)), m_state(std::make_unique<nav::QueryState>()) {
    // A null mesh short-circuits before Init and ends in the same stateless condition.
    if (!m_mesh || !m_state->Init(m_mesh->detourMesh())) {
        Log::Error("NavMeshQuery: cannot create a query over the navigation mesh");
        m_state.reset();
    }
}

NavMeshQuery::~NavMeshQuery() {
    m_state.reset();  // before the mesh it reads
}

NavMeshQuery::NavMeshQuery(NavMeshQuery&&) noexcept = default;
NavMeshQuery& NavMeshQuery::operator=(NavMeshQuery&&) noexcept = default;

bool NavMeshQuery::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                                  int areaMask) {
    if (!m_state) {
        hit = NavMeshHit{};
        return false;
    }
    return nav::SamplePosition(*m_state, point, hit, maxDistance, areaMask);
}

bool NavMeshQuery::CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                                 NavMeshPath& path) {
    if (!m_state) {
        path.Clear();
        return false;
    }
    // The extents are read from the mesh on each call, so a later SetQueryExtents there applies
    // here too.
    return nav::CalculatePath(*m_state, m_mesh->queryExtents(), from, to, areaMask, path);
}

}  // namespace tf
