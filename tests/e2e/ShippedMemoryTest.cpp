// What the shipped levels hold in memory, by what still works once it is cut: the navigation
// mesh baked ahead of time is the one the level walks on, identical to baking its city again.
#include <gtest/gtest.h>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

struct LevelCase {
    const char* name;
    game::LevelType mode;
    int level;  // from 0
};

class ShippedNavigation : public ShippedGame, public ::testing::WithParamInterface<LevelCase> {
protected:
    tf::NavMeshSurface* Surface() const {
        for (tf::GameObject* go : world->objects())
            if (auto* s = go->GetComponent<tf::NavMeshSurface>()) return s;
        return nullptr;
    }
};

// Every kind of level opens on the navigation mesh shipped in content/nav/ (no bake at run
// time), and that mesh is byte for byte what baking the level's own geometry gives: a stale
// file, or geometry that differs between the baker and the game, fails here.
TEST_P(ShippedNavigation, LevelWalksOnTheMeshBakedAheadForItsGeometry) {
    OpenLevel(GetParam().mode, GetParam().level);
    ASSERT_NE(GM(), nullptr);
    Step(2);
    tf::NavMeshSurface* surface = Surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->mesh());
    EXPECT_TRUE(surface->loadedBaked())
        << surface->bakedFile() << " is not in content/ (run navbake after changing the city)";
    EXPECT_EQ(tf::NavMesh::current(), surface->mesh());

    const tf::NavMeshSource source = tf::NavMesh::GatherStaticGeometry(*world, surface->layerMask);
    EXPECT_EQ(tf::NavMeshSurface::BakedFileFor(source, surface->BuildSettings()),
              surface->bakedFile());
    std::string error;
    auto baked = tf::NavMeshData::Bake(source, surface->BuildSettings(), &error);
    ASSERT_TRUE(baked) << error;
    EXPECT_EQ(baked->polygonCount(), surface->mesh()->polygonCount());
    EXPECT_TRUE(baked->FileBytes() == surface->mesh()->FileBytes());

    // The hero's start is on the mesh, and the city's far corner can be reached from it.
    tf::NavMeshHit start, corner;
    ASSERT_TRUE(tf::NavMesh::SamplePosition(Robot()->transform()->position(), start, 3));
    ASSERT_TRUE(surface->mesh()->SamplePosition({0, 0, 0}, corner, 40));
    tf::NavMeshPath fromShipped, fromBaked;
    ASSERT_TRUE(surface->mesh()->CalculatePath(start.position, corner.position, -1, fromShipped));
    ASSERT_TRUE(baked->CalculatePath(start.position, corner.position, -1, fromBaked));
    EXPECT_EQ(fromShipped.status, tf::NavMeshPathStatus::PathComplete);
    EXPECT_EQ(fromShipped.corners, fromBaked.corners);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedNavigation,
                         ::testing::Values(LevelCase{"Career1", game::LevelType::Career, 0},
                                           LevelCase{"Career5", game::LevelType::Career, 4},
                                           LevelCase{"Transport1", game::LevelType::Transport, 0},
                                           LevelCase{"Survival1", game::LevelType::Survival, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace triform::e2e
