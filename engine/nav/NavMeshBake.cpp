// The Recast bake: voxelise the walkable triangles, build regions, contours and polygons, then a
// Detour tile. Touches no scene object, so it runs on a loading worker as well.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/nav/NavMeshData.h"

namespace tf {

namespace {

// Owns the intermediate Recast objects, so each early return in Bake frees whatever was built by
// then. Recast's free functions accept null, which covers the stages not reached.
struct RecastParts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// FNV-1a over raw bytes: a stable name for the bake's input, not a defence against tampering.
struct KeyHash {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        // Hashes the object's raw bytes, so T must have no padding, whose bytes are unspecified.
        // The calls here pass integers and floats.
        Add(&v, sizeof v);
    }
};

// Builds the message only when the caller gave a string for it. The callers ignore the result and
// return null themselves.
bool Fail(std::string* error, const char* what) {
    if (error) *error = std::string("navigation bake: ") + what;
    return false;
}

}  // namespace

// Equal input gives an equal key. Each setting that Bake reads has to be hashed here as well, or
// two different bakes would share one key.
uint64_t NavMeshData::BakeKey(const NavMeshSource& src, const NavMeshBuildSettings& s) {
    KeyHash k;
    // The tile layout Detour writes and our file format: a newer library bakes anew.
    k.Add(int(DT_NAVMESH_VERSION));
    // The counts go in ahead of the data, so that the same bytes split differently between
    // vertices and indices do not form the same input.
    k.Add(uint64_t(src.vertices.size()));
    if (!src.vertices.empty()) k.Add(src.vertices.data(), src.vertices.size() * sizeof(Vector3));
    k.Add(uint64_t(src.indices.size()));
    if (!src.indices.empty()) k.Add(src.indices.data(), src.indices.size() * sizeof(uint32_t));
    for (float f :
         {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
          s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        k.Add(f);
    for (int i : {s.regionMinSize, s.regionMergeSize, s.vertsPerPoly}) k.Add(i);
    return k.h;
}

// Runs the Recast stages in their fixed order, each reading the result of the one before, and
// hands the finished tile to FromTileData. Any failure returns null with a message in `error`, if
// given.
std::shared_ptr<NavMeshData> NavMeshData::Bake(const NavMeshSource& src,
                                               const NavMeshBuildSettings& s, std::string* error) {
    const int nv = int(src.vertices.size()), nt = int(src.indices.size() / 3);
    if (nv == 0 || nt == 0 || src.indices.size() % 3 != 0) {
        Fail(error, "no triangles to bake");
        return nullptr;
    }
    for (uint32_t i : src.indices)
        if (i >= uint32_t(nv)) {
            Fail(error, "triangle index out of range");
            return nullptr;
        }
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes, before
    // anything is divided by them.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || s.vertsPerPoly < 3 ||
        s.vertsPerPoly > DT_VERTS_PER_POLYGON) {
        Fail(error, "bad settings (cell size, cell height or verts per polygon)");
        return nullptr;
    }
    // Recast reads packed x, y, z floats, so this needs Vector3 to be exactly three floats without
    // padding.
    const float* verts = &src.vertices[0].x;
    std::vector<int> tris(src.indices.begin(), src.indices.end());

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding is on the cautious side: height and radius go up, climb goes down. With cells of
    // 0.3 and a radius of 0.5, 1.67 becomes 2 cells; with a cell height of 0.2 and a climb of 0.5,
    // 2.5 becomes 2.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give region sizes as a side length in cells, while Recast wants an area: 8
    // becomes 64 cells.
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in double because 70000 by 70000 cells would overflow an int. A grid of
    // 8000 by 8000 is just within the limit.
    if (cfg.width <= 0 || cfg.height <= 0 || double(cfg.width) * cfg.height > 64e6) {
        Fail(error, "geometry too large for one tile at this cell size");
        return nullptr;
    }

    rcContext ctx(false);
    RecastParts r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                         cfg.cs, cfg.ch)) {
        Fail(error, "out of memory (heightfield)");
        return nullptr;
    }
    // Zero is Recast's unwalkable area. The next call marks only the triangles within the slope
    // limit, and steeper ones are still rasterised as obstacles.
    std::vector<unsigned char> areas(size_t(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *r.solid,
                              cfg.walkableClimb)) {
        Fail(error, "rasterisation failed");
        return nullptr;
    }
    // This filter can make spans walkable again, so it must run before the ledge and low-height
    // filters, which take walkable spans away.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf)) {
        Fail(error, "compact heightfield failed");
        return nullptr;
    }
    // The order inside the condition matters: erosion first pulls the walkable area back from
    // walls by the agent's radius, then the regions grow from the distance field of what is left.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf) ||
        !rcBuildDistanceField(&ctx, *r.chf) ||
        !rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        Fail(error, "region building failed");
        return nullptr;
    }
    r.cset = rcAllocContourSet();
    if (!r.cset ||
        !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) {
        Fail(error, "contour building failed");
        return nullptr;
    }
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) {
        Fail(error, "polygon mesh building failed");
        return nullptr;
    }
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *r.dmesh)) {
        Fail(error, "detail mesh building failed");
        return nullptr;
    }
    // The stages above can succeed with no polygon left, for example when all the ground is too
    // steep.
    if (r.pmesh->npolys == 0) {
        Fail(error, "nothing walkable in the geometry");
        return nullptr;
    }
    // Polygons store vertex indices in 16 bits, with 0xffff marking an unused slot.
    if (r.pmesh->nverts >= 0xffff) {
        Fail(error, "too many vertices for one tile");
        return nullptr;
    }
    for (int i = 0; i < r.pmesh->npolys; ++i) {
        // One area for all walkable ground: our area 0, flag bit 0.
        r.pmesh->areas[i] = 0;
        // Detour's filter passes a polygon only if it shares a flag bit with the include mask, so
        // a polygon with flags 0 would never be found.
        r.pmesh->flags[i] = 1;
    }

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = r.pmesh->verts;
    p.vertCount = r.pmesh->nverts;
    p.polys = r.pmesh->polys;
    p.polyAreas = r.pmesh->areas;
    p.polyFlags = r.pmesh->flags;
    p.polyCount = r.pmesh->npolys;
    p.nvp = r.pmesh->nvp;
    p.detailMeshes = r.dmesh->meshes;
    p.detailVerts = r.dmesh->verts;
    p.detailVertsCount = r.dmesh->nverts;
    p.detailTris = r.dmesh->tris;
    p.detailTriCount = r.dmesh->ntris;
    // These three are in world units, unlike the voxel counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    // The polygon vertices are grid steps from the poly mesh's own bmin, so the tile has to use
    // those bounds.
    std::memcpy(p.bmin, r.pmesh->bmin, sizeof(p.bmin));
    std::memcpy(p.bmax, r.pmesh->bmax, sizeof(p.bmax));
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Detour copies the arrays into one new block, so the Recast parts can be freed on return.
    // FromTileData takes over that block.
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        Fail(error, "Detour tile creation failed");
        return nullptr;
    }
    return FromTileData(data, size, error);
}

}  // namespace tf
