/*
 * Pins down the order and the conditions of lifecycle callbacks. Recorder behaviours append
 * "id.Callback" to a static log, and tests clear it, change the active or enabled state or step
 * the world, then compare the log. Activation gives Awake and OnEnable at once, while Start waits
 * for a frame in which the behaviour is active and enabled. The last tests cover lookups by tag
 * and component, which depend on active state too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"

using namespace tf;
using ::testing::ElementsAre;
using tf::test::Calls;
using tf::test::CallsWith;

namespace {

// Builds an inactive hierarchy root{a, b{c}} with a recorder on each, so that Awake order is
// observed when the root is activated.
struct Tree {
    GameObject *root, *a, *b, *c;
    Tree() {
        root = GameObject::Create("root");
        // Must come before the recorders are added: on an active object they would wake inside
        // AddComponent, one by one, and the hierarchy order could not be observed.
        root->SetActive(false);
        a = GameObject::Create("a");
        b = GameObject::Create("b");
        c = GameObject::Create("c");
        a->transform()->SetParent(root->transform());
        b->transform()->SetParent(root->transform());
        c->transform()->SetParent(b->transform());
        for (auto [g, id] : {std::pair{root, "root"}, {a, "a"}, {b, "b"}, {c, "c"}})
            test::AddRecorder(g, id);
        // A second recorder on b shows that components of one object go in the order they were
        // added, and before its children.
        test::AddRecorder(b, "b2");
        Calls().clear();
    }
};

class Lifecycle : public ::testing::Test {
protected:
    // The log is static, so without this a test would see the calls of the one before it.
    void SetUp() override { Calls().clear(); }
    World world;
};

TEST_F(Lifecycle, ActivationAwakesDepthFirstInHierarchyThenComponentOrder) {
    Tree t;
    t.root->SetActive(true);
    EXPECT_THAT(CallsWith("Awake"),
                ElementsAre("root.Awake", "a.Awake", "b.Awake", "b2.Awake", "c.Awake"));
    // Each behaviour gets OnEnable right after its Awake; nothing starts before the next frame.
    EXPECT_THAT(Calls(),
                ElementsAre("root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable", "b.Awake",
                            "b.OnEnable", "b2.Awake", "b2.OnEnable", "c.Awake", "c.OnEnable"));
    Calls().clear();
    world.Step(0.01f);
    EXPECT_THAT(CallsWith("Start"),
                ElementsAre("root.Start", "a.Start", "b.Start", "b2.Start", "c.Start"));
}

TEST_F(Lifecycle, FrameOrderWithinOneFrame) {
    GameObject* g = GameObject::Create("g");
    test::AddRecorder(g, "g");
    Calls().clear();
    // Static as well, so it is switched back right after the step to keep FixedUpdate entries out
    // of later tests.
    test::Recorder::recordFixed = true;
    world.Step(0.02f);  // exactly one physics step
    test::Recorder::recordFixed = false;
    EXPECT_THAT(Calls(), ElementsAre("g.Start", "g.FixedUpdate", "g.Update", "g.LateUpdate"));
}

class Spawner : public Behaviour {
    TF_COMPONENT(Spawner)
public:
    GameObject* made = nullptr;
    void Update() override {
        // Update runs each frame, so this guard keeps the second step from creating another
        // object.
        if (!made) {
            made = GameObject::Create("late");
            test::AddRecorder(made, "late");
        }
    }
};

TEST_F(Lifecycle, ObjectCreatedDuringFrameStartsOnNextFrame) {
    GameObject::Create("spawner")->AddComponent<Spawner>();
    world.Step(0.01f);
    // The object is made during Update, yet it gets neither Start nor LateUpdate in that frame.
    // The filter is case-sensitive, so "late" matches the id but not "LateUpdate".
    EXPECT_THAT(CallsWith("late"), ElementsAre("late.Awake", "late.OnEnable"));
    Calls().clear();
    world.Step(0.01f);
    EXPECT_THAT(CallsWith("late"), ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

TEST_F(Lifecycle, DeactivateAndReactivateCallsOnlyEnableDisable) {
    GameObject* g = GameObject::Create("g");
    test::AddRecorder(g, "g");
    // Uses up Start, so the log below can show that reactivation does not bring it again.
    world.Step(0.01f);
    Calls().clear();
    g->SetActive(false);
    world.Step(0.01f);
    g->SetActive(true);
    world.Step(0.01f);
    // The step taken while inactive adds nothing; Update and LateUpdate come from the last step
    // only.
    EXPECT_THAT(Calls(), ElementsAre("g.OnDisable", "g.OnEnable", "g.Update", "g.LateUpdate"));
}

TEST_F(Lifecycle, DisabledBehaviourIsAwokenButNotEnabledOrStarted) {
    GameObject* g = GameObject::Create("g");
    g->SetActive(false);
    auto* r = test::AddRecorder(g, "g");
    // Done while the object is inactive and before Awake, so no OnDisable is recorded: the
    // behaviour was never enabled.
    r->SetEnabled(false);
    g->SetActive(true);
    world.Step(0.01f);
    EXPECT_THAT(Calls(), ElementsAre("g.Awake"));
    Calls().clear();
    r->SetEnabled(true);
    world.Step(0.01f);
    EXPECT_THAT(Calls(), ElementsAre("g.OnEnable", "g.Start", "g.Update", "g.LateUpdate"));
}

TEST_F(Lifecycle, ParentDeactivationReachesChildrenAndFlagsInHierarchy) {
    Tree t;
    t.root->SetActive(true);
    world.Step(0.01f);
    Calls().clear();
    t.b->SetActive(false);
    EXPECT_FALSE(t.c->activeInHierarchy());
    EXPECT_TRUE(t.c->activeSelf());
    EXPECT_THAT(Calls(), ElementsAre("b.OnDisable", "b2.OnDisable", "c.OnDisable"));
    Calls().clear();
    // c is already inactive through its parent, so switching off its own flag calls nothing. It
    // does keep c out when b comes back, which is why only b and b2 are enabled below.
    t.c->SetActive(false);
    t.b->SetActive(true);
    EXPECT_THAT(Calls(), ElementsAre("b.OnEnable", "b2.OnEnable"));
}

TEST_F(Lifecycle, UpdatesRunInCreationOrder) {
    for (const char* id : {"x", "y", "z"}) test::AddRecorder(GameObject::Create(id), id);
    world.Step(0.01f);
    // The filter "Update" also matches "LateUpdate", so this shows too that every Update runs
    // before the first LateUpdate.
    EXPECT_THAT(CallsWith("Update"), ElementsAre("x.Update", "y.Update", "z.Update", "x.LateUpdate",
                                                 "y.LateUpdate", "z.LateUpdate"));
}

TEST_F(Lifecycle, FindWithTagSeesOnlyActiveObjects) {
    GameObject* g = GameObject::Create("p");
    g->tag = "Player";
    EXPECT_EQ(GameObject::FindWithTag("Player"), g);
    g->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    // A template is not found by its tag although it was never deactivated here.
    GameObject* tpl = GameObject::CreateTemplate("tpl");
    tpl->tag = "Enemy";
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
}

TEST_F(Lifecycle, ComponentLookupsAcrossHierarchy) {
    Tree t;
    t.root->SetActive(true);
    EXPECT_EQ(t.c->GetComponentInParent<test::Recorder>()->id, "c");
    EXPECT_EQ(t.root->GetComponentsInChildren<test::Recorder>().size(), 5u);
    t.b->SetActive(false);
    // Switching b off hides b, b2 and c, leaving root and a. Passing true counts inactive ones
    // again, giving all 5.
    EXPECT_EQ(t.root->GetComponentsInChildren<test::Recorder>().size(), 2u);
    EXPECT_EQ(t.root->GetComponentsInChildren<test::Recorder>(true).size(), 5u);
    EXPECT_EQ(t.b->GetComponents<test::Recorder>().size(), 2u);
}

}  // namespace
