/*
 * Ensure ties a coarse-stepped, wide-bodied mesh to the current walking mesh, and both queries go
 * through it first, so the bake happens lazily inside whichever query comes first. The last baked
 * mesh is also kept in statics shared by all instances.
 */
#include "game/autoplay/RoadMap.h"

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"

namespace game::autoplay {

bool RoadMap::Ensure() {
    const std::shared_ptr<tf::NavMeshData>& walking = tf::NavMesh::current();
    if (!walking || !tf::World::HasCurrent()) return false;
    // The weak pointer is empty before the first bake and expires with the old scene's mesh; both
    // count as stale.
    const bool stale = m_bakedFor.expired() || m_bakedFor.lock() != walking;
    // A failed bake is remembered too: m_bakedFor is already set, so it is not tried again until
    // the walking mesh changes.
    if (!stale) return m_mesh != nullptr;
    m_bakedFor = walking;
    m_mesh.reset();
    tf::NavMeshBuildSettings settings;
    settings.cellSize = 0.5f;
    settings.cellHeight = 0.05f;  // fine enough to tell a kerb from the road
    settings.agentHeight = 3.0f;
    settings.agentRadius = clearance;
    settings.agentMaxClimb = climb;
    const tf::NavMeshSource streets = tf::NavMesh::GatherStaticGeometry(tf::World::Current());
    const uint64_t key = tf::NavMeshData::BakeKey(streets, settings);
    // The fine bake costs tens of megabytes for a moment: a level over the same streets as the
    // last one baked (every level of the city) takes that mesh again.
    static std::mutex lastMutex;
    static uint64_t lastKey = 0;
    static std::shared_ptr<tf::NavMeshData> lastMesh;
    std::lock_guard lock(lastMutex);
    if (lastMesh && lastKey == key) {
        m_mesh = lastMesh;
        return true;
    }
    std::string error;
    m_mesh = tf::NavMeshData::Bake(streets, settings, &error);
    if (!m_mesh) {
        tf::Log::Warning("autoplay: no streets to drive on: ", error);
        return false;
    }
    // With the default clearance this is 4.5 to each side and 2 in height.
    m_mesh->SetQueryExtents({clearance + 2, 2, clearance + 2});
    lastKey = key;
    lastMesh = m_mesh;
    return true;
}

tf::Vector3 RoadMap::OnRoad(const tf::Vector3& p, float reach) {
    tf::NavMeshHit hit;
    if (Ensure() && m_mesh->SamplePosition(p, hit, reach)) return hit.position;
    return p;
}

std::vector<tf::Vector3> RoadMap::Route(const tf::Vector3& from, const tf::Vector3& to) {
    if (!Ensure()) return {};
    tf::NavMeshHit a, b;
    // Both ends are snapped first because the mesh stops short of kerbs and walls by the
    // clearance. The start may lie 6.5 off it by default, while the goal gets a wider 12.
    if (!m_mesh->SamplePosition(from, a, clearance + 4) || !m_mesh->SamplePosition(to, b, 12))
        return {};
    tf::NavMeshPath path;
    if (!m_mesh->CalculatePath(a.position, b.position, tf::navareas::kAllAreas, path) ||
        path.corners.size() < 2)
        return {};
    return path.corners;
}

}  // namespace game::autoplay
