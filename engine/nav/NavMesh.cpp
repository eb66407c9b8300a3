/*
 * Keeps one process-wide shared navigation mesh and forwards point and path queries to it. While
 * no mesh is installed, both queries return false and reset their output. Independently of that
 * mesh, the gathering step flattens a world's static colliders into world-space triangles that a
 * bake can read without touching the scene.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"

namespace tf {

namespace {
std::shared_ptr<NavMeshData>& Current() {
    static std::shared_ptr<NavMeshData> mesh;
    return mesh;
}
// Counts failed calls too, because CalculatePath adds to it before it looks for a mesh.
long g_pathQueries = 0;
}  // namespace

void NavMesh::SetCurrent(std::shared_ptr<NavMeshData> mesh) {
    Current() = std::move(mesh);
}
const std::shared_ptr<NavMeshData>& NavMesh::current() {
    return Current();
}

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
    // Without a mesh the result is still overwritten, so a caller that reuses one hit object does
    // not read an earlier answer.
    if (!Current()) {
        hit = NavMeshHit{};
        return false;
    }
    return Current()->SamplePosition(point, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                            NavMeshPath& path) {
    ++g_pathQueries;
    if (!Current()) {
        path.Clear();
        return false;
    }
    return Current()->CalculatePath(from, to, areaMask, path);
}

long NavMesh::pathQueries() {
    return g_pathQueries;
}

NavMeshSource NavMesh::GatherStaticGeometry(const World& world, int layerMask) {
    NavMeshSource out;
    auto addTri = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        // Taken before the insert, so it is the index of the first new corner. Corners are not
        // shared: the second triangle gets 3, 4, 5 even if it touches the first.
        uint32_t base = uint32_t(out.vertices.size());
        out.vertices.insert(out.vertices.end(), {a, b, c});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
    };
    for (const GameObject* go : world.objects()) {
        if (!go->activeInHierarchy() || go->isTemplate()) continue;
        // The & 31 keeps the shift inside an int's 32 bits. Layer 3 tests bit value 8, and the
        // default mask of -1 accepts all layers.
        if ((layerMask & (1 << (go->layer & 31))) == 0) continue;
        const Transform* t = go->transform();
        for (const Collider* c : go->GetComponents<Collider>()) {
            if (!c->enabled() || c->isTrigger() || c->attachedRigidbody()) continue;
            if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
                const Vector3 h = box->size() * 0.5f, o = box->center();
                Vector3 v[8];
                // The bits of i choose the corner's side: bit 0 for x, bit 1 for y, bit 2 for z.
                // Corner 5 is therefore (+x, -y, +z), and the face table relies on this numbering.
                for (int i = 0; i < 8; ++i)
                    v[i] = t->TransformPoint(
                        o + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
                // Faces as quads of corner indices; Recast keeps the upward ones by slope.
                static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
                for (auto& f : faces) {
                    // Recast reads cross(b - a, c - a) as the face normal: make it point out.
                    Vector3 n = glm::cross(v[f[1]] - v[f[0]], v[f[2]] - v[f[0]]);
                    Vector3 outward = (v[f[0]] + v[f[2]]) * 0.5f - t->TransformPoint(o);
                    // The winding is tested after the transform because a mirroring scale reverses
                    // it. For an untransformed box of size 2, face {0, 1, 3, 2} gives n = (0, 0,
                    // 4) and outward = (0, 0, -1), so the dot product is -4 and the other order is
                    // used.
                    if (glm::dot(n, outward) >= 0) {
                        addTri(v[f[0]], v[f[1]], v[f[2]]);
                        addTri(v[f[0]], v[f[2]], v[f[3]]);
                    } else {
                        addTri(v[f[0]], v[f[2]], v[f[1]]);
                        addTri(v[f[0]], v[f[3]], v[f[2]]);
                    }
                }
            } else if (auto* mc = dynamic_cast<const MeshCollider*>(c)) {
                if (!mc->mesh()) continue;
                const auto& m = *mc->mesh();
                // Stops before an incomplete last triple, and a triangle with an index past the
                // vertices is dropped while the rest of the mesh is kept.
                for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                    uint32_t a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
                    if (a >= m.vertices.size() || b >= m.vertices.size() || d >= m.vertices.size())
                        continue;
                    addTri(t->TransformPoint(m.vertices[a]), t->TransformPoint(m.vertices[b]),
                           t->TransformPoint(m.vertices[d]));
                }
            }
        }
    }
    return out;
}

}  // namespace tf
