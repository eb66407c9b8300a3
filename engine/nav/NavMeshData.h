// A baked navigation mesh and the queries on it (nearest point, paths). Made by the bake (from
// plain triangle data, so it can run on a loading worker), from ready navigation polygons, or
// loaded from a baked file. Its queries are for one thread at a time (the main thread); other
// threads query through a NavMeshQuery each.
#pragma once

#include <memory>
#include <string>

#include "engine/nav/NavTypes.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace tf {

class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Rasterises the triangles with Recast and builds the navigation mesh. Null and a message in
    // `error` when nothing walkable remains or the input is bad.
    static std::shared_ptr<NavMeshData> Bake(const NavMeshSource& source,
                                             const NavMeshBuildSettings& settings,
                                             std::string* error = nullptr);
    // Takes the triangles as the navigation polygons themselves (an already baked surface);
    // triangles sharing an edge are connected.
    static std::shared_ptr<NavMeshData> FromTriangles(const NavMeshSource& surface,
                                                      std::string* error = nullptr);
    static std::shared_ptr<NavMeshData> Load(const std::string& path, std::string* error = nullptr);
    // The same from the bytes of such a file (read through a content source).
    static std::shared_ptr<NavMeshData> FromFileBytes(const std::string& bytes,
                                                      std::string* error = nullptr);
    bool Save(const std::string& path, std::string* error = nullptr) const;
    // The bytes Save writes.
    std::string FileBytes() const;

    // Names a bake: equal keys for equal triangles and settings (and the same file format), so a
    // mesh baked ahead of time can stand in for baking these triangles again.
    static uint64_t BakeKey(const NavMeshSource& source, const NavMeshBuildSettings& settings);

    // Nearest point on the mesh within maxDistance of `point`, on a polygon of an area in mask.
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                        int areaMask = navareas::kAllAreas) const;
    // Corner path from `from` to `to`. Invalid when `from` or `to` is not near the mesh (within
    // the query extents); partial when `to` cannot be reached (the path ends nearest to it).
    bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                       NavMeshPath& path) const;

    // Half size of the box searched around path ends for the nearest polygon.
    Vector3 queryExtents() const { return m_extents; }
    void SetQueryExtents(const Vector3& e) { m_extents = glm::max(e, Vector3(0.01f)); }

    int polygonCount() const;
    const dtNavMesh* detourMesh() const;

    struct Impl;

private:
    NavMeshData();
    static std::shared_ptr<NavMeshData> FromTileData(unsigned char* data, int size,
                                                     std::string* error);
    std::unique_ptr<Impl> m;
    Vector3 m_extents{2, 4, 2};
};

}  // namespace tf
