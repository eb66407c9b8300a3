// A navigation surface loads the mesh baked ahead of time for exactly its geometry and settings,
// and bakes anything else itself.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/ContentRoot.h"

using namespace tf;

namespace {

// Centred at y = -0.5 and 1 high, the box has its top at y = 0. The world parameter is not used to
// place it: GameObject::Create takes no world, so the caller's world must already exist.
void Floor(World&, float width) {
    GameObject* g = GameObject::Create("floor");
    g->transform()->SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({width, 1, 20});
}

// The mesh file the surface (default settings) of a floor `width` wide would load, and its bytes.
struct Baked {
    std::string file, bytes;
};
Baked BakeFloor(float width) {
    // This world ends with the function, so its floor cannot be gathered into the surface that the
    // test creates later.
    World world;
    Floor(world, width);
    const NavMeshSource src = NavMesh::GatherStaticGeometry(world);
    // Never attached to an object; it only supplies the default build settings, so the file name
    // matches the one a default surface computes.
    NavMeshSurface defaults;
    auto mesh = NavMeshData::Bake(src, defaults.BuildSettings());
    // A failed bake is recorded but does not stop the function, hence the null check when the
    // bytes are taken.
    EXPECT_TRUE(mesh);
    return {NavMeshSurface::BakedFileFor(src, defaults.BuildSettings()),
            mesh ? mesh->FileBytes() : std::string()};
}

enum class Shipped { Nothing, ForThisFloor, ForAnotherFloor, Damaged };

struct SurfaceCase {
    const char* name;
    Shipped shipped;
    bool loaded;   // the surface took the shipped file
    bool warning;  // and said why it baked instead
};

class SurfaceLoad : public ::testing::TestWithParam<SurfaceCase> {
protected:
    // The content root and the current mesh are global and would otherwise carry over into the
    // next case.
    void TearDown() override {
        ContentRoot::Set(nullptr);
        NavMesh::SetCurrent(nullptr);
    }
};

TEST_P(SurfaceLoad, TakesOnlyTheFileBakedForItsGeometry) {
    const SurfaceCase& c = GetParam();
    const Baked mine = BakeFloor(20), other = BakeFloor(24);
    // If both floors gave the same name, the ForAnotherFloor case would turn into a matching file
    // and prove nothing.
    ASSERT_NE(mine.file, other.file);
    std::map<std::string, std::string> files;
    if (c.shipped == Shipped::ForThisFloor) files[mine.file] = mine.bytes;
    // A mesh shipped for another floor sits under that floor's own name.
    if (c.shipped == Shipped::ForAnotherFloor) files[other.file] = other.bytes;
    // The first 40 bytes sit under the right name, so the file is found but cannot be used.
    if (c.shipped == Shipped::Damaged) files[mine.file] = mine.bytes.substr(0, 40);
    ContentRoot::Set(MemoryContent(files));

    LogCapture log;
    World world;
    Floor(world, 20);
    // Adding the component loads or bakes at once, so the content root, the log capture and the
    // floor all have to be in place before this line.
    auto* surface = GameObject::Create("nav")->AddComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->mesh());
    EXPECT_EQ(surface->bakedFile(), mine.file);
    EXPECT_EQ(surface->loadedBaked(), c.loaded);
    // Only a file that is found but unusable is worth a message; a missing file leads to a silent
    // bake.
    EXPECT_EQ(log.CountContaining("; baking") > 0, c.warning);
    EXPECT_EQ(NavMesh::current(), surface->mesh());
    // Loaded or baked, the floor is walked the same.
    EXPECT_TRUE(surface->mesh()->FileBytes() == mine.bytes);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, -8}, {8, 0, 8}, -1, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

INSTANTIATE_TEST_SUITE_P(
    NavMeshSurface, SurfaceLoad,
    ::testing::Values(SurfaceCase{"NoFileBakes", Shipped::Nothing, false, false},
                      SurfaceCase{"MatchingFileLoads", Shipped::ForThisFloor, true, false},
                      SurfaceCase{"OtherGeometryBakes", Shipped::ForAnotherFloor, false, false},
                      SurfaceCase{"DamagedFileWarnsAndBakes", Shipped::Damaged, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavMeshBakeKey, ChangesWithEveryInputOfTheBake) {
    NavMeshSource src;
    src.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    src.indices = {0, 2, 1};
    const NavMeshBuildSettings s;
    const uint64_t base = NavMeshData::BakeKey(src, s);
    // The same input must give the same key, or a mesh baked ahead of time would never be found
    // again.
    EXPECT_EQ(NavMeshData::BakeKey(src, s), base);
    NavMeshSource moved = src;
    moved.vertices[1].x = 10.001f;
    EXPECT_NE(NavMeshData::BakeKey(moved, s), base);
    NavMeshSource rewound = src;
    // The same triangle wound the other way: the key follows the indices as given, not just the
    // shape they describe.
    rewound.indices = {0, 1, 2};
    EXPECT_NE(NavMeshData::BakeKey(rewound, s), base);
    // Each copy differs from the base in one field, so a failure points to the setting that the
    // key leaves out.
    NavMeshBuildSettings radius = s, cell = s, climb = s;
    radius.agentRadius = 0.7f;
    cell.cellSize = 0.4f;
    climb.agentMaxClimb = 0.5f;
    for (const NavMeshBuildSettings& changed : {radius, cell, climb}) {
        EXPECT_NE(NavMeshData::BakeKey(src, changed), base);
    }
}

}  // namespace
