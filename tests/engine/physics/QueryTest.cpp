/*
 * Checks ray casts, sphere sweeps and overlap tests: which collider they choose, at what distance,
 * and what the layer mask, trigger setting, range and ignored collider leave out. Boxes are placed
 * so that their faces give the expected distances by simple subtraction, and each test builds its
 * own world. Some tests query right after creating objects, others after stepping the world. One
 * test compares two query paths with each other, and a small projectile behaviour shows a sweep in
 * use each fixed step.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace tf;

namespace {

// Along +x from the origin: a trigger at x = 3 (layer 0), a box on layer 4 at x = 6, a box on the
// ignore-ray-cast layer at x = 9, and a box on layer 0 at x = 12.
struct QueryScene {
    World world;
    // Each box is 1 wide, so the near faces lie at 2.5, 5.5, 8.5 and 11.5.
    QueryScene() {
        test::MakeBox("trigger", Vector3(3, 0, 0), Vector3(1), true, 0);
        test::MakeBox("layer4", Vector3(6, 0, 0), Vector3(1), false, 4);
        test::MakeBox("ignored", Vector3(9, 0, 0), Vector3(1), false, layers::kIgnoreRaycast);
        test::MakeBox("far", Vector3(12, 0, 0), Vector3(1), false, 0);
    }
};

struct RayCase {
    const char* name;
    // One bit per layer, so 1 << 4 accepts layer 4 alone and 0 accepts nothing.
    int mask;
    QueryTriggerInteraction q;
    float maxDistance;
    const char* expect;  // object hit, or "" for none
    float distance;
};

class RayMasks : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayMasks, HitsTheNearestAcceptedCollider) {
    const RayCase& c = GetParam();
    QueryScene s;
    RaycastHit hit;
    bool got = Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit, c.maxDistance, c.mask, c.q);
    if (std::string(c.expect).empty()) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject()->name, c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin along +x, so the point's x equals the distance, and the normal
    // points back at the start.
    EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
}

using Q = QueryTriggerInteraction;
// TooShort sets a range of 5 with the trigger skipped, just below the next face at 5.5; EmptyMask
// accepts triggers, so the mask alone must cause its miss.
INSTANTIATE_TEST_SUITE_P(
    Raycast, RayMasks,
    ::testing::Values(RayCase{"DefaultHitsTriggerFirst", layers::kDefaultRaycastLayers,
                              Q::UseGlobal, kInfinity, "trigger", 2.5f},
                      RayCase{"IgnoreSkipsTrigger", layers::kDefaultRaycastLayers, Q::Ignore,
                              kInfinity, "layer4", 5.5f},
                      RayCase{"MaskWithoutLayer4", (1 << 0), Q::Ignore, kInfinity, "far", 11.5f},
                      RayCase{"IgnoreRaycastLayerOnlyWhenAsked", (1 << layers::kIgnoreRaycast),
                              Q::Ignore, kInfinity, "ignored", 8.5f},
                      RayCase{"TooShort", layers::kAllLayers, Q::Ignore, 5.0f, "", 0},
                      RayCase{"EmptyMask", 0, Q::Collide, kInfinity, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, GlobalSettingDecidesForUseGlobal) {
    QueryScene s;
    RaycastHit hit;
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.gameObject()->name, "layer4");
    // An explicit Collide overrides the global setting, which is still off here.
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit, kInfinity,
                                 layers::kDefaultRaycastLayers, Q::Collide));
    EXPECT_EQ(hit.gameObject()->name, "trigger");
}

TEST(Raycast, AllHitsComeNearestFirst) {
    QueryScene s;
    auto hits = Physics::RaycastAll(Vector3(0), Vector3(1, 0, 0), kInfinity, layers::kAllLayers,
                                    Q::Collide);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"trigger", "layer4", "ignored", "far"}));
}

TEST(Raycast, MovedStaticColliderIsFoundAfterTheStep) {
    QueryScene s;
    BoxCollider* b = test::MakeBox("mover", Vector3(0, 10, 0), Vector3(1));
    b->transform()->SetPosition(Vector3(1.5f, 0, 0));
    // The box was created 10 up, out of the ray's way; after the step its near face must be found
    // at x = 1, in front of the trigger at 2.5.
    s.world.Step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.gameObject()->name, "mover");
}

TEST(Raycast, ExactShapeTestsAgreeWithBulletsGeneralOne) {
    // Raycast answers boxes and spheres itself; RaycastAll asks Bullet for every shape. Over a fan
    // of rays through a rotated, scaled box, a sphere and a capsule both must agree.
    World world;
    BoxCollider* box = test::MakeBox("box", Vector3(6, 0.5f, 1), Vector3(2, 1, 3));
    box->transform()->SetEulerAngles(Vector3(10, 30, 5));
    box->transform()->SetLocalScale(Vector3(1.5f, 1, 1));
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition(Vector3(3, 0, -4));
    ball->AddComponent<SphereCollider>()->SetRadius(1.3f);
    GameObject* pill = GameObject::Create("pill");
    pill->transform()->SetPosition(Vector3(-4, 0, 3));
    pill->AddComponent<CapsuleCollider>()->SetDirection(0);
    int hits = 0;
    for (int i = 0; i < 72; ++i) {
        float a = float(i) * 5.0f * math::kDeg2Rad;
        // 72 steps of 5 degrees make a full turn, while the height repeats from -0.1 to 0.1 every
        // five rays. The direction is not always of unit length, and both calls get it as it is.
        Vector3 dir(std::cos(a), 0.05f * float(i % 5) - 0.1f, std::sin(a));
        RaycastHit one;
        bool got = Physics::Raycast(Vector3(0.1f, 0.2f, 0), dir, one, 30);
        auto all = Physics::RaycastAll(Vector3(0.1f, 0.2f, 0), dir, 30);
        ASSERT_EQ(got, !all.empty()) << "ray " << i;
        if (!got) continue;
        ++hits;
        EXPECT_EQ(one.collider, all.front().collider) << "ray " << i;
        // Two different calculations are compared, so distances may differ slightly and normals by
        // up to about 8 degrees (cosine 0.99).
        EXPECT_NEAR(one.distance, all.front().distance, 2e-3f) << "ray " << i;
        EXPECT_GT(glm::dot(one.normal, all.front().normal), 0.99f) << "ray " << i;
    }
    // Keeps the loop from passing on misses alone.
    EXPECT_GT(hits, 10);
}

TEST(Raycast, BadDirectionMissesWithoutCrashing) {
    QueryScene s;
    // Neither a zero nor a NaN direction can be normalised, so both must be answered as misses.
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0), 10));
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(NAN, 0, 0), 10));
}

// A projectile moving 100 units/s in 0.02 s steps (2 units a step) that sweeps a sphere ahead
// each fixed step must stop at a 0.1 thick wall instead of passing it between two steps.
class Projectile final : public Behaviour {
    TF_COMPONENT(Projectile)
public:
    Vector3 velocity{100, 0, 0};
    bool hitWall = false;
    float hitX = 0;
    void FixedUpdate() override {
        if (hitWall) return;
        const float dt = Time::fixedDeltaTime();
        Vector3 p = transform()->position();
        RaycastHit hit;
        // velocity serves as direction and its length times dt as range: 100 * 0.02 = 2, the same
        // move as made below on a miss, so successive sweeps leave no gap.
        if (Physics::SphereCast(p, 0.1f, velocity, hit, glm::length(velocity) * dt)) {
            hitWall = true;
            hitX = hit.point.x;
            // hit.distance is how far the sphere's centre travels: for a face at x = 10 and radius
            // 0.1 it stops at 9.9, short of the wall. A zero velocity could not be normalised
            // here.
            transform()->SetPosition(p + glm::normalize(velocity) * hit.distance);
            return;
        }
        transform()->SetPosition(p + velocity * dt);
    }
};

TEST(SphereCast, DoesNotTunnelThroughAThinWallAtSpeed) {
    // Free flight visits x = 2, 4, 6 and so on, so these walls lie just past a stop at 10, midway
    // to 12, and between 12 and 14.
    for (float wallX : {10.05f, 11.0f, 13.37f}) {
        World world;
        test::MakeBox("wall", Vector3(wallX, 0, 0), Vector3(0.1f, 4, 4));
        GameObject* shot = GameObject::Create("shot");
        auto* p = shot->AddComponent<Projectile>();
        for (int i = 0; i < 30; ++i) world.Step(0.02f);
        ASSERT_TRUE(p->hitWall) << "wall at " << wallX;
        EXPECT_NEAR(p->hitX, wallX - 0.05f, 1e-2f);
        EXPECT_LT(shot->transform()->position().x, wallX - 0.05f);
    }
}

TEST(SphereCast, HitsOnlyWithinRadiusOfTheLine) {
    World world;
    test::MakeBox("post", Vector3(5, 0, 0.8f), Vector3(0.2f, 4, 0.2f));  // side at z = 0.7
    RaycastHit hit;
    // The post is 0.7 from the line: a radius of 0.5 passes it, 0.8 touches it.
    EXPECT_FALSE(Physics::SphereCast(Vector3(0), 0.5f, Vector3(1, 0, 0), hit, 10));
    ASSERT_TRUE(Physics::SphereCast(Vector3(0), 0.8f, Vector3(1, 0, 0), hit, 10));
    EXPECT_EQ(hit.gameObject()->name, "post");
}

// The caster's own collider is left out by `ignore`, whether it lies ahead or around the start;
// every other collider is still found.
TEST(SphereCast, LeavesOutTheIgnoredColliderOnly) {
    World world;
    BoxCollider* near = test::MakeBox("near", Vector3(3, 0, 0), Vector3(1));
    BoxCollider* far = test::MakeBox("far", Vector3(6, 0, 0), Vector3(1));
    GameObject* shot = GameObject::Create("shot");
    // This sphere surrounds the start of the sweeps, yet near is expected even when nothing is
    // ignored, so a collider overlapping the start must not count as the hit.
    auto* own = shot->AddComponent<SphereCollider>();
    own->SetRadius(0.5f);
    struct Case {
        const Collider* ignore;
        const char* expect;
    };
    for (const Case& c :
         {Case{nullptr, "near"}, Case{near, "far"}, Case{far, "near"}, Case{own, "near"}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast(Vector3(0), 0.5f, Vector3(1, 0, 0), hit, 10,
                                        layers::kDefaultRaycastLayers,
                                        QueryTriggerInteraction::Collide, c.ignore))
            << c.expect;
        EXPECT_EQ(hit.gameObject()->name, c.expect);
    }
    RaycastHit hit;
    // With near ignored the sweep first touches far at 5.5 - 0.5 = 5, beyond the range of 4.
    EXPECT_FALSE(Physics::SphereCast(Vector3(0), 0.5f, Vector3(1, 0, 0), hit, 4,
                                     layers::kDefaultRaycastLayers,
                                     QueryTriggerInteraction::Collide, near));
}

// Rays and sweeps of one layer find its colliders whenever they were placed: just made, standing
// for many steps, moved a step ago, and a moving character on a layer of its own.
TEST(Queries, FindCollidersHoweverRecentlyTheyWerePlaced) {
    World world;
    constexpr int kGround = 8, kWalker = 9;
    BoxCollider* box = test::MakeBox("box", Vector3(5, 0, 0), Vector3(1), false, kGround);
    GameObject* walker = GameObject::Create("walker");
    walker->layer = kWalker;
    walker->transform()->SetPosition(Vector3(0, 0, 5));
    auto* cc = walker->AddComponent<CharacterController>();
    auto hits = [](const Vector3& dir, float expect, int layer) {
        RaycastHit ray, sphere;
        const bool r =
            Physics::Raycast(Vector3(0), dir, ray, 20, 1 << layer, QueryTriggerInteraction::Ignore);
        const bool s = Physics::SphereCast(Vector3(0), 0.2f, dir, sphere, 20, 1 << layer,
                                           QueryTriggerInteraction::Ignore);
        EXPECT_TRUE(r && s);
        if (r) {
            EXPECT_NEAR(ray.distance, expect, 1e-2f);
        }
        if (s) {
            // The sphere touches its radius sooner: a face at 4.5 is met after 4.3.
            EXPECT_NEAR(sphere.distance, expect - 0.2f, 1e-2f);
        }
    };
    struct Stage {
        const char* what;
        int steps;
        float moveBoxTo;  // x; 0: stays
    };
    const Stage stages[] = {{"just made", 0, 0},
                            {"standing", 20, 0},
                            {"moved", 1, 9},
                            {"moved and settled", 10, 0},
                            {"moved again", 2, 7}};
    float boxX = 5;
    for (const Stage& st : stages) {
        // Names the stage in failures, which are reported from inside the lambda.
        SCOPED_TRACE(st.what);
        if (st.moveBoxTo != 0) {
            box->transform()->SetPosition(Vector3(st.moveBoxTo, 0, 0));
            boxX = st.moveBoxTo;
        }
        for (int i = 0; i < st.steps; ++i) {
            // The walker moves before each step, so its collider keeps changing place; without a
            // downward part it stays at the height of the rays.
            cc->Move(Vector3(0, 0, 0.01f));
            world.Step(0.02f);
        }
        hits(Vector3(1, 0, 0), boxX - 0.5f, kGround);
        hits(Vector3(0, 0, 1), walker->transform()->position().z - cc->radius(), kWalker);
    }
}

TEST(OverlapSphere, FindsCollidersTouchingTheSphere) {
    QueryScene s;
    // The sphere spans x = 3.3 to 5.7, and the nearest faces, 3.5 and 5.5, are each 1.0 from its
    // centre.
    auto found = Physics::OverlapSphere(Vector3(4.5f, 0, 0), 1.2f, layers::kAllLayers,
                                        QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->gameObject()->name);
    // Sorted so the check does not depend on the order of the results.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"layer4", "trigger"}));
    found = Physics::OverlapSphere(Vector3(4.5f, 0, 0), 1.2f, layers::kAllLayers,
                                   QueryTriggerInteraction::Ignore);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject()->name, "layer4");
}

}  // namespace
