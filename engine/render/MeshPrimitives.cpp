/*
 * Generates simple solids and a flat plane as flat-shaded triangles that share no vertices. Round
 * shapes describe a profile that Revolve sweeps around the Y axis, while both kinds of box are six
 * grids whose points may be pulled onto rounded edges. All of them feed Builder, which fixes the
 * winding, drops empty triangles and finally computes the bounds. Its centre must be set before
 * the first triangle, because it decides which side is outside.
 */
#include "engine/render/MeshPrimitives.h"

#include <algorithm>
#include <cmath>

namespace tf::Primitives {
namespace {

constexpr float kPi = 3.14159265358979f;

// Emits flat triangles. Every primitive here is convex, so each triangle is turned to face away
// from the centre: the winding can never come out inside-out whatever order the loops use.
struct Builder {
    MeshPtr mesh = std::make_shared<Mesh>();
    Vector3 centre{0, 0, 0};

    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector2 ua, Vector2 ub, Vector2 uc) {
        Vector3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len < 1e-10f) return;  // degenerate (poles, zero-size bevels)
        n /= len;
        // Compares the normal with the direction from the centre to the triangle's middle; a
        // negative result means it faces inward. Swapping two corners reverses the winding, and
        // their texture coordinates must move with them.
        if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        Mesh& m = *mesh;
        // Indices go in before the positions, while the position count is still the number of the
        // first new vertex.
        for (int i = 0; i < 3; ++i) m.indices.push_back(uint32_t(m.positions.size() + size_t(i)));
        m.positions.insert(m.positions.end(), {a, b, c});
        m.normals.insert(m.normals.end(), {n, n, n});
        m.uvs.insert(m.uvs.end(), {ua, ub, uc});
    }
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 ua, Vector2 ub, Vector2 uc,
              Vector2 ud) {
        // Both halves share the diagonal a-c. Where one edge shrinks to a point, as at a pole, one
        // half has no area and is dropped while the other closes the gap.
        Tri(a, b, c, ua, ub, uc);
        Tri(a, c, d, ua, uc, ud);
    }
    MeshPtr Done(const char* name) {
        mesh->name = name;
        mesh->MarkChanged();
        return mesh;
    }
};

// A surface of revolution around Y given by a profile of (radius, y) points from bottom to top.
MeshPtr Revolve(const char* name, const std::vector<Vector2>& profile, int segments) {
    // Fewer than three sides would enclose no volume.
    segments = std::max(3, segments);
    Builder b;
    float ymin = profile.front().y, ymax = profile.back().y;
    b.centre = Vector3(0, (ymin + ymax) * 0.5f, 0);
    auto at = [&](const Vector2& p, int s) {
        // Step s = segments comes back to the start angle, yet its vertices are separate and carry
        // u = 1, so the texture does not run backwards across the seam.
        float a = 2 * kPi * float(s) / float(segments);
        return Vector3(std::cos(a) * p.x, p.y, std::sin(a) * p.x);
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        // Bands get equal shares of v whatever their height. A capsule with 4 cap rings has 10
        // profile points, so its straight side covers only v from 4/9 to 5/9.
        float v0 = float(i) / float(profile.size() - 1),
              v1 = float(i + 1) / float(profile.size() - 1);
        for (int s = 0; s < segments; ++s) {
            float u0 = float(s) / float(segments), u1 = float(s + 1) / float(segments);
            Vector3 a = at(profile[i], s), c = at(profile[i + 1], s + 1);
            Vector3 bb = at(profile[i], s + 1), d = at(profile[i + 1], s);
            b.Quad(a, bb, c, d, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
        }
    }
    // Flat caps where the profile ends off the axis.
    for (const Vector2& end : {profile.front(), profile.back()}) {
        // Ends on the axis are already closed: a sphere gets no cap, a cone one and a cylinder
        // two.
        if (end.x <= 1e-6f) continue;
        Vector3 mid(0, end.y, 0);
        for (int s = 0; s < segments; ++s) {
            Vector3 p0 = at(end, s), p1 = at(end, s + 1);
            b.Tri(mid, p0, p1, {0.5f, 0.5f},
                  {0.5f + (p0.x / end.x) * 0.5f, 0.5f + (p0.z / end.x) * 0.5f},
                  {0.5f + (p1.x / end.x) * 0.5f, 0.5f + (p1.z / end.x) * 0.5f});
        }
    }
    return b.Done(name);
}

}  // namespace

MeshPtr Box(const Vector3& size) {
    return RoundedBox(size, 0, 0);
}

MeshPtr Sphere(float radius, int segments, int rings) {
    // With a single ring the profile would be just the two poles, which sweep out no surface.
    rings = std::max(2, rings);
    std::vector<Vector2> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -kPi / 2 + kPi * float(r) / float(rings);
        profile.push_back({std::cos(a) * radius, std::sin(a) * radius});
    }
    // The cosine of a rounded quarter turn is not exactly zero; forcing it puts the poles on the
    // axis, so no sliver triangles remain there.
    profile.front().x = 0, profile.back().x = 0;
    return Revolve("Sphere", profile, segments);
}

