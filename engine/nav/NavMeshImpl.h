// Private to engine/nav: the Detour objects behind NavMeshData and NavMeshQuery.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/nav/NavMeshData.h"

namespace tf {

namespace nav {

// One Detour search state (node pool, open list) and the scratch of a path query. Detour's
// query object writes its search state on every query, so each thread needs one of its own; the
// mesh it reads is shared.
struct QueryState {
    QueryState() = default;
    QueryState(const QueryState&) = delete;
    QueryState& operator=(const QueryState&) = delete;
    ~QueryState();
    bool Init(const dtNavMesh* mesh);

    const dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Query scratch, reused so paths do not allocate.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(4096);
    std::vector<float> straight = std::vector<float>(512 * 3);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(512);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(512);
};

bool SamplePosition(QueryState& q, const Vector3& point, NavMeshHit& hit, float maxDistance,
                    int areaMask);
bool CalculatePath(QueryState& q, const Vector3& extents, const Vector3& from, const Vector3& to,
                   int areaMask, NavMeshPath& path);

}  // namespace nav

struct NavMeshData::Impl {
    ~Impl();
    dtNavMesh* mesh = nullptr;
    nav::QueryState main;  // the queries of NavMeshData itself
};

}  // namespace tf
