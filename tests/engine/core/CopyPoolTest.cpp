// Recycled copies: a copy made by InstantiatePooled and destroyed whole is refilled for the next
// copy of its template, and must then be indistinguishable from a fresh copy.
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"

using namespace tf;
using tf::test::Calls;

namespace {

// A shot-like behaviour: first-frame logic, per-frame state, references into its own copy.
class Flyer : public Behaviour {
    TF_COMPONENT(Flyer)
public:
    float speed = 2;         // designer field
    std::vector<int> marks;  // grows in flight
    Ref<GameObject> tip;     // a child of the copy
    Ref<GameObject> target;  // outside the copy
    int frames = 0;          // run-time state
    bool started = false;
    Vector3 startPos{0, 0, 0};
    // The callbacks log only their names, so the calls of two copies can be compared as plain
    // lists.
    void Awake() override { Calls().push_back("Awake"); }
    void OnEnable() override { Calls().push_back("OnEnable"); }
    void Start() override {
        Calls().push_back("Start");
        started = true;
        startPos = transform()->position();
    }
    // Moves by speed units per frame, not per second, so with speed 2 the z values run 2, 4, 6, 8,
    // 10 over five steps. Each call also lengthens marks, which leaves both a counter and a
    // container to be reset on reuse.
    void Update() override {
        ++frames;
        marks.push_back(frames);
        transform()->Translate(Vector3(0, 0, speed), Space::World);
    }
    void OnDisable() override { Calls().push_back("OnDisable"); }
    void OnDestroy() override { Calls().push_back("OnDestroy"); }
    // Counts destructor runs across all tests in the process and is not reset, so a test has to
    // compare against a value taken beforehand.
    static inline int freed = 0;
    ~Flyer() override { ++freed; }
};

class Sticky : public Behaviour {
    TF_COMPONENT(Sticky)
public:
    // One such component on a template is enough to keep its copies from being reused.
    bool Recyclable() const override { return false; }
};

struct Shot {
    GameObject* tpl;
    GameObject* target;
};

// Builds a template with one child and one reference of each kind: tip points inside the template
// and has to be redirected in a copy, target points outside and has to stay as it is.
Shot MakeTemplate() {
    GameObject* target = GameObject::Create("Target");
    GameObject* tpl = GameObject::CreateTemplate("Shot");
    GameObject* tip = World::Current().CreateObject("Tip", true);
    tip->transform()->SetParent(tpl->transform());
    tip->transform()->SetLocalPosition(Vector3(0, 0, 1));
    tpl->tag = "Bullet";
    auto* f = tpl->AddComponent<Flyer>();
    f->tip = tip;
    f->target = target;
    return {tpl, target};
}

// Frames of a copy's flight: its position after each frame and the callbacks it got.
struct Flight {
    std::vector<float> z;
    std::vector<std::string> calls;
};

// Fills only the positions. Callbacks go to the shared log, so the caller clears that before
// making the copy, to include Awake and OnEnable, and stores it in calls afterwards.
Flight Fly(World& world, GameObject* copy, int frames) {
    Flight out;
    for (int i = 0; i < frames; ++i) {
        world.Step(0.02f);
        out.z.push_back(copy->transform()->position().z);
    }
    return out;
}

TEST(CopyPool, AReusedCopyIsRefilledFromItsTemplateAndLivesAsAFreshOne) {
    World world;
    Shot s = MakeTemplate();
    // Lets the setup settle; the clear that follows drops anything it logged, so the log starts
    // with the copy.
    world.Step(0.02f);

    Calls().clear();
    GameObject* first = world.InstantiatePooled(*s.tpl, Vector3(1, 0, 0), Quaternion(1, 0, 0, 0));
    Flight a = Fly(world, first, 5);
    a.calls = Calls();
    // Change everything a life can change on it.
    auto* f = first->GetComponent<Flyer>();
    f->speed = 9;
    first->name = "Renamed";
    first->tag = "Other";
    first->layer = 5;
    first->transform()->SetLocalScale(Vector3(3, 3, 3));
    first->transform()->GetChild(0)->gameObject()->SetActive(false);
    Destroy(first);
    // Destruction is deferred to the end of the step, so the pool is counted after it.
    world.Step(0.02f);
    EXPECT_EQ(world.PooledCopies(*s.tpl), 1u);

    Calls().clear();
    GameObject* second = world.InstantiatePooled(*s.tpl, Vector3(1, 0, 0), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(second, first);  // the same objects, reused
    EXPECT_EQ(world.PooledCopies(*s.tpl), 0u);
    EXPECT_EQ(second->name, "Shot(Clone)");
    EXPECT_EQ(second->tag, "Bullet");
    EXPECT_EQ(second->layer, 0);
    EXPECT_EQ(second->transform()->localScale(), Vector3(1, 1, 1));
    GameObject* tip = second->transform()->GetChild(0)->gameObject();
    EXPECT_TRUE(tip->activeInHierarchy());
    auto* g = second->GetComponent<Flyer>();
    // Designer values come back from the template (2, not 9), and run-time state restarts as well:
    // frames was 5 and marks held five entries.
    EXPECT_EQ(g->speed, 2);
    EXPECT_EQ(g->frames, 0);
    EXPECT_TRUE(g->marks.empty());
    EXPECT_FALSE(g->started);
    EXPECT_EQ(g->tip.get(), tip);  // remapped to the copy's own child
    EXPECT_EQ(g->target.get(), s.target);
    Flight b = Fly(world, second, 5);
    b.calls = Calls();
    // Exact float comparison works because both flights repeat the same additions from the same
    // start.
    EXPECT_EQ(b.z, a.z);
    EXPECT_EQ(b.calls, a.calls);
    // No OnDisable or OnDestroy appears: both lists were taken while their copy was alive, and the
    // end of the first copy was cleared from the log.
    EXPECT_EQ(b.calls, (std::vector<std::string>{"Awake", "OnEnable", "Start"}));
    EXPECT_EQ(g->marks, (std::vector<int>{1, 2, 3, 4, 5}));

    // A plain copy made now behaves the same.
    Calls().clear();
    // The second copy is still alive, so this one cannot share its objects.
    GameObject* plain = world.Instantiate(*s.tpl, Vector3(1, 0, 0), Quaternion(1, 0, 0, 0));
    Flight c = Fly(world, plain, 5);
    c.calls = Calls();
    EXPECT_EQ(c.z, a.z);
    EXPECT_EQ(c.calls, a.calls);
}

TEST(CopyPool, HandlesToAPutAwayCopyReadAsEmptyAndStayEmptyWhenItIsReused) {
    World world;
    Shot s = MakeTemplate();
    GameObject* first = world.InstantiatePooled(*s.tpl, Vector3(0), Quaternion(1, 0, 0, 0));
    // One handle each to the root, a child, a component and a transform, since all parts of the
    // copy must go dead together.
    Ref<GameObject> root = first;
    Ref<GameObject> tip = first->transform()->GetChild(0)->gameObject();
    Ref<Flyer> flyer = first->GetComponent<Flyer>();
    Ref<Transform> t = first->transform();
    // Kept as a number because the pointer cannot tell the two lives apart: the reused object has
    // the same address but must get a new id.
    const uint64_t id = first->GetInstanceID();
    world.Step(0.02f);
    Destroy(first);
    world.Step(0.02f);
    ASSERT_EQ(world.PooledCopies(*s.tpl), 1u);
    // The objects still exist in the pool, so handles must not depend on memory being freed.
    // Lookup by name has to skip them as well.
    EXPECT_FALSE(root);
    EXPECT_FALSE(tip);
    EXPECT_FALSE(flyer);
    EXPECT_FALSE(t);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(GameObject::Find("Shot(Clone)"), nullptr);

    GameObject* second = world.InstantiatePooled(*s.tpl, Vector3(0), Quaternion(1, 0, 0, 0));
    ASSERT_EQ(second, first);
    // Handles from the first life must not come alive with the second, even though the address is
    // the same. A handle taken now works.
    EXPECT_FALSE(root);
    EXPECT_FALSE(flyer);
    EXPECT_NE(second->GetInstanceID(), id);
    EXPECT_TRUE(Ref<GameObject>(second));
    EXPECT_EQ(GameObject::Find("Shot(Clone)"), second);
}

TEST(CopyPool, ACopyChangedInItsLifeOrFromAChangedTemplateIsNotReused) {
    // A change gets both the copy and its template; each case alters one of them so that the
    // finished copy no longer fits for refilling.
    struct Case {
        const char* what;
        void (*change)(GameObject& copy, GameObject& tpl);
    };
    const Case cases[] = {
        {"a child detached",
         [](GameObject& c, GameObject&) { c.transform()->GetChild(0)->SetParent(nullptr); }},
        {"a component added", [](GameObject& c, GameObject&) { c.AddComponent<Flyer>(); }},
        {"a component destroyed",
         [](GameObject& c, GameObject&) { World::Current().Destroy(c.GetComponent<Flyer>()); }},
        {"a component that cannot be recycled",
         [](GameObject&, GameObject& t) { t.AddComponent<Sticky>(); }},
        {"the template given a child",
         [](GameObject&, GameObject& t) {
             World::Current().CreateObject("Extra", true)->transform()->SetParent(t.transform());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new world and template per case keep one change from leaking into the next.
        World world;
        Shot s = MakeTemplate();
        GameObject* first = world.InstantiatePooled(*s.tpl, Vector3(0), Quaternion(1, 0, 0, 0));
        world.Step(0.02f);
        k.change(*first, *s.tpl);
        // Carries out deferred changes, such as the destroyed component, before the copy itself is
        // destroyed.
        world.Step(0.02f);
        Ref<GameObject> firstRef = first;
        Destroy(first);
        world.Step(0.02f);
        // The handle goes empty whether a copy is pooled or freed, so this proves only that it is
        // gone.
        ASSERT_FALSE(firstRef);
        GameObject* second = world.InstantiatePooled(*s.tpl, Vector3(0), Quaternion(1, 0, 0, 0));
        // A fresh copy of the template as it is now, whatever was kept.
        EXPECT_EQ(world.PooledCopies(*s.tpl), 0u);
        // Counts are taken against the template as changed: once it has gained Extra, a copy must
        // have two children where the earlier one had one.
        EXPECT_EQ(second->transform()->childCount(), s.tpl->transform()->childCount());
        EXPECT_EQ(second->components().size(), s.tpl->components().size());
        Destroy(second);
        world.Step(0.02f);
    }
}

TEST(CopyPool, ACopyMadeInsideAnotherIsPutAwayOnItsOwnAndADestroyedTemplateDropsItsPool) {
    World world;
    Shot s = MakeTemplate();
    GameObject* fx = GameObject::CreateTemplate("Fx");
    fx->AddComponent<Flyer>();
    GameObject* shot = world.InstantiatePooled(*s.tpl, Vector3(0), Quaternion(1, 0, 0, 0));
    // The Fx copy hangs below the Shot copy, so destroying the shot takes both down together, yet
    // each must return to the pool of its own template.
    GameObject* inner =
        world.InstantiatePooled(*fx, Vector3(0), Quaternion(1, 0, 0, 0), shot->transform());
    world.Step(0.02f);
    Destroy(shot);
    world.Step(0.02f);
    EXPECT_EQ(world.PooledCopies(*s.tpl), 1u);
    EXPECT_EQ(world.PooledCopies(*fx), 1u);
    GameObject* again = world.InstantiatePooled(*fx, Vector3(0), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(again, inner);
    // Reuse has to clear the parent from the earlier life, and the shot must come back with Tip
    // alone: 1 child, not 2.
    EXPECT_EQ(again->transform()->parent(), nullptr);
    EXPECT_EQ(world.InstantiatePooled(*s.tpl, Vector3(0), Quaternion(1, 0, 0, 0))
                  ->transform()
                  ->childCount(),
              1);

    Destroy(again);
    world.Step(0.02f);
    ASSERT_EQ(world.PooledCopies(*fx), 1u);
    // Taken once the copy is back in the pool, so the difference covers only what goes with the
    // template.
    const int freedBefore = Flyer::freed;
    Destroy(fx);
    world.Step(0.02f);
    EXPECT_EQ(Flyer::freed - freedBefore, 2);  // the template's and its put-away copy's
}

}  // namespace
