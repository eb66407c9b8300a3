/*
 * Checks when destruction takes effect, which callbacks it sends and how handles behave
 * afterwards. Tests build objects in the fixture's world, attach recorders that write labelled
 * calls to a shared log where callbacks matter, then destroy something and step the world, since
 * Destroy waits for the end of the frame. Scene destruction differs and acts at once. The log is
 * cleared before the action under test wherever calls from the setup would get in the way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"

using namespace tf;
using ::testing::ElementsAre;
using tf::test::Calls;

namespace {

struct DestroyFixture : ::testing::Test {
    World world;
    // The call log is shared between tests, so each one has to begin with it empty.
    void SetUp() override { Calls().clear(); }
};

TEST_F(DestroyFixture, DestroyIsDeferredToEndOfFrameWithDisableThenDestroy) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    test::AddRecorder(parent, "p");
    test::AddRecorder(child, "c");
    Ref<GameObject> pr(parent), cr(child);
    world.Step(0.01f);
    Calls().clear();
    Destroy(parent);
    EXPECT_TRUE(pr);  // still alive until the end of the frame
    world.Step(0.01f);
    // The frame runs in full before the destruction. The parent comes before the child, and both
    // OnDisable calls are sent before the first OnDestroy.
    EXPECT_THAT(Calls(), ElementsAre("p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate",
                                     "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"));
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_TRUE(pr == nullptr);
}

TEST_F(DestroyFixture, DestroyTwiceAndDestroyingDeadHandlesIsHarmless) {
    GameObject* g = GameObject::Create("g");
    test::AddRecorder(g, "g");
    Ref<GameObject> r(g);
    Destroy(g);
    Destroy(g);
    world.Step(0.01f);
    Destroy(r);  // empty handle
    world.Step(0.01f);
    EXPECT_EQ(test::CallsWith("OnDestroy").size(), 1u);
}

TEST_F(DestroyFixture, InactiveObjectGetsOnDestroyButNoOnDisable) {
    GameObject* g = GameObject::Create("g");
    test::AddRecorder(g, "g");
    g->SetActive(false);
    // Drops the OnDisable that the deactivation itself caused.
    Calls().clear();
    Destroy(g);
    world.Step(0.01f);
    EXPECT_THAT(Calls(), ElementsAre("g.OnDestroy"));
}

TEST_F(DestroyFixture, NeverAwokenBehaviourGetsNoCallbacks) {
    GameObject* g = GameObject::Create("g");
    // Deactivated before the recorder is added, so the recorder never awakes; without Awake there
    // is no OnDestroy either.
    g->SetActive(false);
    test::AddRecorder(g, "g");
    Destroy(g);
    world.Step(0.01f);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DestroyFixture, DelayedDestroyCountsScaledGameTime) {
    Ref<GameObject> g(GameObject::Create("g"));
    Destroy(g.get(), 1.0f);
    world.SetTimeScale(0.5f);
    // Each step adds 0.2 * 0.5 = 0.1 s, so nine give 0.9 and the tenth reaches the delay of 1.0.
    for (int i = 0; i < 9; ++i) world.Step(0.2f);  // 0.9 s of game time
    EXPECT_TRUE(g);
    world.Step(0.2f);  // 1.0 s
    EXPECT_FALSE(g);
}

TEST_F(DestroyFixture, DestroyingAComponentKeepsTheObject) {
    GameObject* g = GameObject::Create("g");
    auto* r = test::AddRecorder(g, "g");
    Ref<test::Recorder> rr(r);
    world.Step(0.01f);
    Calls().clear();
    Destroy(r);
    world.Step(0.01f);
    EXPECT_FALSE(rr);
    EXPECT_EQ(g->GetComponent<test::Recorder>(), nullptr);
    // Filtering leaves out the update calls of the frame in which the component was still alive.
    EXPECT_THAT(test::CallsWith("On"), ElementsAre("g.OnDisable", "g.OnDestroy"));
}

class DestroysOther : public Behaviour {
    TF_COMPONENT(DestroysOther)
public:
    Ref<GameObject> other;
    void OnDestroy() override { Destroy(other); }
};

TEST_F(DestroyFixture, DestroyFromOnDestroyIsCarriedOutInTheSameFrame) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    a->AddComponent<DestroysOther>()->other = b;
    Ref<GameObject> br(b);
    Destroy(a);
    // One step is enough: an object queued by a callback during destruction must not wait for the
    // next frame.
    world.Step(0.01f);
    EXPECT_FALSE(br);
}

TEST_F(DestroyFixture, PersistentObjectsSurviveSceneDestruction) {
    GameObject* keep = GameObject::Create("keep");
    GameObject* child = GameObject::Create("keepChild");
    child->transform()->SetParent(keep->transform());
    DontDestroyOnLoad(keep);
    GameObject* drop = GameObject::Create("drop");
    test::AddRecorder(drop, "drop");
    Ref<GameObject> k(keep), kc(child), d(drop);
    Calls().clear();
    // No step follows, because this call destroys right away. The child survives through its
    // parent, as only the root was marked.
    world.DestroySceneObjects(world.activeSceneHandle());
    EXPECT_TRUE(k);
    EXPECT_TRUE(kc);
    EXPECT_FALSE(d);
    EXPECT_THAT(Calls(), ElementsAre("drop.OnDisable", "drop.OnDestroy"));
    EXPECT_EQ(keep->sceneHandle(), GameObject::kPersistentScene);
}

TEST_F(DestroyFixture, HandleSlotReuseNeverRevivesAnOldHandle) {
    Ref<GameObject> old(GameObject::Create("old"));
    Destroy(old);
    world.Step(0.01f);
    // The new object may take over the old one's slot, so a handle must not be judged by its slot
    // alone.
    GameObject* fresh = GameObject::Create("fresh");
    EXPECT_FALSE(old);
    EXPECT_FALSE(old == Ref<GameObject>(fresh));
}

}  // namespace
