/*
 * Builds a walled grid mesh, answers a fixed list of path requests on it one by one, then has
 * several threads answer the same list and compares their results with the first answers. The mesh
 * is the only navigation data the threads share; each brings its own query object and path. A last
 * test drops the test's own reference to the mesh and checks that a query still samples and finds
 * paths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshQuery.h"

using namespace tf;

namespace {

// A 30 x 30 field of 1 x 1 cells with walls of missing cells, so paths bend around them.
std::shared_ptr<NavMeshData> Maze() {
    NavMeshSource s;
    constexpr int kSize = 30;
    auto wall = [](int x, int z) {
        return (x == 10 && z < 25) || (x == 20 && z > 5) || (z == 15 && x > 12 && x < 18);
    };
    for (int z = 0; z <= kSize; ++z)
        for (int x = 0; x <= kSize; ++x) s.vertices.emplace_back(float(x), 0.0f, float(z));
    // Has to match the push order above: rows of z, each with kSize + 1 = 31 vertices, so v(0, 1)
    // is 31, right after v(30, 0) = 30.
    auto v = [&](int x, int z) { return uint32_t(z * (kSize + 1) + x); };
    for (int z = 0; z < kSize; ++z)
        for (int x = 0; x < kSize; ++x) {
            if (wall(x, z)) continue;
            for (uint32_t i :
                 {v(x, z), v(x + 1, z), v(x + 1, z + 1), v(x, z), v(x + 1, z + 1), v(x, z + 1)})
                s.indices.push_back(i);
        }
    std::string error;
    auto mesh = NavMeshData::FromTriangles(s, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

struct Ends {
    Vector3 from, to;
};

std::vector<Ends> Requests() {
    std::vector<Ends> out;
    for (int i = 0; i < 40; ++i) {
        // The remainders lie in 0 to 28, so starts are cell centres and the ends, at x = 29.5 - b,
        // stay between 1 and 29: i = 3 gives (21.5, 4.5) to (25, 21.5).
        const float a = float(i * 7 % 29) + 0.5f, b = float(i * 11 % 29) + 0.5f;
        out.push_back({Vector3(a, 0, b), Vector3(29.5f - b, 0, a)});
    }
    out.push_back({Vector3(1, 0, 1), Vector3(28, 0, 28)});
    out.push_back({Vector3(1, 0, 1), Vector3(100, 0, 100)});  // far off the mesh: invalid
    return out;
}

bool SamePath(const NavMeshPath& a, const NavMeshPath& b) {
    if (a.status != b.status || a.corners.size() != b.corners.size()) return false;
    // Corners are compared exactly, without a tolerance, so even a tiny drift between threads
    // counts as a mismatch.
    for (size_t i = 0; i < a.corners.size(); ++i)
        if (a.corners[i] != b.corners[i]) return false;
    return true;
}

// Threads that each hold a query object find, all at once and over and over, exactly the paths
// the mesh's own query finds one after another.
TEST(NavMeshQuery, ThreadsQueryingAtOnceFindTheSerialPaths) {
    auto mesh = Maze();
    ASSERT_TRUE(mesh);
    const std::vector<Ends> requests = Requests();
    std::vector<NavMeshPath> serial(requests.size());
    int bent = 0;
    for (size_t i = 0; i < requests.size(); ++i) {
        mesh->CalculatePath(requests[i].from, requests[i].to, navareas::kAllAreas, serial[i]);
        bent += serial[i].corners.size() > 2;
    }
    ASSERT_GT(bent, 10) << "the maze should bend most paths";
    EXPECT_EQ(serial.back().status, NavMeshPathStatus::PathInvalid);

    constexpr int kThreads = 6, kRounds = 30;
    // One slot per thread, sized before any thread starts, so counting needs no lock; the slots
    // are read after the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            NavMeshQuery query(mesh);
            NavMeshPath path;
            for (int r = 0; r < kRounds; ++r)
                for (size_t k = 0; k < requests.size(); ++k) {
                    // Each thread walks the list from a different place.
                    const size_t i = (k + size_t(t) * 7) % requests.size();
                    query.CalculatePath(requests[i].from, requests[i].to, navareas::kAllAreas,
                                        path);
                    mismatches[size_t(t)] += !SamePath(path, serial[i]);
                }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

TEST(NavMeshQuery, KeepsItsMeshAliveAndSamplesLikeTheMesh) {
    auto mesh = Maze();
    ASSERT_TRUE(mesh);
    NavMeshHit want;
    // The point is half a unit above the gap at cell (10, 3), so the sample has to come from a
    // neighbouring cell.
    ASSERT_TRUE(mesh->SamplePosition(Vector3(10.5f, 0.5f, 3.5f), want, 2));
    NavMeshQuery query(mesh);
    mesh.reset();
    NavMeshHit got;
    ASSERT_TRUE(query.SamplePosition(Vector3(10.5f, 0.5f, 3.5f), got, 2));
    EXPECT_EQ(got.position, want.position);
    EXPECT_FALSE(query.SamplePosition(Vector3(50, 0, 50), got, 2));
    NavMeshPath path;
    // The walls are open at z >= 25 and at z <= 5, so this path must wind round both.
    EXPECT_TRUE(
        query.CalculatePath(Vector3(1, 0, 1), Vector3(28, 0, 1), navareas::kAllAreas, path));
    EXPECT_GT(path.corners.size(), 2u);
}

}  // namespace
