/*
 * Pins down the conventions of Transform and the math helpers: axis directions, Euler order,
 * parenting, path lookup, moving and turning, and version numbers. The tests set a pose through
 * one call and read it back through others, comparing vectors with a small tolerance because
 * rotations go through floating-point maths. A World is created first in the tests that make
 * objects, since GameObject::Create needs a current one.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace tf;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, LeftHandedYUpAxes) {
    World world;
    Transform* t = GameObject::Create("t")->transform();
    ExpectNear(t->forward(), {0, 0, 1});
    // Yaw of +90 degrees turns forward (Z) to the right (X), clockwise seen from above.
    t->SetEulerAngles({0, 90, 0});
    ExpectNear(t->forward(), {1, 0, 0});
    ExpectNear(t->right(), {0, 0, -1});
    // Pitch of +90 degrees points forward down.
    t->SetEulerAngles({90, 0, 0});
    ExpectNear(t->forward(), {0, -1, 0});
}

struct EulerCase {
    Vector3 in;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

// Compares rotations and not angles, because several Euler triples describe the same rotation; a
// pitch of -45 may just as well come back as 315.
TEST_P(EulerRoundTrip, ZXYOrderRoundTrips) {
    Vector3 e = GetParam().in;
    Quaternion q = math::Euler(e);
    Vector3 back = math::EulerAngles(q);
    EXPECT_LT(math::Angle(q, math::Euler(back)), 0.01f);
    // Applying Z first, then X, then Y.
    Quaternion manual = math::AngleAxis(e.y, {0, 1, 0}) * math::AngleAxis(e.x, {1, 0, 0}) *
                        math::AngleAxis(e.z, {0, 0, 1});
    EXPECT_LT(math::Angle(q, manual), 0.01f);
}

// A pitch of 89 lies next to the pole and 90 on it, where yaw and roll turn about the same axis
// and cannot be told apart.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{{10, 20, 30}}, EulerCase{{-45, 170, 5}},
                                           EulerCase{{89, 0, 0}}, EulerCase{{0, 0, 0}},
                                           EulerCase{{30, 270, 180}}, EulerCase{{90, 45, 0}}));

TEST(Transform, WorldPoseThroughHierarchyAndSetParentKeepWorld) {
    World world;
    Transform* p = GameObject::Create("p")->transform();
    Transform* c = GameObject::Create("c")->transform();
    p->SetPosition({10, 0, 0});
    p->SetEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    // Passing false keeps the local values, so c takes on p's pose and scale instead of holding
    // its place in the world.
    c->SetParent(p, false);
    c->SetLocalPosition({0, 0, 1});
    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved
    // by p's position to (12, 0, 0).
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(c->forward(), {1, 0, 0});
    // Keep world pose when moved to another parent.
    Transform* q = GameObject::Create("q")->transform();
    q->SetPosition({0, 5, 0});
    c->SetParent(q, true);
    ExpectNear(c->position(), {12, 0, 0});
    ExpectNear(c->forward(), {1, 0, 0});
    // q is neither turned nor scaled, so the local position is the world position less q's: 12 - 0
    // and 0 - 5.
    ExpectNear(c->localPosition(), {12, -5, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});  // the scale it had under p
    ExpectNear(c->localScale(), {2, 2, 2});
    EXPECT_EQ(c->root(), q);
}

TEST(Transform, RefusesCyclesAndFindsByPath) {
    World world;
    LogCapture cap;
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b")->transform();
    Transform* c = GameObject::Create("c")->transform();
    b->SetParent(a);
    c->SetParent(b);
    // a is already the ancestor of c, so this would close a loop. The call is refused with one
    // logged error and a stays a root.
    a->SetParent(c);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(cap.CountAtLeast(LogLevel::Error), 1);
    // The path starts at a's children and leaves out a's own name. A path that matches only in
    // part gives null, not the last object found.
    EXPECT_EQ(a->Find("b/c"), c);
    EXPECT_EQ(a->Find("b/x"), nullptr);
}

TEST(Transform, LookAtRotateTranslateAndPointConversions) {
    World world;
    Transform* t = GameObject::Create("t")->transform();
    t->SetPosition({1, 0, 1});
    t->LookAt(Vector3(1, 0, 5));
    ExpectNear(t->forward(), {0, 0, 1});
    t->Rotate({0, 90, 0});
    ExpectNear(t->forward(), {1, 0, 0});
    // Without a Space argument the move follows the object's own axes: forward is now +X, so x
    // goes from 1 to 3.
    t->Translate({0, 0, 2});  // along its own forward
    ExpectNear(t->position(), {3, 0, 1});
    t->Translate({0, 1, 0}, Space::World);
    ExpectNear(t->position(), {3, 1, 1});
    ExpectNear(t->InverseTransformPoint(t->TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Transform, VersionChangesWhenAnAncestorMoves) {
    World world;
    Transform* p = GameObject::Create("p")->transform();
    Transform* c = GameObject::Create("c")->transform();
    c->SetParent(p);
    uint32_t v = c->version();
    // Only p is touched, yet c's version must change too, so that whoever compares versions
    // notices a pose inherited from above. The size of the change is left open.
    p->SetPosition({1, 0, 0});
    EXPECT_NE(c->version(), v);
}

}  // namespace