MeshPtr Cylinder(float radius, float height, int segments) {
    return Revolve("Cylinder", {{radius, -height / 2}, {radius, height / 2}}, segments);
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    capRings = std::max(1, capRings);
    // The height includes both caps: radius 0.5 and height 2 give half = 0.5 and a span from -1 to
    // 1. A height below twice the radius gives a full sphere, taller than asked.
    float half = std::max(0.0f, height / 2 - radius);
    std::vector<Vector2> profile;
    for (int r = 0; r <= capRings; ++r) {
        float a = -kPi / 2 + (kPi / 2) * float(r) / float(capRings);
        profile.push_back({std::cos(a) * radius, -half + std::sin(a) * radius});
    }
    // The equator appears in both arcs, and the band between the two copies is the straight side.
    // When half is 0 they coincide and that band is dropped.
    for (int r = 0; r <= capRings; ++r) {
        float a = (kPi / 2) * float(r) / float(capRings);
        profile.push_back({std::cos(a) * radius, half + std::sin(a) * radius});
    }
    profile.front().x = 0, profile.back().x = 0;
    return Revolve("Capsule", profile, segments);
}

MeshPtr Cone(float radius, float height, int segments) {
    return Revolve("Cone", {{radius, -height / 2}, {0, height / 2}}, segments);
}

MeshPtr Plane(float width, float depth, int subdivisions) {
    subdivisions = std::max(1, subdivisions);
    Builder b;
    // A point below the plane makes up the outside. The first triangle comes out with normal
    // (0,-1,0), is found to face the centre and gets flipped.
    b.centre = Vector3(0, -1, 0);
    for (int i = 0; i < subdivisions; ++i)
        for (int j = 0; j < subdivisions; ++j) {
            float u0 = float(i) / float(subdivisions), u1 = float(i + 1) / float(subdivisions);
            float v0 = float(j) / float(subdivisions), v1 = float(j + 1) / float(subdivisions);
            auto p = [&](float u, float v) {
                return Vector3((u - 0.5f) * width, 0, (v - 0.5f) * depth);
            };
            b.Quad(p(u0, v0), p(u1, v0), p(u1, v1), p(u0, v1), {u0, v0}, {u1, v0}, {u1, v1},
                   {u0, v1});
        }
    return b.Done("Plane");
}

MeshPtr RoundedBox(const Vector3& size, float radius, int bevelSegments) {
    const Vector3 h = size * 0.5f;
    // Limited by the thinnest side: size (2,1,4) with radius 1 has half sizes (1,0.5,2), so the
    // radius becomes 0.5.
    radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    if (radius <= 0) bevelSegments = 0;
    Builder b;
    // Grid coordinates along one axis: the bevel's steps at both ends plus the flat middle.
    auto coords = [&](float half) {
        std::vector<float> c;
        const int n = std::max(0, bevelSegments);
        // Half size 1, radius 0.25 and 2 steps give -1, -0.875, -0.75, then 0.75, 0.875, 1. With
        // no steps only the two ends remain.
        for (int i = 0; i <= n; ++i) c.push_back(-half + (n ? radius * float(i) / float(n) : 0));
        for (int i = 0; i <= n; ++i)
            c.push_back(half - radius + (n ? radius * float(i) / float(n) : radius));
        // When the radius equals the half size, both bevels meet at 0 and the repeated value would
        // make a zero-width cell.
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    };
    const Vector3 inner = h - Vector3(radius);
    auto push = [&](Vector3 v) {
        if (radius <= 0) return v;
        // Finds the nearest point of the box shrunk by the radius, then sets the vertex exactly
        // one radius from it. With half sizes 1 and radius 0.25, the face centre (1,0,0) stays
        // put, while the corner (1,1,1) moves in to about 0.894 on each axis.
        Vector3 in = glm::clamp(v, -inner, inner);
        Vector3 d = v - in;
        float len = glm::length(d);
        return len > 1e-8f ? in + d / len * radius : v;
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        // Neighbouring faces use the same steps along their common edge, so their vertices meet
        // there without cracks.
        const auto cu = coords(h[ua]), cv = coords(h[va]);
        for (float sign : {-1.0f, 1.0f})
            for (size_t i = 0; i + 1 < cu.size(); ++i)
                for (size_t j = 0; j + 1 < cv.size(); ++j) {
                    auto p = [&](size_t a, size_t c) {
                        Vector3 v;
                        v[axis] = sign * h[axis];
                        v[ua] = cu[a];
                        v[va] = cv[c];
                        return push(v);
                    };
                    auto uv = [&](size_t a, size_t c) {
                        // Taken from the flat grid before rounding, so the texture spans 0 to 1
                        // over the face including its bevels.
                        return Vector2((cu[a] + h[ua]) / (2 * h[ua]),
                                       (cv[c] + h[va]) / (2 * h[va]));
                    };
                    b.Quad(p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1), uv(i, j),
                           uv(i + 1, j), uv(i + 1, j + 1), uv(i, j + 1));
                }
    }
    return b.Done(radius > 0 ? "RoundedBox" : "Box");
}

}  // namespace tf::Primitives
