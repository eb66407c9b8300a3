/*
 * Checks the geometry of the built-in shapes, the text format for meshes, and the joining of
 * meshes. Shapes are judged mainly by properties such as winding, normals and bounds, not by lists
 * of vertices. The format is tested by writing a mesh and reading it back, by a triangle typed by
 * hand, and by bad inputs whose error messages are compared.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshFile.h"
#include "engine/render/MeshPrimitives.h"

namespace tf {
namespace {

// Round shapes use segment counts divisible by four, so that their polygons reach the full radius
// on both horizontal axes.
struct PrimitiveCase {
    const char* name;
    MeshPtr mesh;
    // Full extents along x, y and z, not half ones: a sphere of radius 1 has 2, 2, 2, and the
    // capsule's height of 2 includes its caps.
    Vector3 size;
};

// Every primitive is closed and convex (the plane excepted): each face normal must point away
// from the centre, and the stored normals must agree with the winding the renderer culls by.
TEST(Primitives, FacesPointOutwardAndBoundsMatchTheSize) {
    const PrimitiveCase cases[] = {
        {"box", Primitives::Box(Vector3(2, 4, 6)), {2, 4, 6}},
        {"sphere", Primitives::Sphere(1, 12, 8), {2, 2, 2}},
        {"cylinder", Primitives::Cylinder(0.5f, 3, 12), {1, 3, 1}},
        {"capsule", Primitives::Capsule(0.5f, 2, 12, 3), {1, 2, 1}},
        {"cone", Primitives::Cone(1, 2, 12), {2, 2, 2}},
        {"rounded box", Primitives::RoundedBox(Vector3(2, 1, 1), 0.2f, 2), {2, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        // An empty string means that no fault was found. This comes first because the loop below
        // uses the indices without checking them.
        ASSERT_EQ(m.Validate(), "");
        // No closed solid has fewer than four triangles, and the check also keeps the loop below
        // from passing by never running.
        ASSERT_GT(m.triangleCount(), 4u);
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(m.bounds().size()[a], c.size[a], 1e-3f);
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const Vector3 p0 = m.positions[m.indices[t]], p1 = m.positions[m.indices[t + 1]],
                          p2 = m.positions[m.indices[t + 2]];
            // The normal that follows from the corner order. It is left unscaled, as only the sign
            // of the dot products matters; a triangle without area gives zero and fails too.
            const Vector3 n = glm::cross(p1 - p0, p2 - p0);
            const Vector3 centroid = (p0 + p1 + p2) / 3.0f - m.bounds().center;
            ASSERT_GT(glm::dot(n, centroid), 0) << "triangle " << t / 3 << " faces inwards";
            // Smooth shapes store normals that differ from the face's own, so the test asks only
            // for the same side, and looks at the first corner alone.
            ASSERT_GT(glm::dot(n, m.normals[m.indices[t]]), 0) << "normal disagrees with winding";
        }
    }
}

TEST(Primitives, PlaneFacesUp) {
    MeshPtr p = Primitives::Plane(10, 4, 3);
    // Three by three cells of two triangles each make 18.
    EXPECT_EQ(p->triangleCount(), 18u);
    for (const Vector3& n : p->normals) EXPECT_NEAR(n.y, 1, 1e-5f);
    EXPECT_NEAR(p->bounds().size().x, 10, 1e-4f);
    EXPECT_NEAR(p->bounds().size().z, 4, 1e-4f);
}

TEST(MeshFile, RoundTripKeepsGeometry) {
    MeshPtr box = Primitives::Box(Vector3(1, 2, 3));
    std::string error;
    MeshPtr back = MeshFile::Parse(MeshFile::Format(*box), "box.tfmesh", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->positions.size(), box->positions.size());
    // Indices must come back exactly; the size is compared within a tolerance, as the coordinates
    // pass through text.
    EXPECT_EQ(back->indices, box->indices);
    EXPECT_NEAR(back->bounds().size().z, 3, 1e-4f);
}

TEST(MeshFile, WithoutNormalsLoadsFlatShaded) {
    std::string error;
    // Indices in the format count from 0. The edges from the first corner are (0, 1, 0) and (1, 0,
    // 0), whose cross product is (0, 0, -1), the normal expected for each of the three corners.
    MeshPtr m = MeshFile::Parse("tfmesh 1\nv 0 0 0\nv 0 1 0\nv 1 0 0\nf 0 1 2\n", "tri", &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->normals.size(), 3u);
    EXPECT_NEAR(m->normals[0].z, -1, 1e-5f);  // clockwise seen from -z
}

TEST(MeshFile, BadInputGivesErrorsWithTheLine) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "empty mesh file"},
        {"mesh 1\n", "t.tfmesh:1: expected 'tfmesh 1' header"},
        {"tfmesh 2\n", "unsupported mesh format version 2"},
        {"tfmesh 1\nv 0 0\n", "t.tfmesh:2: 'v' needs three numbers"},
        {"tfmesh 1\nv 0 0 0\nf 0 0 5\n", "index 5 out of range"},
        {"tfmesh 1\nq 1\n", "t.tfmesh:2: unknown record 'q'"},
        {"tfmesh 1\nv 0 0 0\nn 0 1 0\nn 0 1 0\n", "normal count differs"},
        {"tfmesh 1\nf 0 -1 2\n", "'f' needs three indices >= 0"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(MeshFile::Parse(c.text, "t.tfmesh", &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
    std::string error;
    EXPECT_FALSE(MeshFile::Load("/nonexistent/x.tfmesh", &error));
    EXPECT_NE(error.find("/nonexistent/x.tfmesh"), std::string::npos);
}

TEST(Mesh, AppendMovesPiecesAndOffsetsIndices) {
    Mesh m;
    m.Append(*Primitives::Box());
    const size_t n = m.positions.size();
    m.Append(*Primitives::Box(), glm::translate(Matrix4(1), Vector3(10, 0, 0)));
    EXPECT_EQ(m.positions.size(), 2 * n);
    EXPECT_EQ(m.Validate(), "");
    // The default box spans -0.5 to 0.5, so the moved copy ends at 10.5 while the first one still
    // sets the minimum.
    EXPECT_NEAR(m.bounds().max().x, 10.5f, 1e-5f);
    EXPECT_NEAR(m.bounds().min().x, -0.5f, 1e-5f);
}

// Building a part out of many pieces must cost in proportion to its size: each appended position is
// read once for the bounds, however many pieces came before it; the bounds still cover them all.
TEST(Mesh, BuildingByAppendsReadsEachPositionOnce) {
    const MeshPtr piece = Primitives::RoundedBox(Vector3(1, 2, 1), 0.1f, 2);
    for (int pieces : {1, 10, 300}) {
        SCOPED_TRACE(pieces);
        Mesh m;
        for (int i = 0; i < pieces; ++i) {
            // Each later piece lies 0.5 further down z, so the bounds have to grow with every
            // append and cannot be right by having covered the first few.
            const Vector3 at(float(i % 17) * 3 - 20, float(i % 5) - 2, -float(i) * 0.5f);
            m.Append(*piece, glm::translate(Matrix4(1), at));
        }
        ASSERT_EQ(m.positions.size(), piece->positions.size() * size_t(pieces));
        // Rescanning the whole mesh after each append would read 1 + 2 + ... + 300 = 45150 pieces'
        // worth of positions instead of 300.
        EXPECT_EQ(m.positionsScanned(), m.positions.size());
        // The reference box starts from a real position, as starting from zero would wrongly pull
        // the origin into it.
        Vector3 lo = m.positions[0], hi = m.positions[0];
        for (const Vector3& p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(m.bounds().min()[a], lo[a]);
            EXPECT_FLOAT_EQ(m.bounds().max()[a], hi[a]);
        }
    }
}

}  // namespace
}  // namespace tf
