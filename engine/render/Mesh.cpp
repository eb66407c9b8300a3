/*
 * Keeps a mesh's arrays, bounds and version in step as its geometry is edited, flattened or
 * joined. MarkChanged rescans the positions, while Append extends the stored corners by the new
 * ones only. Positions edited by hand therefore need MarkChanged before the next Append, or the
 * bounds miss them. MakeFlatShaded reads vertices by index unchecked, so the arrays should pass
 * Validate first.
 */
#include "engine/render/Mesh.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace tf {

void Mesh::MarkChanged() {
    if (positions.empty()) {
        // The exact corners keep their old values here; Append ignores them when it starts from an
        // empty mesh.
        m_bounds = {};
    } else {
        Vector3 lo = positions[0], hi = positions[0];
        for (const Vector3& p : positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        m_positionsScanned += positions.size();
        m_lo = lo, m_hi = hi;
        m_bounds = Bounds::FromMinMax(lo, hi);
    }
    ++m_version;
}

std::string Mesh::Validate() const {
    const size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return "normal count differs from position count";
    if (!uvs.empty() && uvs.size() != n) return "uv count differs from position count";
    if (!colors.empty() && colors.size() != n) return "colour count differs from position count";
    if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (uint32_t i : indices)
        if (i >= n)
            return "index " + std::to_string(i) + " out of range (" + std::to_string(n) +
                   " vertices)";
    return {};
}

void Mesh::MakeFlatShaded() {
    Mesh out;
    out.name = name;
    const bool hasUv = uvs.size() == positions.size();
    const bool hasColor = colors.size() == positions.size();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // With a = (0,0,0), b = (0,0,1), c = (1,0,0) the cross product is (0,1,0), so the face
        // points up.
        Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        float len = glm::length(n);
        // Collinear or repeated corners give a zero-length cross product; a fixed up normal avoids
        // dividing by it.
        n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
        for (uint32_t i : {a, b, c}) {
            // Corners are copied, not shared: a quad of 4 vertices and 6 indices ends with 6
            // vertices. Vertices that no triangle uses disappear.
            out.indices.push_back(uint32_t(out.positions.size()));
            out.positions.push_back(positions[i]);
            out.normals.push_back(n);
            if (hasUv) out.uvs.push_back(uvs[i]);
            if (hasColor) out.colors.push_back(colors[i]);
        }
    }
    positions = std::move(out.positions);
    normals = std::move(out.normals);
    uvs = std::move(out.uvs);
    colors = std::move(out.colors);
    indices = std::move(out.indices);
    MarkChanged();
}

void Mesh::Append(const Mesh& o, const Matrix4& m) {
    const uint32_t base = uint32_t(positions.size());
    const bool wasEmpty = positions.empty();
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    const bool keepNormals =
        normals.size() == positions.size() && o.normals.size() == o.positions.size();
    const bool keepUv = uvs.size() == positions.size() && o.uvs.size() == o.positions.size();
    const bool keepColor =
        colors.size() == positions.size() && o.colors.size() == o.positions.size();
    // A stream survives only if both sides have it for all their vertices, since a partly filled
    // one would fail Validate. Joining 4 coloured vertices with 3 uncoloured ones leaves 7
    // positions and no colours.
    if (!keepNormals) normals.clear();
    if (!keepUv) uvs.clear();
    if (!keepColor) colors.clear();
    if (positions.empty()) {
        // An empty mesh takes whatever streams the first piece brings.
        for (size_t i = 0; i < o.positions.size(); ++i) {
            positions.push_back(Vector3(m * Vector4(o.positions[i], 1)));
            if (o.normals.size() == o.positions.size())
                normals.push_back(glm::normalize(nm * o.normals[i]));
            if (o.uvs.size() == o.positions.size()) uvs.push_back(o.uvs[i]);
            if (o.colors.size() == o.positions.size()) colors.push_back(o.colors[i]);
        }
    } else {
        for (size_t i = 0; i < o.positions.size(); ++i) {
            positions.push_back(Vector3(m * Vector4(o.positions[i], 1)));
            if (keepNormals) normals.push_back(glm::normalize(nm * o.normals[i]));
            if (keepUv) uvs.push_back(o.uvs[i]);
            if (keepColor) colors.push_back(o.colors[i]);
        }
    }
    // The piece's indices count from its own first vertex: after 4 existing vertices, its index 0
    // becomes 4.
    for (uint32_t i : o.indices) indices.push_back(base + i);
    // Grow the bounds by the new positions only: a part built of many pieces stays linear.
    if (positions.size() > base) {
        // An empty mesh may hold stale corners, so the scan then starts from the first new
        // position.
        Vector3 lo = wasEmpty ? positions[base] : m_lo;
        Vector3 hi = wasEmpty ? positions[base] : m_hi;
        for (size_t i = base; i < positions.size(); ++i)
            lo = glm::min(lo, positions[i]), hi = glm::max(hi, positions[i]);
        m_positionsScanned += positions.size() - base;
        m_lo = lo, m_hi = hi;
        m_bounds = Bounds::FromMinMax(lo, hi);
    }
    ++m_version;
}

}  // namespace tf
