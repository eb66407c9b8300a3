/*
 * Checks that Instantiate makes an independent copy of a hierarchy, from a template or from a live
 * object. References to objects inside the source must point at their counterparts in the copy,
 * while references to outside objects stay as they are. Linker and Recorder also capture state in
 * Awake, which shows that fields and placement are already set when a copy wakes.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"

using namespace tf;
using tf::test::Calls;

namespace {

class Linker : public Behaviour {
    TF_COMPONENT(Linker)
public:
    Ref<GameObject> inside;   // points into the copied hierarchy
    Ref<GameObject> outside;  // points elsewhere
    Ref<Linker> peer;         // a component inside the hierarchy
    std::vector<Ref<Transform>> points;
    int value = 0;
    // Starts at a value no test position uses, so -1 means that Awake has not run.
    float seenX = -1;
    void Awake() override { seenX = transform()->position().x; }
};

TEST(Instantiate, CopiesFieldsAndRemapsReferencesInsideTheHierarchy) {
    World world;
    GameObject* outsider = GameObject::Create("outsider");
    GameObject* tpl = GameObject::CreateTemplate("Enemy");
    GameObject* gun = world.CreateObject("Gun", true);
    gun->transform()->SetParent(tpl->transform());
    gun->transform()->SetLocalPosition(Vector3(0, 1, 0));
    auto* root = tpl->AddComponent<Linker>();
    auto* gunLink = gun->AddComponent<Linker>();
    root->inside = gun;
    root->outside = outsider;
    root->peer = gunLink;
    // One inner and one outer reference in the same vector, so remapping has to be decided for
    // each element and not for the field as a whole.
    root->points = {Ref<Transform>(gun->transform()), Ref<Transform>(outsider->transform())};
    root->value = 42;
    EXPECT_EQ(root->seenX, -1);  // templates are never awoken

    GameObject* copy = Instantiate(tpl, Vector3(5, 0, 0), Quaternion(1, 0, 0, 0));
    auto* l = copy->GetComponent<Linker>();
    GameObject* copyGun = copy->transform()->Find("Gun")->gameObject();
    EXPECT_EQ(copy->name, "Enemy(Clone)");
    EXPECT_EQ(l->value, 42);
    EXPECT_EQ(l->inside.get(), copyGun);
    EXPECT_EQ(l->outside.get(), outsider);
    EXPECT_EQ(l->peer.get(), copyGun->GetComponent<Linker>());
    EXPECT_EQ(l->points[0].get(), copyGun->transform());
    EXPECT_EQ(l->points[1].get(), outsider->transform());
    EXPECT_FLOAT_EQ(l->seenX, 5.0f);  // placed before it woke up
    // The gun's local height of 1 is added to the root's height of 0, so the child kept its local
    // offset when the root was placed.
    EXPECT_FLOAT_EQ(copyGun->transform()->position().y, 1.0f);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->isTemplate());
    // The template is untouched.
    EXPECT_EQ(root->inside.get(), gun);
}

TEST(Instantiate, CopyOfLiveObjectIsIndependentAndAwakesDepthFirst) {
    World world;
    // The call log is static and outlives a test, so entries left by earlier tests have to go
    // first.
    Calls().clear();
    GameObject* a = GameObject::Create("a");
    test::AddRecorder(a, "a");
    GameObject* b = GameObject::Create("b");
    b->transform()->SetParent(a->transform());
    test::AddRecorder(b, "b");
    // Drops the Awake calls of the originals, leaving only those made by the copies.
    Calls().clear();
    GameObject* copy = Instantiate(a);
    // AddRecorder has already cleared nextId, so a copy could not get its id from there. Seeing
    // "a" and "b" in the log means the ids were copied before Awake ran.
    EXPECT_EQ(test::CallsWith("Awake"), (std::vector<std::string>{"a.Awake", "b.Awake"}));
    // With the original gone after the step, the copy must still have its child and both
    // recorders, so nothing in it was shared.
    Destroy(a);
    world.Step(0.01f);
    EXPECT_EQ(copy->transform()->childCount(), 1);
    EXPECT_EQ(copy->GetComponentsInChildren<test::Recorder>().size(), 2u);
}

TEST(Instantiate, InactiveChildStaysInactiveAndUnderParentKeepsLocalPose) {
    World world;
    GameObject* tpl = GameObject::CreateTemplate("T");
    GameObject* off = world.CreateObject("off", true);
    off->transform()->SetParent(tpl->transform());
    off->SetActive(false);
    tpl->transform()->SetLocalPosition(Vector3(1, 2, 3));
    GameObject* holder = GameObject::Create("holder");
    holder->transform()->SetPosition(Vector3(10, 0, 0));
    GameObject* copy = Instantiate(tpl, holder->transform());
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    // The template's local x of 1 is kept and read relative to the holder at 10, giving 11. The
    // overload with a position, used above, places the copy explicitly instead.
    EXPECT_FLOAT_EQ(copy->transform()->position().x, 11.0f);
    GameObject* copyOff = copy->transform()->Find("off")->gameObject();
    EXPECT_FALSE(copyOff->activeSelf());
    EXPECT_FALSE(copyOff->activeInHierarchy());
}

}  // namespace
