/*
 * Checks navigation meshes from baking to walking: path and nearest-point queries, saving and
 * loading, meshes built directly from triangles, agents that move, and the surface component that
 * installs a mesh for its scene. Most tests use one baked layout, a floor with an island that
 * cannot be reached from it. Query tests ask the mesh object directly, while agents and surfaces
 * work through the global current mesh. Tests that install a mesh by hand end their world first
 * and then clear the global.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"

using namespace tf;

namespace {

// The position is the centre and the size the full extent, so a box 1 high at y = -0.5 has its top
// at y = 0.
BoxCollider* Box(const char* name, const Vector3& pos, const Vector3& size) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    auto* b = g->AddComponent<BoxCollider>();
    b->SetSize(size);
    return b;
}

// A 20 x 20 floor (top at y = 0) and, apart from it, a 4 x 4 island at x = 30.
std::shared_ptr<NavMeshData> BakeFloorAndIsland() {
    // The world is needed only while the geometry is gathered; the returned mesh stays usable
    // after it is gone. The floor ends at x = 10 and the island begins at x = 28, which leaves a
    // gap of 18.
    World world;
    Box("floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    Box("island", Vector3(30, -0.5f, 0), Vector3(4, 1, 4));
    NavMeshSource src = NavMesh::GatherStaticGeometry(world);
    std::string error;
    auto mesh = NavMeshData::Bake(src, NavMeshBuildSettings{}, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

class NavMeshQueries : public ::testing::Test {
protected:
    // Runs once for each suite built on this fixture, so the cases of a suite share one bake and
    // must leave the mesh unchanged.
    static void SetUpTestSuite() { s_mesh = BakeFloorAndIsland(); }
    static void TearDownTestSuite() { s_mesh.reset(); }
    static std::shared_ptr<NavMeshData> s_mesh;
};
std::shared_ptr<NavMeshData> NavMeshQueries::s_mesh;

struct PathCase {
    const char* name;
    Vector3 from, to;
    NavMeshPathStatus status;
};

class PathStatus : public NavMeshQueries, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathStatus, MatchesReachability) {
    const PathCase& c = GetParam();
    ASSERT_TRUE(s_mesh);
    NavMeshPath path;
    bool found = s_mesh->CalculatePath(c.from, c.to, navareas::kAllAreas, path);
    EXPECT_EQ(path.status, c.status);
    // A partial path also counts as found; only an invalid one returns false.
    EXPECT_EQ(found, c.status != NavMeshPathStatus::PathInvalid);
    if (c.status == NavMeshPathStatus::PathInvalid) {
        EXPECT_TRUE(path.corners.empty());
        // The checks below read the first and last corner, which an empty path does not have.
        return;
    }
    ASSERT_GE(path.corners.size(), 2u);
    // Multiplying by (1, 0, 1) drops the height, so a mesh lying slightly above or below y = 0
    // does not affect the comparison.
    EXPECT_LT(glm::distance(path.corners.front() * Vector3(1, 0, 1), c.from * Vector3(1, 0, 1)),
              0.1f);
    // For the island case the goal is at x = 30 and the floor ends at x = 10, so a path that stops
    // at the edge leaves about 20, well over the 15 required.
    float endGap = glm::distance(path.corners.back() * Vector3(1, 0, 1), c.to * Vector3(1, 0, 1));
    if (c.status == NavMeshPathStatus::PathComplete)
        EXPECT_LT(endGap, 0.1f);
    else
        EXPECT_GT(endGap, 15.0f);  // stops on the floor's edge, far from the island
}

INSTANTIATE_TEST_SUITE_P(
    NavMesh, PathStatus,
    ::testing::Values(
        PathCase{"Reachable", {-5, 0, -5}, {5, 0, 5}, NavMeshPathStatus::PathComplete},
        PathCase{"PartialToIsland", {-5, 0, 0}, {30, 0, 0}, NavMeshPathStatus::PathPartial},
        PathCase{"InvalidOffMesh", {100, 0, 100}, {5, 0, 5}, NavMeshPathStatus::PathInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

struct SampleCase {
    const char* name;
    Vector3 point;
    float radius;
    bool hit;
};

class Sample : public NavMeshQueries, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(Sample, FindsThePointOnlyWithinTheRadius) {
    const SampleCase& c = GetParam();
    ASSERT_TRUE(s_mesh);
    NavMeshHit hit;
    EXPECT_EQ(s_mesh->SamplePosition(c.point, hit, c.radius), c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
        EXPECT_LE(hit.distance, c.radius);
        // The reported distance is the full 3D one, height included: from (0, 3, 0) down to the
        // floor it is about 3, which is why radius 1 misses and radius 4 hits.
        EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
        // The baked surface only approximates the box top, so some height error is accepted.
        EXPECT_NEAR(hit.position.y, 0.0f, 0.35f);
    }
}

// From x = 12 the box edge at x = 10 is 2 away, yet radius 2 is expected to miss because baking
// pulls the walkable area in from the edge; 3.5 reaches it. A zero radius finds nothing even for a
// point on the floor.
INSTANTIATE_TEST_SUITE_P(NavMesh, Sample,
                         ::testing::Values(SampleCase{"AboveTooHigh", {0, 3, 0}, 1.0f, false},
                                           SampleCase{"AboveInReach", {0, 3, 0}, 4.0f, true},
                                           SampleCase{"BesideTooFar", {12, 0, 0}, 2.0f, false},
                                           SampleCase{"BesideInReach", {12, 0, 0}, 3.5f, true},
                                           SampleCase{"ZeroRadius", {0, 0, 0}, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshQueries, SavedFileLoadsToTheSameMesh) {
    ASSERT_TRUE(s_mesh);
    auto file = std::filesystem::temp_directory_path() / "tf_navmesh_test.bin";
    std::string error;
    ASSERT_TRUE(s_mesh->Save(file.string(), &error)) << error;
    auto loaded = NavMeshData::Load(file.string(), &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->polygonCount(), s_mesh->polygonCount());
    NavMeshPath a, b;
    s_mesh->CalculatePath({-5, 0, -5}, {5, 0, 5}, -1, a);
    loaded->CalculatePath({-5, 0, -5}, {5, 0, 5}, -1, b);
    // Corners are compared without a tolerance: loading must restore the mesh exactly, not just
    // closely.
    EXPECT_EQ(a.corners, b.corners);
    // A damaged file is refused with its path in the message.
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << "TFNM\x01garbage"; }
    EXPECT_FALSE(NavMeshData::Load(file.string(), &error));
    EXPECT_NE(error.find(file.string()), std::string::npos);
    std::filesystem::remove(file);
}

TEST(NavMeshFromTriangles, PathBendsAroundTheInnerCornerOfAnLCorridor) {
    // An L: a strip along x (0..10, z 0..2) and a strip along z (x 8..10, z 2..10).
    NavMeshSource s;
    // Vertex 4 at (8, 0, 2) is the inner corner. The two strips join along the edge from vertex 4
    // to vertex 2, and both sides must use these same vertices for a path to cross it.
    s.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 2}, {0, 0, 2}, {8, 0, 2}, {10, 0, 10}, {8, 0, 10}};
    s.indices = {0, 1, 4, 0, 4, 3, 1, 2, 4, 4, 2, 5, 4, 5, 6};
    std::string error;
    auto mesh = NavMeshData::FromTriangles(s, &error);
    ASSERT_TRUE(mesh) << error;
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({1, 0, 1}, {9, 0, 9}, -1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start, inner corner and goal. The straight line from (1, 1) to (9, 9) would leave the L, and
    // the tightest way round touches (8, 2).
    ASSERT_EQ(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners[1].x, 8.0f, 1e-2f);
    EXPECT_NEAR(path.corners[1].z, 2.0f, 1e-2f);
    // Reversed winding of the input must give the same mesh.
    for (size_t i = 0; i < s.indices.size(); i += 3) std::swap(s.indices[i + 1], s.indices[i + 2]);
    auto flipped = NavMeshData::FromTriangles(s, &error);
    ASSERT_TRUE(flipped) << error;
    NavMeshPath p2;
    ASSERT_TRUE(flipped->CalculatePath({1, 0, 1}, {9, 0, 9}, -1, p2));
    EXPECT_EQ(p2.corners.size(), 3u);
}

TEST(NavMeshFromTriangles, BadInputIsRefusedWithAReason) {
    NavMeshSource s;
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // With three vertices the valid indices are 0 to 2, so 7 points past the end.
    s.indices = {0, 1, 7};
    std::string error;
    EXPECT_FALSE(NavMeshData::FromTriangles(s, &error));
    EXPECT_NE(error.find("out of range"), std::string::npos);
}

TEST(NavMeshAgent, WalksToItsDestinationAndReportsRemainingDistance) {
    auto mesh = BakeFloorAndIsland();
    ASSERT_TRUE(mesh);
    NavMesh::SetCurrent(mesh);
    {
        // The inner block ends the world, and the agent with it, before the current mesh is taken
        // away.
        World world;
        GameObject* walker = GameObject::Create("walker");
        walker->transform()->SetPosition(Vector3(-5, 0, -5));
        auto* agent = walker->AddComponent<NavMeshAgent>();
        agent->speed = 4;
        agent->baseOffset = 1;
        agent->stoppingDistance = 0.2f;
        world.Step(0.02f);
        ASSERT_TRUE(agent->SetDestination(Vector3(5, 0, 5)));
        // Read in the same frame, before any movement step: the new goal's distance.
        EXPECT_NEAR(agent->remainingDistance(), std::sqrt(200.0f), 0.01f);
        world.Step(0.02f);
        const float first = agent->remainingDistance();
        // At speed 4 one step of 0.02 covers at most 0.08, so the distance is still close to the
        // full 14.14.
        EXPECT_NEAR(first, std::sqrt(200.0f), 0.5f);
        float last = first;
        bool decreasing = true;
        // About 14.14 at speed 4 takes some 3.5 seconds, or 177 steps; the limit of 300 leaves
        // room for speeding up and slowing down. The loop normally ends earlier, when arrival
        // clears the path.
        for (int i = 0; i < 300 && agent->hasPath(); ++i) {
            world.Step(0.02f);
            // Each step is compared with the one before, and the small slack absorbs rounding.
            decreasing = decreasing && agent->remainingDistance() <= last + 1e-3f;
            last = agent->remainingDistance();
        }
        EXPECT_TRUE(decreasing);
        EXPECT_FALSE(agent->hasPath());
        Vector3 p = walker->transform()->position();
        // The agent may halt up to its stopping distance of 0.2 short of the goal, so the limit is
        // a little wider than that.
        EXPECT_LT(glm::distance(Vector3(p.x, 0, p.z), Vector3(5, 0, 5)), 0.3f);
        EXPECT_NEAR(p.y, 1.0f, 0.35f);  // base offset above the mesh
        EXPECT_LT(agent->remainingDistance(), 0.21f);
        // A second walk from rest: the finished walk's distance is not reported for it.
        ASSERT_TRUE(agent->SetDestination(Vector3(-5, 0, 5)));
        // The walker rests near (5, 5) and the new goal is 10 away along x. A value left from the
        // first walk would be below 0.21.
        EXPECT_NEAR(agent->remainingDistance(), 10.0f, 0.5f);
    }
    NavMesh::SetCurrent(nullptr);
}

TEST(NavMeshAgent, TwoAgentsCrossingAvoidEachOther) {
    auto mesh = BakeFloorAndIsland();
    ASSERT_TRUE(mesh);
    NavMesh::SetCurrent(mesh);
    {
        World world;
        GameObject* a = GameObject::Create("a");
        GameObject* b = GameObject::Create("b");
        // Both start on the same line and swap ends, so without avoidance they would meet head-on
        // near x = 0.
        a->transform()->SetPosition(Vector3(-6, 0, 0));
        b->transform()->SetPosition(Vector3(6, 0, 0));
        auto* aa = a->AddComponent<NavMeshAgent>();
        auto* ab = b->AddComponent<NavMeshAgent>();
        world.Step(0.02f);
        aa->SetDestination(Vector3(6, 0, 0));
        ab->SetDestination(Vector3(-6, 0, 0));
        // Starts above any possible distance, so the first step replaces it; from then on it keeps
        // the smallest gap seen.
        float closest = 1e9f;
        for (int i = 0; i < 400; ++i) {
            world.Step(0.02f);
            closest = std::min(
                closest, glm::distance(a->transform()->position(), b->transform()->position()));
        }
        EXPECT_GT(closest, 0.7f);  // radii 0.5 each: they passed without overlapping much
        EXPECT_LT(a->transform()->position().x, 7.0f);
        // Together with the upper limit this shows that the agent got past the other one and
        // reached its goal at x = 6; keeping apart by standing still would not pass.
        EXPECT_GT(a->transform()->position().x, 5.0f);
    }
    NavMesh::SetCurrent(nullptr);
}

}  // namespace

TEST(NavMeshSurface, BakesTheSceneOnWakingAndTakesTheMeshDownWhenItGoes) {
    World world;
    Box("floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    GameObject* holder = GameObject::Create("NavMesh");
    // An active object would wake the surface inside AddComponent and bake before cellSize is set.
    // Activating it afterwards makes the bake use 0.5.
    holder->SetActive(false);
    auto* surface = holder->AddComponent<NavMeshSurface>();
    surface->cellSize = 0.5f;
    holder->SetActive(true);
    ASSERT_TRUE(NavMesh::current());
    EXPECT_EQ(NavMesh::current(), surface->mesh());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(3, 1, 3), hit, 2));
    // x = 40 is 30 beyond the floor's edge, far outside the search radius of 2.
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(40, 0, 0), hit, 2));
    Destroy(holder);
    // The destruction takes effect during the step, and the surface then removes the mesh it had
    // installed.
    world.Step(0.02f);
    EXPECT_FALSE(NavMesh::current());
}

TEST(NavMeshSurface, NothingToWalkOnIsReportedAndInstallsNoMesh) {
    World world;
    // The capture has to exist before AddComponent, because the holder is active and the surface
    // tries to bake right there.
    LogCapture log;
    GameObject* holder = GameObject::Create("NavMesh");
    holder->AddComponent<NavMeshSurface>();
    EXPECT_FALSE(NavMesh::current());
    // Reported exactly once, with the object's name so that the surface can be found in a scene.
    EXPECT_EQ(log.CountContaining("NavMeshSurface on 'NavMesh'"), 1);
}
