// The current navigation mesh, for game code: NavMesh::SamplePosition(...) and
// NavMesh::CalculatePath(...) act on whatever mesh the loaded scene installed.
#pragma once

#include <memory>

#include "engine/nav/NavMeshData.h"

namespace tf {

class World;

class NavMesh {
public:
    static void SetCurrent(std::shared_ptr<NavMeshData> mesh);
    static const std::shared_ptr<NavMeshData>& current();

    static bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                               int areaMask = navareas::kAllAreas);
    static bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                              NavMeshPath& path);
    // CalculatePath calls made so far in this process (for frame statistics).
    static long pathQueries();

    // Walkable triangles of a world's static colliders (boxes and meshes without a rigid body,
    // not triggers), in world space: the plain input a bake needs, so the bake itself can run
    // on another thread.
    static NavMeshSource GatherStaticGeometry(const World& world, int layerMask = -1);
};

}  // namespace tf
