// Indexed triangle meshes: positions, normals, texture coordinates and optional vertex colours.
// Front faces wind clockwise seen from outside (left-handed world), so cross(b - a, c - a) is the
// outward normal.
// Meshes are shared (std::shared_ptr) between renderers; the GPU copy follows `version()`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LiveCount.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace tf {

class Mesh {
public:
    static constexpr const char* kAssetKind = "mesh";
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // empty or one per position
    std::vector<Vector2> uvs;       // empty or one per position
    std::vector<Color> colors;      // empty or one per position (multiplies the material)
    std::vector<uint32_t> indices;  // three per triangle

    // Recomputes bounds and bumps the version; call after editing the arrays.
    void MarkChanged();
    const Bounds& bounds() const { return m_bounds; }
    uint64_t version() const { return m_version; }
    // Positions read to keep the bounds over the mesh's life: a mesh built by appends reads each
    // appended position once.
    uint64_t positionsScanned() const { return m_positionsScanned; }
    size_t triangleCount() const { return indices.size() / 3; }
    // Empty when the arrays agree (sizes, indices in range), else what is wrong.
    std::string Validate() const;
    // Gives every triangle its own vertices and face normal: the flat-shaded low-poly look.
    void MakeFlatShaded();
    // Appends `other` moved by `m` (normals rotated), for building parts out of pieces.
    void Append(const Mesh& other, const Matrix4& m = Matrix4(1.0f));
    // Meshes alive in the process.
    static long LiveCount() { return tf::LiveCount<Mesh>::live(); }

private:
    Bounds m_bounds;
    Vector3 m_lo{0}, m_hi{0};  // the exact corners, so that appends grow the bounds without drift
    uint64_t m_version = 1;
    uint64_t m_positionsScanned = 0;
    tf::LiveCount<Mesh> m_live;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace tf
