/*
 * These tests build robot, vehicle and animal models and check their named parts, sizes and
 * materials. Each test creates a model on a fresh object, looks up parts by path and merges the
 * world-space boxes of the renderers below them, so sizes are measured from the geometry and not
 * read from settings. Materials live in a library shared by the whole process, which is why models
 * of one form and prefix change look together and why the library must be emptied around each
 * test. The last test copies a finished model and steps the world to see that its parts are not
 * built twice.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/kits/HeroModels.h"
#include "engine/kits/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"

namespace tf {
namespace {

// The library is cleared on both sides of a test: before, so that materials from earlier tests
// cannot be picked up by name, and after, so that none are left for later ones.
class HeroModels : public ::testing::Test {
protected:
    void SetUp() override { MaterialLibrary::Clear(); }
    void TearDown() override { MaterialLibrary::Clear(); }
    World world;
};

// World-space box over every renderer under `t`.
Bounds PartBounds(Transform* t) {
    // The corners start swapped, the low one far above and the high one far below the model, so
    // the first renderer replaces both and the box never takes in the origin by accident.
    Vector3 lo(1e9f), hi(-1e9f);
    // The search includes descendants, so the box of "Body" also covers its head, arms or tail.
    // `t` must not be null, and Find returns null for a path that does not exist.
    for (MeshRenderer* r : t->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        const Bounds b = r->bounds();
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
    }
    return Bounds::FromMinMax(lo, hi);
}

Bounds ModelBounds(GameObject* g) {
    return PartBounds(g->transform());
}

template <class T>
T* Make(const char* name, const Vector3& at = Vector3(0)) {
    // The position is set before the component is added, so the model finds its object already in
    // place if it builds on being added.
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(at);
    return g->AddComponent<T>();
}

struct PartsCase {
    const char* form;
    std::vector<const char*> parts;
};

TEST_F(HeroModels, EveryFormHasItsNamedPartsAndEachShowsGeometry) {
    const std::vector<std::pair<HeroModel*, std::vector<const char*>>> cases{
        {Make<RobotModel>("Robot"),
         {"Body", "Body/Head", "Body/ArmL", "Body/ArmR", "Body/Jet", "LegL", "LegR"}},
        {Make<VehicleModel>("Vehicle"),
         {"Body", "Body/Cabin", "Body/Turret", "WheelFL", "WheelFR", "WheelBL", "WheelBR"}},
        {Make<AnimalModel>("Animal"),
         {"Body", "Body/Head", "Body/Tail", "LegFL", "LegFR", "LegBL", "LegBR"}}};
    for (const auto& [model, parts] : cases)
        for (const char* path : parts) {
            Transform* part = model->transform()->Find(path);
            // A missing part ends the test here, because the next check dereferences it. A part
            // without geometry is only recorded, so the remaining paths are still tried.
            ASSERT_NE(part, nullptr) << model->gameObject()->name << " lacks " << path;
            EXPECT_FALSE(part->gameObject()->GetComponentsInChildren<MeshRenderer>().empty())
                << path;
        }
}

TEST_F(HeroModels, RobotStandsTwoPointTwoMetresWithItsHeadOnTop) {
    // Standing away from the origin shows that the parts follow their object: the side checks
    // below compare with x = 5 and z = 3, not with zero.
    RobotModel* robot = Make<RobotModel>("Robot", Vector3(5, 0, 3));
    const Bounds all = ModelBounds(robot->gameObject());
    EXPECT_NEAR(all.min().y, 0.0f, 0.02f);
    EXPECT_NEAR(all.max().y, 2.2f, 0.1f);
    const Bounds head = PartBounds(robot->transform()->Find("Body/Head"));
    EXPECT_GT(head.min().y, 1.8f);
    EXPECT_GT(head.center.y, 1.9f);
    // Legs reach the ground, arms hang at the sides, the jet sits behind the torso.
    EXPECT_NEAR(PartBounds(robot->transform()->Find("LegL")).min().y, 0.0f, 0.02f);
    // Left is towards -X and the front towards +Z, so the left arm's centre must lie below 4.6,
    // the right arm's above 5.4 and the jet's below z = 2.8.
    EXPECT_LT(PartBounds(robot->transform()->Find("Body/ArmL")).center.x, 5.0f - 0.4f);
    EXPECT_GT(PartBounds(robot->transform()->Find("Body/ArmR")).center.x, 5.0f + 0.4f);
    EXPECT_LT(PartBounds(robot->transform()->Find("Body/Jet")).center.z, 3.0f - 0.2f);
}

TEST_F(HeroModels, VehicleIsAnArmouredBusOnFourWheels) {
    VehicleModel* bus = Make<VehicleModel>("Vehicle");
    const Bounds all = ModelBounds(bus->gameObject());
    // Length and width may be off by a tenth, 4.95 to 6.05 m and 2.16 to 2.64 m, while the ground
    // contact is held to 2 cm.
    EXPECT_NEAR(all.size().z, 5.5f, 0.55f);
    EXPECT_NEAR(all.size().x, 2.4f, 0.24f);
    EXPECT_NEAR(all.min().y, 0.0f, 0.02f);
    for (const char* w : {"WheelFL", "WheelFR", "WheelBL", "WheelBR"}) {
        const Bounds b = PartBounds(bus->transform()->Find(w));
        EXPECT_NEAR(b.min().y, 0.0f, 0.02f) << w;  // every wheel touches the ground
    }
    EXPECT_GT(bus->transform()->Find("WheelFL")->position().z, 1);
    EXPECT_LT(bus->transform()->Find("WheelBL")->position().z, -1);
    EXPECT_GT(PartBounds(bus->transform()->Find("Body/Turret")).min().y,
              PartBounds(bus->transform()->Find("Body/Cabin")).center.y);
}

TEST_F(HeroModels, AnimalIsABigCatOnePointThreeMetresAtTheShoulder) {
    AnimalModel* cat = Make<AnimalModel>("Animal");
    const Bounds body = PartBounds(cat->transform()->Find("Body"));
    // Head and tail are children of the body; the back without them is the shoulder line.
    float shoulder = 0;
    // Only direct children of the body are measured, each with everything below it. A renderer on
    // the body object itself would not count towards the shoulder.
    for (Transform* c : cat->transform()->Find("Body")->children())
        if (c->gameObject()->name != "Head" && c->gameObject()->name != "Tail")
            shoulder = std::max(shoulder, PartBounds(c).max().y);
    EXPECT_NEAR(shoulder, 1.3f, 0.08f);
    EXPECT_GT(body.size().z, 1.8f);  // longer than tall: on four legs
    for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"})
        EXPECT_NEAR(PartBounds(cat->transform()->Find(leg)).min().y, 0.0f, 0.02f) << leg;
    EXPECT_GT(PartBounds(cat->transform()->Find("Body/Head")).center.z, 0.8f);
    EXPECT_LT(PartBounds(cat->transform()->Find("Body/Tail")).center.z, -0.8f);
}

TEST_F(HeroModels, LooksSwitchTheSharedMaterialsTexture) {
    RobotModel* a = Make<RobotModel>("A");
    RobotModel* b = Make<RobotModel>("B");
    ASSERT_EQ(a->MaterialNames(), (std::vector<std::string>{"HeroRobotBody", "HeroRobotAccent"}));
    MaterialPtr body = MaterialLibrary::Get("HeroRobotBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(body, a->bodyMaterial());
    // Four looks are needed at least, because the pairwise comparison further down indexes
    // textures 0 to 3.
    ASSERT_GE(body->textures.size(), 4u);
    ASSERT_GE(a->accentMaterial()->textures.size(), 4u);
    // Both models draw their painted parts with the one shared material.
    auto usesBody = [&](RobotModel* m) {
        int n = 0;
        for (MeshRenderer* r : m->gameObject()->GetComponentsInChildren<MeshRenderer>())
            if (r->sharedMaterial() == body) ++n;
        return n;
    };
    EXPECT_GT(usesBody(a), 3);
    EXPECT_EQ(usesBody(a), usesBody(b));
    // The texture is kept before the switch, since mainTexture() follows the current index and
    // would give the new look afterwards.
    const TexturePtr look0 = body->mainTexture();
    ASSERT_TRUE(a->SetLook(2));
    EXPECT_EQ(body->textureIndex(), 2);
    EXPECT_NE(body->mainTexture(), look0);
    EXPECT_EQ(a->accentMaterial()->textureIndex(), 2);
    EXPECT_EQ(b->bodyMaterial()->mainTexture(), body->mainTexture());  // b re-skinned too
    // Each look is its own picture.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(body->textures[size_t(i)], body->textures[size_t(j)]);
    // Capturing starts just before the rejected call. A look out of range returns false, logs one
    // message and leaves the index at 2.
    LogCapture cap;
    EXPECT_FALSE(a->SetLook(7));
    EXPECT_EQ(body->textureIndex(), 2);
    EXPECT_EQ(cap.CountContaining("look 7 is out of range"), 1);
}

TEST_F(HeroModels, LookZeroIsPaintedInThePrimaryAndAccentColours) {
    GameObject* g = GameObject::Create("Enemy");
    // The object sleeps while the fields are set, so that waking builds the materials with this
    // prefix, these colours and look 1 in place of the defaults.
    g->SetActive(false);
    auto* m = g->AddComponent<AnimalModel>();
    m->materialPrefix = "Enemy";
    m->primary = {0.2f, 0.2f, 0.22f, 1};
    m->accent = {0.9f, 0.1f, 0.1f, 1};
    m->look = 1;
    g->SetActive(true);
    EXPECT_EQ(m->MaterialNames()[0], "EnemyAnimalBody");
    MaterialPtr body = MaterialLibrary::Get("EnemyAnimalBody");
    MaterialPtr accent = MaterialLibrary::Get("EnemyAnimalAccent");
    ASSERT_TRUE(body && accent);
    EXPECT_EQ(body->textureIndex(), 1);  // the look field is applied on waking
    // Texture 0 is read directly, although look 1 is selected, because the primary and accent
    // colours are painted into look 0.
    const Color px = body->textures[0]->GetPixel(0, 0);
    EXPECT_LT(px.r, 0.3f);
    const Color ax = accent->textures[0]->GetPixel(0, 0);
    EXPECT_GT(ax.r, 0.8f);
    EXPECT_LT(ax.g, 0.2f);
    // The hero's materials are untouched by the enemy's.
    EXPECT_FALSE(MaterialLibrary::Get("HeroAnimalBody"));
}

TEST_F(HeroModels, InstantiatingAModelCopiesItsPartsOnce) {
    VehicleModel* bus = Make<VehicleModel>("Vehicle");
    const size_t parts = bus->gameObject()->GetComponentsInChildren<MeshRenderer>().size();
    GameObject* copy = world.Instantiate(*bus->gameObject());
    // A step gives the copy's components the chance to start. Building parts again on top of the
    // copied ones would raise the renderer and child counts.
    world.Step(0.02f);
    EXPECT_EQ(copy->GetComponentsInChildren<MeshRenderer>().size(), parts);
    EXPECT_EQ(copy->transform()->childCount(), bus->transform()->childCount());
    ASSERT_NE(copy->transform()->Find("Body/Turret"), nullptr);
    EXPECT_NE(copy->transform()->Find("Body/Turret"), bus->transform()->Find("Body/Turret"));
}

}  // namespace
}  // namespace tf
