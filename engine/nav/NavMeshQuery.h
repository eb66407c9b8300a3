// A query object of its own over one navigation mesh. The mesh's own queries (NavMeshData::
// CalculatePath, SamplePosition) share one search state and so are for one thread; each
// NavMeshQuery has its own, so threads that each hold one can query the same mesh at once (the
// mesh is only read). Keeps the mesh alive.
#pragma once

#include <memory>

#include "engine/nav/NavTypes.h"

namespace tf {

class NavMeshData;
namespace nav {
struct QueryState;
}

class NavMeshQuery {
public:
    explicit NavMeshQuery(std::shared_ptr<const NavMeshData> mesh);
    ~NavMeshQuery();
    NavMeshQuery(NavMeshQuery&&) noexcept;
    NavMeshQuery& operator=(NavMeshQuery&&) noexcept;

    const NavMeshData& mesh() const { return *m_mesh; }

    // As NavMeshData's queries of the same names (the path ends use the mesh's query extents).
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                        int areaMask = navareas::kAllAreas);
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path);

private:
    std::shared_ptr<const NavMeshData> m_mesh;
    std::unique_ptr<nav::QueryState> m_state;
};

}  // namespace tf
