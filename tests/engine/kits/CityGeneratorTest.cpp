/*
 * Builds small cities in a fresh World for each case and checks the objects, colliders, queries
 * and draw batches that come out. MakeCity fills in the fields of an inactive object and then
 * activates it, which generates the city at once, so most checks need no frame. Walk, Named and
 * Descendants read the resulting hierarchy, while the physics checks send rays into it. The World
 * has to exist before a city is made and must outlive every pointer into it, so helpers that make
 * their own World return plain values only.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/World.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/GeneratedColliders.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace tf {
namespace {

// The defaults give 2 x 2 blocks with four buildings each, 16 in all, and a pitch of 30 + 20 = 50
// from one block to the next. They are not the component's own defaults, where blocksZ is 6.
struct CityParams {
    int bx = 2, bz = 2;
    float block = 30, street = 20;
    int seed = 1;
    bool sidewalk = true, props = true, colliders = true;
    int layer = 0;
};

// Fields are set before Awake runs, as the scene loader does: the object wakes when activated.
CityGenerator* MakeCity(const CityParams& p, const char* name = "City") {
    GameObject* g = GameObject::Create(name);
    g->SetActive(false);
    auto* c = g->AddComponent<CityGenerator>();
    c->blocksX = p.bx;
    c->blocksZ = p.bz;
    c->blockSize = p.block;
    c->streetWidth = p.street;
    c->seed = p.seed;
    c->sidewalk = p.sidewalk;
    c->props = p.props;
    c->colliders = p.colliders;
    c->layer = p.layer;
    // Awake runs inside this call and generates the city, so anything set on the component
    // afterwards has no effect until Regenerate.
    g->SetActive(true);
    return c;
}

// Visits an object before its children, depth first. The callback must not add or remove children,
// since the loop is still going through the list.
void Walk(Transform* t, const std::function<void(GameObject&)>& f) {
    f(*t->gameObject());
    for (Transform* c : t->children()) Walk(c, f);
}

std::vector<GameObject*> Named(GameObject& root, const std::string& name) {
    std::vector<GameObject*> out;
    Walk(root.transform(), [&](GameObject& g) {
        if (g.name == name) out.push_back(&g);
    });
    return out;
}

int Descendants(GameObject& root) {
    // Starts at -1 because Walk also visits the root, which is not its own descendant.
    int n = -1;
    Walk(root.transform(), [&](GameObject&) { ++n; });
    return n;
}

struct CountCase {
    int bx, bz;
    float block;
    int buildings;
};

class CityCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(CityCounts, BuildsEveryBuildingWithAColliderAndAGroundBox) {
    const CountCase& c = GetParam();
    World world;
    CityParams p;
    p.bx = c.bx, p.bz = c.bz, p.block = c.block;
    CityGenerator* city = MakeCity(p);
    const auto buildings = Named(*city->gameObject(), "Building");
    EXPECT_EQ(int(buildings.size()), c.buildings);
    EXPECT_EQ(city->buildingCount(), c.buildings);
    EXPECT_EQ(city->Buildings().size(), size_t(c.buildings));
    for (GameObject* b : buildings) EXPECT_GE(gen::CountBoxColliders(*b), 1) << b->name;
    const auto ground = Named(*city->gameObject(), "Ground");
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(gen::CountBoxColliders(*ground[0]), 1);
    // The ground's top is y = 0 all over the city: a ray straight down lands there.
    RaycastHit hit;
    // One unit inside the outer corner lies in the street that rims the city. For 2 x 2 blocks the
    // size is 2 * 30 + 3 * 20 = 120, so the ray falls at 59, beyond the last block's edge at 40.
    const Vector3 corner(city->sizeX() / 2 - 1, 50, city->sizeZ() / 2 - 1);
    ASSERT_TRUE(Physics::Raycast(corner, Vector3(0, -1, 0), hit, 100));
    EXPECT_EQ(hit.gameObject()->name, "Ground");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

// A block of 30 holds four buildings, hence 2 * 2 * 4 = 16 and 6 * 6 * 4 = 144. A block of 20 has
// room for one, so 3 x 1 blocks give 3.
INSTANTIATE_TEST_SUITE_P(Sizes, CityCounts,
                         ::testing::Values(CountCase{2, 2, 30, 16}, CountCase{6, 6, 30, 144},
                                           CountCase{3, 1, 20, 3}));

TEST(CityGenerator, WithoutCollidersBuildsNoColliderAtAll) {
    World world;
    CityParams p;
    p.colliders = false;
    CityGenerator* city = MakeCity(p);
    EXPECT_EQ(Named(*city->gameObject(), "Building").size(), 16u);
    EXPECT_EQ(gen::CountBoxColliders(*city->gameObject()), 0);
}

TEST(CityGenerator, StaticGeometryTakesTheLayerField) {
    World world;
    CityParams p;
    p.layer = 9;
    CityGenerator* city = MakeCity(p);
    int wrong = 0, seen = 0;
    // Begins at the city's first child, so the layer of the City object itself is left out of the
    // check.
    Walk(city->gameObject()->transform()->GetChild(0), [&](GameObject& g) {
        ++seen;
        if (g.layer != 9) ++wrong;
    });
    // Keeps the test from passing on an empty or nearly empty hierarchy, where no layer could be
    // wrong.
    EXPECT_GT(seen, 50);
    EXPECT_EQ(wrong, 0);
}

// Positions and sizes of every generated object, in creation order.
std::vector<Vector3> Fingerprint(int seed) {
    // The world ends with this function, so two fingerprints never share a scene and only copied
    // values are compared.
    World world;
    CityParams p;
    p.bx = 3, p.bz = 3, p.seed = seed;
    CityGenerator* city = MakeCity(p);
    std::vector<Vector3> out;
    Walk(city->gameObject()->transform(), [&](GameObject& g) {
        out.push_back(g.transform()->position());
        out.push_back(g.transform()->localScale());
    });
    return out;
}

TEST(CityGenerator, SameSeedGivesTheSameCityAndAnotherSeedAnotherOne) {
    // The vectors are compared exactly, without a tolerance, so the same seed has to repeat every
    // position, scale and the creation order.
    const auto a = Fingerprint(42), b = Fingerprint(42), c = Fingerprint(43);
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(CityGenerator, HeightsStayWithinTheLimits) {
    World world;
    CityParams p;
    p.bx = 4, p.bz = 4;
    CityGenerator* city = MakeCity(p);
    // Starting values that any building replaces. With no buildings at all, hi - lo would be
    // hugely negative and the last check would fail.
    float lo = 1e9f, hi = 0;
    for (const auto& b : city->Buildings()) {
        lo = std::min(lo, b.size.y);
        hi = std::max(hi, b.size.y);
    }
    // Whole floors of 3.5 m inside 10..60 m, and the city is not flat.
    EXPECT_GE(lo, city->minHeight - 0.01f);
    EXPECT_LE(hi, city->maxHeight + 0.01f);
    EXPECT_GT(hi - lo, 20.0f);
}

TEST(CityGenerator, StreetPointsLieOnStreetsAndRaysFromThemHitTheGround) {
    World world;
    CityParams p;
    p.bx = 4, p.bz = 4;
    CityGenerator* city = MakeCity(p);
    city->transform()->SetPosition(Vector3(100, 0, -40));  // queries follow the object
    // The city has just been moved, and its colliders must follow before the rays below are cast,
    // or they would still be hit at the old place.
    Physics::SyncTransforms();
    const auto points = city->StreetPoints(150, 7);
    ASSERT_EQ(points.size(), 150u);
    const auto buildings = city->Buildings();
    int distinct = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& pt = points[i];
        // Compares a point only with the one before it, so 150 points give at most 149. The count
        // shows that the points are spread out, not that no two of them coincide.
        if (i && glm::length(pt - points[i - 1]) > 1) ++distinct;
        EXPECT_TRUE(city->IsOnStreet(pt)) << pt.x << "," << pt.z;
        EXPECT_NEAR(pt.y, 0.0f, 1e-4f);
        for (const auto& b : buildings) {
            // Tests the footprint in x and z only, ignoring height. A point exactly on a wall line
            // does not count as inside.
            const bool inside = std::abs(pt.x - b.center.x) < b.size.x / 2 &&
                                std::abs(pt.z - b.center.z) < b.size.z / 2;
            ASSERT_FALSE(inside) << "street point " << i << " inside a building";
        }
        RaycastHit hit;
        // Starts 100 up, above the tallest building of 60, so a roof or a prop over the point
        // would be hit first and its name would give it away.
        ASSERT_TRUE(Physics::Raycast(pt + Vector3(0, 100, 0), Vector3(0, -1, 0), hit, 200));
        EXPECT_EQ(hit.gameObject()->name, "Ground") << "point " << i;
    }
    EXPECT_GT(distinct, 140);
    // Block centres are not streets; the points depend on their seed.
    EXPECT_FALSE(city->IsOnStreet(city->BlockCenter(2, 3)));
    EXPECT_NE(city->StreetPoints(5, 1), city->StreetPoints(5, 2));
}

TEST(CityGenerator, BlockCentersAreOnePitchApartAndHoldTheirBuildings) {
    World world;
    CityParams p;
    p.bx = 4, p.bz = 3;
    CityGenerator* city = MakeCity(p);
    // One pitch is a block and a street: 30 + 20 = 50.
    EXPECT_NEAR(city->BlockCenter(1, 0).x - city->BlockCenter(0, 0).x, 50.0f, 1e-3f);
    EXPECT_NEAR(city->BlockCenter(0, 2).z - city->BlockCenter(0, 1).z, 50.0f, 1e-3f);
    // Four blocks have five streets, because one runs along each outer side as well: 120 + 100 =
    // 220.
    EXPECT_NEAR(city->sizeX(), 4 * 30 + 5 * 20.0f, 1e-3f);
    // The first block's four buildings stand inside it.
    const Vector3 c = city->BlockCenter(0, 0);
    const auto b = city->Buildings();
    // Relies on Buildings() listing the four buildings of block (0, 0) first. Distance from the
    // centre plus half the size must stay below 15, half of the block's 30.
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(std::abs(b[size_t(i)].center.x - c.x) + b[size_t(i)].size.x / 2, 15.0f);
        EXPECT_LT(std::abs(b[size_t(i)].center.z - c.z) + b[size_t(i)].size.z / 2, 15.0f);
    }
}

TEST(CityGenerator, InstantiatingAGeneratedCityCopiesItWithoutBuildingTwice) {
    World world;
    CityGenerator* city = MakeCity({});
    GameObject* original = city->gameObject();
    const int before = Descendants(*original);
    // The copy already has its generated children when it wakes, so it must recognise them and not
    // build a second set.
    GameObject* copy = world.Instantiate(*original);
    // A frame passes before counting, so anything built late, in either the copy or the original,
    // is counted too.
    world.Step(0.02f);
    EXPECT_EQ(Descendants(*copy), before);
    EXPECT_EQ(Descendants(*original), before);
    EXPECT_EQ(Named(*copy, "__generated").size(), 1u);
    EXPECT_EQ(Named(*copy, "Building").size(), 16u);
    // A template copy with no children yet builds its city on waking.
    GameObject* tmpl = GameObject::CreateTemplate("CityTemplate");
    tmpl->AddComponent<CityGenerator>()->blocksX = 1;
    GameObject* fromTemplate = world.Instantiate(*tmpl);
    EXPECT_EQ(Named(*fromTemplate, "Building").size(), 24u);  // 1 x 6 blocks, four each
}

TEST(CityGenerator, RegenerateReplacesTheCityOnce) {
    World world;
    CityGenerator* city = MakeCity({});
    // One block has 4 buildings where the first city had 16, so a city that was not replaced shows
    // 16 and one that was kept beside the new one shows 20.
    city->blocksX = 1;
    city->blocksZ = 1;
    city->Regenerate();
    world.Step(0.02f);  // the old city goes at the end of the frame
    EXPECT_EQ(Named(*city->gameObject(), "__generated").size(), 1u);
    EXPECT_EQ(Named(*city->gameObject(), "Building").size(), 4u);
}

TEST(CityGenerator, OutOfRangeFieldsAreClampedWithAWarning) {
    World world;
    // Must exist before MakeCity, because the warning is written while the city is being
    // generated.
    LogCapture cap;
    CityParams p;
    p.bx = 0;
    CityGenerator* city = MakeCity(p);
    EXPECT_EQ(cap.CountContaining("adjusted to 1x2"), 1);
    // The width of 0 became 1, so 1 * 2 blocks of four buildings are left, and the valid depth of
    // 2 is unchanged.
    EXPECT_EQ(Named(*city->gameObject(), "Building").size(), 8u);
}

// The renderer batches by mesh + texture + tiling: a city nine times larger must not cost more
// than a few extra batches.
int BatchesFor(int blocks) {
    World world;
    Screen::SetSize(640, 360);
    auto& render = world.AddSystem<RenderSystem>();
    CityParams p;
    p.bx = p.bz = blocks;
    MakeCity(p);
    GameObject* cam = GameObject::Create("Cam");
    cam->tag = "MainCamera";
    // About 377 from the centre. The far corner of the 6 x 6 city, 320 wide, is about 567 away, so
    // the far plane of 2000 cuts off no part of it.
    cam->transform()->SetPosition(Vector3(-200, 250, -200));
    cam->transform()->LookAt(Vector3(0));
    cam->AddComponent<Camera>()->farClipPlane = 2000;
    world.Step(0.02f);
    // Guards the batch count: a view with little in it would need few batches and pass for the
    // wrong reason. The bounds are 32 renderers for 2 x 2 blocks and 288 for 6 x 6.
    EXPECT_GT(render.stats().visibleRenderers, blocks * blocks * 8);
    return render.stats().batches;
}

TEST(CityGenerator, DrawBatchesStayFewAsTheCityGrows) {
    const int small = BatchesFor(2), big = BatchesFor(6);
    // The absolute limit catches a high cost at any size, while the second check catches growth
    // with the number of blocks, which goes from 4 to 36.
    EXPECT_LE(big, 40);
    EXPECT_LE(big, small + 12);
}

}  // namespace
}  // namespace tf

namespace tf::test {
namespace {

// Whatever walks straight out of the city is stopped at the edge of the outskirts.
TEST(CityGenerator, BoundaryWallsKeepEverythingOnTheGround) {
    World world;
    GameObject* g = GameObject::Create("City");
    g->SetActive(false);
    auto* city = g->AddComponent<CityGenerator>();
    city->blocksX = city->blocksZ = 2;
    g->SetActive(true);
    for (Vector3 dir : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)}) {
        RaycastHit hit;
        // Each ray starts one unit outside the city, so no building can be in its way. Using sizeX
        // for the z directions as well works only because the city has as many blocks in z as in
        // x.
        ASSERT_TRUE(
            Physics::Raycast(Vector3(0, 1.5f, 0) + dir * (city->sizeX() / 2 + 1), dir, hit, 500))
            << "no wall towards " << dir.x << "," << dir.z;
        EXPECT_EQ(hit.collider->gameObject()->name, "Boundary");
        // The ray could reach 500, so this also checks that the wall stands close to the city.
        EXPECT_LT(hit.distance, 80.0f);
    }
}

}  // namespace
}  // namespace tf::test
