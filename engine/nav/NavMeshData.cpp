/*
 * Wraps a single-tile Detour mesh together with the query object that searches it. Ready-made
 * triangles, file bytes and finished tile data all end in FromTileData, which takes over the
 * tile's memory and prepares the query. The searches themselves are free functions that work on a
 * QueryState passed in, and the member versions lend them the mesh's own state. Loading and
 * building report failure with a null result and an optional message.
 */
#include "engine/nav/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/nav/NavMeshImpl.h"

namespace tf {

namespace {

constexpr char kMagic[4] = {'T', 'F', 'N', 'M'};
constexpr uint32_t kFileVersion = 1;
// 256 MiB, which also fits the int sizes that Detour's allocation and init calls take.
constexpr int kMaxFileBytes = 256 << 20;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

NavMeshData::NavMeshData() : m(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can only delete Impl where its full type is known.
NavMeshData::~NavMeshData() = default;

NavMeshData::Impl::~Impl() {
    // The query reads the mesh: it goes first.
    if (main.query) {
        dtFreeNavMeshQuery(main.query);
        // `main` is destroyed after this body and its destructor frees a query that is still set,
        // so the pointer must be null by then.
        main.query = nullptr;
    }
    if (mesh) dtFreeNavMesh(mesh);
}

namespace nav {

// Frees only the query. The mesh is borrowed and must outlive this state.
QueryState::~QueryState() {
    if (query) dtFreeNavMeshQuery(query);
}

// Can be called again to move to another mesh, reusing the allocated query. The 4096 search nodes
// bound one path search; one that runs out of them yields a partial path.
bool QueryState::Init(const dtNavMesh* m) {
    mesh = m;
    if (!query) query = dtAllocNavMeshQuery();
    return query && dtStatusSucceed(query->init(m, 4096));
}

}  // namespace nav

int NavMeshData::polygonCount() const {
    const dtNavMesh* nm = m->mesh;
    int n = 0;
    // Tile slots can be empty, in which case the header is null.
    for (int i = 0; i < nm->getMaxTiles(); ++i)
        if (const dtMeshTile* t = nm->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

const dtNavMesh* NavMeshData::detourMesh() const {
    return m->mesh;
}

// Takes ownership of `data` whether it succeeds or not, so callers must not free it. The block has
// to come from Detour's allocator, because Detour's free releases it.
std::shared_ptr<NavMeshData> NavMeshData::FromTileData(unsigned char* data, int size,
                                                       std::string* error) {
    std::shared_ptr<NavMeshData> out(new NavMeshData());
    Impl& im = *out->m;
    im.mesh = dtAllocNavMesh();
    if (!im.mesh || dtStatusFailed(im.mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // init does not take ownership when it fails
        SetError(error, "navigation mesh data is not a valid Detour tile");
        return nullptr;
    }
    // No dtFree on this failure: the mesh already owns the block, and both go when `out` is
    // destroyed.
    if (!im.main.Init(im.mesh)) {
        SetError(error, "cannot create a navigation mesh query");
        return nullptr;
    }
    return out;
}

// --- ready-made polygons ---------------------------------------------------------------------

std::shared_ptr<NavMeshData> NavMeshData::FromTriangles(const NavMeshSource& s,
                                                        std::string* error) {
    // Each input triangle becomes one polygon, without voxelising or shrinking the surface for an
    // agent's radius. Triangles connect only through shared vertex indices, so two vertices at the
    // same position leave a gap in the connectivity.
    const size_t nv = s.vertices.size(), nt = s.indices.size() / 3;
    if (nv == 0 || nt == 0 || s.indices.size() % 3 != 0) {
        SetError(error, "navigation surface needs vertices and a multiple of 3 indices");
        return nullptr;
    }
    // Indices are stored in 16 bits and 0xffff marks an empty slot, so that value cannot be a real
    // index.
    if (nv >= 0xffff || nt >= 0xffff) {
        SetError(error, "navigation surface too large for one tile (max 65534 vertices/triangles)");
        return nullptr;
    }
    for (uint32_t i : s.indices)
        if (i >= nv) {
            SetError(error, "navigation surface index " + std::to_string(i) + " out of range");
            return nullptr;
        }
    Vector3 lo = s.vertices[0], hi = s.vertices[0];
    for (const Vector3& v : s.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Detour stores polygon corners on a grid; a fine grid keeps them where they were.
    const float extent = std::max(hi.x - lo.x, hi.z - lo.z);
    // Dividing by 60000 keeps the coordinates below the 16-bit limit of 65535. An extent of 300
    // uses the minimum step of 0.01 and reaches 30000; an extent of 1200 gets a step of 0.02 and
    // reaches 60000.
    const float cs = std::max(0.01f, extent / 60000.0f);
    const float ch = std::max(0.01f, (hi.y - lo.y) / 60000.0f);
    std::vector<unsigned short> verts(nv * 3);
    for (size_t i = 0; i < nv; ++i) {
        // Rounds to the nearest step, so a corner moves by at most half a cell on each axis.
        verts[i * 3 + 0] = (unsigned short)std::lround((s.vertices[i].x - lo.x) / cs);
        verts[i * 3 + 1] = (unsigned short)std::lround((s.vertices[i].y - lo.y) / ch);
        verts[i * 3 + 2] = (unsigned short)std::lround((s.vertices[i].z - lo.z) / cs);
    }
    // Detour wants Recast's winding; flip triangles given the other way round.
    std::vector<uint32_t> tri(s.indices);
    for (size_t t = 0; t < nt; ++t) {
        const Vector3 &a = s.vertices[tri[t * 3]], &b = s.vertices[tri[t * 3 + 1]],
                      &c = s.vertices[tri[t * 3 + 2]];
        // Twice the signed area seen in the xz plane. For a = (0, 0), b = (1, 0), c = (0, 1) it is
        // -1, so b and c are swapped. A triangle with no area is left as it is.
        float area = (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
        if (area < 0) std::swap(tri[t * 3 + 1], tri[t * 3 + 2]);
    }
    const int nvp = 3;
    // Each polygon takes six slots: three vertex indices, then the neighbour across each edge. A
    // neighbour slot left at 0xffff is a border.
    std::vector<unsigned short> polys(nt * nvp * 2, 0xffff);
    std::unordered_map<uint64_t, std::pair<int, int>> edges;  // edge -> (triangle, edge index)
    edges.reserve(nt * 3);
    for (size_t t = 0; t < nt; ++t) {
        for (int j = 0; j < 3; ++j) {
            uint32_t a = tri[t * 3 + j], b = tri[t * 3 + (j + 1) % 3];
            polys[t * nvp * 2 + j] = (unsigned short)tri[t * 3 + j];
            // The smaller index goes in the high half, so both directions of an edge give one key:
            // 7 to 3 and 3 to 7 both become (3 << 32) | 7.
            uint64_t key = a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
            // Does nothing when the edge is already known, and `it` then points to the first
            // triangle's entry. The two triangles are then entered as each other's neighbours.
            auto [it, fresh] = edges.emplace(key, std::pair<int, int>(int(t), j));
            if (!fresh && it->second.first >= 0) {
                auto [ot, oj] = it->second;
                polys[t * nvp * 2 + nvp + j] = (unsigned short)ot;
                polys[size_t(ot) * nvp * 2 + nvp + oj] = (unsigned short)t;
                it->second.first = -1;  // a third triangle on this edge stays unconnected
            }
        }
    }
    // The same flag bit 0 and area 0 as in Bake, so an area mask behaves alike on both kinds of
    // mesh.
    std::vector<unsigned short> flags(nt, 1);
    std::vector<unsigned char> areas(nt, 0);

    dtNavMeshCreateParams p;
    // The detail mesh fields stay null, and Detour then makes its own detail triangles from the
    // polygons.
    std::memset(&p, 0, sizeof(p));
    p.verts = verts.data();
    p.vertCount = int(nv);
    p.polys = polys.data();
    p.polyAreas = areas.data();
    p.polyFlags = flags.data();
    p.polyCount = int(nt);
    p.nvp = nvp;
    p.walkableHeight = 2.0f;
    p.walkableRadius = 0.6f;
    p.walkableClimb = 0.9f;
    p.bmin[0] = lo.x;
    p.bmin[1] = lo.y;
    p.bmin[2] = lo.z;
    p.bmax[0] = hi.x;
    // One extra step gives a completely flat surface bounds with some height.
    p.bmax[1] = hi.y + ch;
    p.bmax[2] = hi.z;
    p.cs = cs;
    p.ch = ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        SetError(error, "Detour could not build the navigation mesh from the triangles");
        return nullptr;
    }
    return FromTileData(data, size, error);
}

// --- files ---------------------------------------------------------------------------------------

std::string NavMeshData::FileBytes() const {
    // The one tile as Detour holds it: the links it wrote into the data are rebuilt on load.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(m->mesh)->getTile(0);
    // Without a tile the result is only the 12-byte header with size 0, which FromFileBytes
    // refuses.
    const uint32_t size = tile && tile->data ? uint32_t(tile->dataSize) : 0;
    const uint32_t header[2] = {kFileVersion, size};
    std::string out(4 + sizeof(header) + size, '\0');
    std::memcpy(out.data(), kMagic, 4);
    std::memcpy(out.data() + 4, header, sizeof(header));
    if (size) std::memcpy(out.data() + 4 + sizeof(header), tile->data, size);
    return out;
}

bool NavMeshData::Save(const std::string& path, std::string* error) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        SetError(error, path + ": cannot open for writing");
        return false;
    }
    const std::string bytes = FileBytes();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered data may only reach the disk, and fail, at this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) SetError(error, path + ": write failed");
    return ok;
}

// Reads what FileBytes wrote: 4 magic bytes, version and size as two 32-bit numbers in the
// machine's byte order, then the tile.
std::shared_ptr<NavMeshData> NavMeshData::FromFileBytes(const std::string& bytes,
                                                        std::string* error) {
    uint32_t header[2];
    // The length is tested first, so the comparison and the header copy stay within the string.
    if (bytes.size() < 4 + sizeof(header) || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        SetError(error, "not a baked navigation mesh");
        return nullptr;
    }
    std::memcpy(header, bytes.data() + 4, sizeof(header));
    if (header[0] != kFileVersion || header[1] == 0 || header[1] > uint32_t(kMaxFileBytes)) {
        SetError(error, "unsupported version or size");
        return nullptr;
    }
    // The size must match exactly, so extra bytes at the end are refused as well as a short file.
    if (bytes.size() - 4 - sizeof(header) != header[1]) {
        SetError(error, "truncated");
        return nullptr;
    }
    // Detour's own allocator, because the mesh will free the block with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(header[1]), DT_ALLOC_PERM));
    if (!data) {
        SetError(error, "out of memory");
        return nullptr;
    }
    std::memcpy(data, bytes.data() + 4 + sizeof(header), header[1]);
    return FromTileData(data, int(header[1]), error);
}

std::shared_ptr<NavMeshData> NavMeshData::Load(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        SetError(error, path + ": cannot open");
        return nullptr;
    }
    std::string bytes;
    char buf[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.append(buf, got);
        // 12 is the magic plus the header. Past this length the payload exceeds the largest size a
        // header may state, so FromFileBytes refuses it and reading on would be wasted.
        if (bytes.size() > size_t(kMaxFileBytes) + 12) break;
    }
    std::fclose(f);
    auto out = FromFileBytes(bytes, error);
    // FromFileBytes knows no file name, so the path is put in front of its message here.
    if (!out && error) *error = path + ": " + *error;
    return out;
}

// --- queries ------------------------------------------------------------------------------------

namespace {

// Uses the low 16 bits of the area mask as Detour polygon flags, which works because area 0
// carries flag bit 0. A mask of -1 becomes 0xffff and lets any flagged polygon through.
dtQueryFilter MakeFilter(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags((unsigned short)(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

}  // namespace

namespace nav {

bool SamplePosition(QueryState& q, const Vector3& point, NavMeshHit& hit, float maxDistance,
                    int areaMask) {
    hit = NavMeshHit{};
    // The negated comparison refuses a NaN distance too.
    if (!(maxDistance > 0) || glm::any(glm::isnan(point))) return false;
    dtQueryFilter filter = MakeFilter(areaMask);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero reference when no polygon lies in the box, so both have
    // to be checked.
    if (dtStatusFailed(q.query->findNearestPoly(&point.x, ext, &filter, &ref, nearest)) || !ref)
        return false;
    Vector3 p(nearest[0], nearest[1], nearest[2]);
    float d = glm::distance(p, point);
    // The search box reaches further at its corners than maxDistance. With a limit of 2, a nearest
    // point offset by (1.5, 0, 1.5) is inside the box but 2.12 away, and is refused.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    q.mesh->getPolyArea(ref, &area);
    hit.position = p;
    hit.distance = d;
    hit.hit = true;
    hit.mask = 1 << area;
    return true;
}

// Snaps both ends to the mesh within `extents`, finds a corridor of polygons, then pulls it
// straight into corners. `path` stays cleared on each false return. A path that stops short of the
// goal still returns true, so callers must read its status.
bool CalculatePath(QueryState& q, const Vector3& extents, const Vector3& from, const Vector3& to,
                   int areaMask, NavMeshPath& path) {
    path.Clear();
    dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(q.query->findNearestPoly(&from.x, &extents.x, &filter, &startRef, start)) ||
        !startRef)
        return false;
    if (dtStatusFailed(q.query->findNearestPoly(&to.x, &extents.x, &filter, &endRef, end)) ||
        !endRef)
        return false;
    int npolys = 0;
    dtStatus st = q.query->findPath(startRef, endRef, start, end, &filter, q.polys.data(), &npolys,
                                    int(q.polys.size()));
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || q.polys[size_t(npolys - 1)] != endRef;
    float target[3] = {end[0], end[1], end[2]};
    // When the corridor ends before the goal's polygon, the end point moves to the nearest point
    // on the last polygon reached, so that the corners stay inside the corridor.
    if (partial) q.query->closestPointOnPoly(q.polys[size_t(npolys - 1)], end, target, nullptr);
    int ncorners = 0;
    // The output holds three floats per corner but one flag, so the corner limit comes from the
    // flag array's size.
    st = q.query->findStraightPath(start, target, q.polys.data(), npolys, q.straight.data(),
                                   q.straightFlags.data(), q.straightRefs.data(), &ncorners,
                                   int(q.straightFlags.size()), 0);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    path.corners.resize(size_t(ncorners));
    for (int i = 0; i < ncorners; ++i)
        path.corners[size_t(i)] = Vector3(q.straight[size_t(i) * 3], q.straight[size_t(i) * 3 + 1],
                                          q.straight[size_t(i) * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

}  // namespace nav

bool NavMeshData::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                                 int areaMask) const {
    // Although the method is const, the search writes to the mesh's own query state. Searches that
    // run at the same time each need a separate QueryState.
    return nav::SamplePosition(m->main, point, hit, maxDistance, areaMask);
}

bool NavMeshData::CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                                NavMeshPath& path) const {
    return nav::CalculatePath(m->main, m_extents, from, to, areaMask, path);
}

}  // namespace tf
