// The form switch: which of the six transitions plays for a pair of forms, what is hidden while it
// plays and put back after it, the camera-shake relay, the requests that are ignored, and the
// material variants given on the first frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/kits/CameraShaker.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/MaterialChanger.h"
#include "game/player/PlayerTransformation.h"
#include "game/player/TransformEvent.h"
#include "game/player/TransformSceneObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Rows are the form left and columns the form entered, with 0 robot, 1 vehicle and 2 animal;
// [2][1] is "AnimalToVehicle". The diagonal is null because a form has no transition to itself, so
// loops over the table must skip equal indices.
const char* const kTransitions[3][3] = {{nullptr, "RoboToVehicle", "RoboToAnimal"},
                                        {"VehicleToRobo", nullptr, "VehicleToAnimal"},
                                        {"AnimalToRobo", "AnimalToVehicle", nullptr}};

// The pointers stay null until Begin runs, so each test calls it first. A failed ASSERT inside
// Begin returns from Begin only, not from the test that called it.
class Transformation : public GameFixture {
protected:
    PlayerTransformation* pt = nullptr;
    tf::GameObject* switcher = nullptr;
    tf::GameObject* camera = nullptr;

    // The result of TransitionFor is used without a null check, so callers pass two different
    // forms.
    tf::GameObject* Transition(int from, int to) const {
        return pt->TransitionFor(from, to)->gameObject();
    }

    // A level with the robot active and the switch set up; every transition but AnimalToRobo
    // has a camera shaker.
    void Begin() {
        StartLevel({});
        gm->CanvasHUD = tf::GameObject::Create("HUD")->AddComponent<tf::Canvas>();
        gm->MainControls = tf::GameObject::Create("MainControls");
        camera = tf::GameObject::Create("ShowCamera");
        camera->tag = "MainCamera";
        camera->AddComponent<tf::Camera>();
        tf::GameObject* holder = tf::GameObject::Create("PlayerTransformation");
        pt = holder->AddComponent<PlayerTransformation>();
        switcher = tf::GameObject::Create("Switcher");
        // Switched off before the transitions are built under it: enabling a shaker starts its
        // shake, and none may be shaking before a switch begins.
        switcher->SetActive(false);
        // Laid out like kTransitions, so one pair of indices gives both the name of a transition
        // and the field that has to point to it.
        tf::Ref<tf::Transform>* slots[3][3] = {{nullptr, &pt->RoboToVehicle, &pt->RoboToAnimal},
                                               {&pt->VehicleToRobo, nullptr, &pt->VehicleToAnimal},
                                               {&pt->AnimalToRobo, &pt->AnimalToVehicle, nullptr}};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                if (a == b) continue;
                tf::GameObject* t = tf::GameObject::Create(kTransitions[a][b]);
                t->transform()->SetParent(switcher->transform());
                t->SetActive(false);
                t->AddComponent<TransformEvent>();
                if (std::string(kTransitions[a][b]) != "AnimalToRobo") {
                    // The shaker sits on a child of the transition, not beside the TransformEvent,
                    // so finding it takes a search through the children.
                    tf::GameObject* core = tf::GameObject::Create("Core");
                    core->transform()->SetParent(t->transform());
                    core->AddComponent<tf::CameraShaker>()->cameraTransform = camera->transform();
                }
                *slots[a][b] = t->transform();
            }
        pt->Switcher = switcher;
        // Added in the order of gm->Players, so a form number means the same player in both lists.
        for (auto& p : gm->Players) pt->MainPlayers.emplace_back(p.player->transform());
        Step();  // first frames: the instance
        ASSERT_EQ(PlayerTransformation::ins.get(), pt);
        // Shows the HUD first; otherwise a test could not tell that a switch had hidden it.
        gm->ToggleCanvasHUD(true);
    }
    // Makes `form` the active one without a show.
    void Become(int form) {
        gm->ActivePlayer(form);
        Step();
    }
    // Plays the part of the event at the end of a transition: TransformNow on the shown object
    // hands over to the new form. It needs a running switch, since currentTransformation is used
    // unchecked.
    void Finish() { pt->currentTransformation()->GetComponent<TransformEvent>()->TransformNow(); }
};

struct Pair {
    int from, to;
};

// Adds only the parameter interface, because Transformation already derives from the gtest base
// class; TestWithParam would bring in a second copy of it.
class TransformationPair : public Transformation, public ::testing::WithParamInterface<Pair> {};

TEST_P(TransformationPair, PlaysTheTransitionOfThePairAndHandsOverAtItsEnd) {
    const auto [from, to] = GetParam();
    Begin();
    Become(from);
    tf::GameObject* old = gm->Players[size_t(from)].player.get();
    // A pose away from the origin and turned, so that the switcher matching it below shows the
    // pose was really taken over.
    old->transform()->SetPosition({7, 1, -3});
    old->transform()->SetEulerAngles({0, 135, 0});
    // Read before the switch, so the later check looks at the old form's camera whatever
    // gm->MainCamera refers to by then.
    tf::GameObject* oldCam = gm->MainCamera.get();
    pt->TransformPlayer(to);

    tf::GameObject* shown = pt->currentTransformation();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, kTransitions[from][to]);
    EXPECT_TRUE(shown->activeInHierarchy());
    // Of the six transitions, the five that do not belong to this pair have to stay off.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (a != b && (a != from || b != to)) {
                EXPECT_FALSE(Transition(a, b)->activeSelf());
            }
    EXPECT_EQ(log.CountContaining(kTransitions[from][to]), 1) << "its name is logged";
    EXPECT_EQ(pt->OldPlayer, from);
    EXPECT_EQ(pt->NewPlayer, to);
    EXPECT_FALSE(old->activeSelf());
    EXPECT_FALSE(oldCam->activeSelf());
    EXPECT_FALSE(gm->CanvasHUD->enabled());
    EXPECT_FALSE(gm->MainControls->activeSelf());
    EXPECT_FALSE(hub->rootGameplay->activeSelf());
    EXPECT_TRUE(switcher->activeSelf());
    EXPECT_LT(glm::length(switcher->transform()->position() - old->transform()->position()), 1e-4f);
    // Compared as an angle because a quaternion and its negation describe the same rotation while
    // their components differ.
    EXPECT_LT(tf::math::Angle(switcher->transform()->rotation(), old->transform()->rotation()),
              0.01f);

    Step(3);
    Finish();
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(pt->inTransition());
    EXPECT_FALSE(switcher->activeSelf());
    EXPECT_TRUE(hub->rootGameplay->activeSelf());
    EXPECT_EQ(gm->C_Player, to);
    EXPECT_TRUE(gm->Players[size_t(to)].player->activeSelf());
    EXPECT_TRUE(gm->CanvasHUD->enabled());
}

INSTANTIATE_TEST_SUITE_P(SixTransitions, TransformationPair,
                         ::testing::Values(Pair{0, 1}, Pair{0, 2}, Pair{1, 0}, Pair{1, 2},
                                           Pair{2, 0}, Pair{2, 1}),
                         [](const auto& info) {
                             // gtest wants unique names made of letters, digits and underscores;
                             // the transition names fit as they are.
                             return std::string(kTransitions[info.param.from][info.param.to]);
                         });

// One refused request: the form asked for, and whether a switch from 0 to 1 is already under way
// when it comes.
struct Ignored {
    const char* name;
    int request;
    bool whileRunning;
};

class TransformationIgnores : public Transformation,
                              public ::testing::WithParamInterface<Ignored> {};

TEST_P(TransformationIgnores, ARequestThatCouldNeverEnd) {
    const Ignored& c = GetParam();
    Begin();
    if (c.whileRunning) pt->TransformPlayer(1);
    // Null in the idle cases, so the comparison after the request then says that no transition was
    // started.
    tf::GameObject* running = pt->currentTransformation();
    const int active = gm->C_Player;
    // Remembered rather than fixed, because a running switch has already hidden the HUD while an
    // idle level shows it.
    const bool hudShown = gm->CanvasHUD->enabled();
    pt->TransformPlayer(c.request);
    EXPECT_EQ(pt->currentTransformation(), running);
    EXPECT_EQ(gm->C_Player, active);
    EXPECT_EQ(gm->CanvasHUD->enabled(), hudShown);
    // While 0 to 1 runs, the refused request for 2 must not replace the 1 that the switch is
    // heading for.
    EXPECT_EQ(pt->NewPlayer, c.whileRunning ? 1 : 0);
    int shown = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (a != b && Transition(a, b)->activeSelf()) ++shown;
    EXPECT_EQ(shown, c.whileRunning ? 1 : 0);
    // Checked only when idle, since a running switch has turned the old form off itself.
    if (!c.whileRunning) {
        EXPECT_TRUE(gm->Players[0].player->activeSelf());
    }
    if (c.whileRunning) {
        Finish();  // the running switch still ends normally
        EXPECT_EQ(gm->C_Player, 1);
    }
}

// -1 and 3 lie just outside the valid forms 0 to 2. The last case asks for 2, a valid form that is
// neither end of the running switch, so only the running switch can be the reason to refuse it.
INSTANTIATE_TEST_SUITE_P(Requests, TransformationIgnores,
                         ::testing::Values(Ignored{"TheCurrentForm", 0, false},
                                           Ignored{"BelowTheForms", -1, false},
                                           Ignored{"AboveTheForms", 3, false},
                                           Ignored{"WhileASwitchRuns", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transformation, AnEndWithoutARunningSwitchIsIgnored) {
    Begin();
    // No switch has been started, so the current form and the gameplay root must stay as they
    // were.
    pt->EndTransformation();
    EXPECT_EQ(gm->C_Player, 0);
    EXPECT_TRUE(hub->rootGameplay->activeSelf());
}

TEST_F(Transformation, ShakeRestartsTheTransitionsShakerAndReusesTheLastOneAfterwards) {
    Begin();
    pt->TransformPlayer(1);
    Step(2);
    auto* shaker = Transition(0, 1)->GetComponentInChildren<tf::CameraShaker>();
    ASSERT_TRUE(shaker->shaking()) << "enabling the transition starts its shake";
    Step(10);
    const float before = shaker->elapsed();
    // Makes sure the shake has clearly advanced; otherwise the 0 read after the event would not
    // prove a restart.
    ASSERT_GT(before, 0.1f);
    pt->currentTransformation()->GetComponent<TransformEvent>()->ShakeCamera();
    EXPECT_EQ(pt->camShaker(), shaker);
    EXPECT_TRUE(shaker->shaking());
    EXPECT_FLOAT_EQ(shaker->elapsed(), 0) << "restarted from the beginning";
    Finish();
    pt->shakeCamera();  // after the end: the last shaker found stays
    EXPECT_EQ(pt->camShaker(), shaker);
    EXPECT_FALSE(shaker->shaking()) << "its transition is off, so it cannot shake";
}

TEST_F(Transformation, AShakeEventOnATransitionWithoutAShakerDoesNothing) {
    Begin();
    Become(2);
    // This is the first switch since Begin, so no earlier shaker has been remembered. After a
    // transition that has one, camShaker would still hold it and the null check below would not
    // apply.
    pt->TransformPlayer(0);  // AnimalToRobo has no shaker
    Step(2);
    const tf::Vector3 cam = camera->transform()->position();
    pt->currentTransformation()->GetComponent<TransformEvent>()->ShakeCamera();
    Step(5);
    EXPECT_EQ(pt->camShaker(), nullptr);
    EXPECT_EQ(tf::CameraShaker::running(), nullptr);
    EXPECT_EQ(camera->transform()->position(), cam);
    Finish();
    EXPECT_EQ(gm->C_Player, 0);
}

// --- small helpers -------------------------------------------------------------------------------

TEST_F(Transformation, TransformSceneObjectTakesTheMarkersPose) {
    Begin();
    tf::GameObject* marker = tf::GameObject::Create("Marker");
    marker->transform()->SetPosition({4, 2, 9});
    marker->transform()->SetEulerAngles({0, 30, 0});
    auto* t = tf::GameObject::Create("Prop")->AddComponent<TransformSceneObject>();
    t->pos = marker;
    // The pose is taken during the call itself: the checks follow without a step.
    t->ChangePosition();
    EXPECT_LT(glm::length(t->transform()->position() - tf::Vector3(4, 2, 9)), 1e-5f);
    EXPECT_LT(tf::math::Angle(t->transform()->rotation(), marker->transform()->rotation()), 0.01f);
}

// Materials with the same index in the two lists belong together. The first list is red and the
// second green, so a material from the wrong list is never mistaken for one from the right list.
class Variants : public GameFixture {
protected:
    std::vector<tf::MaterialPtr> first, second;
    tf::GameObject* prop = nullptr;
    std::vector<tf::MeshRenderer*> parts, paired;

    Variants() {
        for (int i = 0; i < 3; ++i) {
            first.push_back(tf::Material::Create({0.1f * float(i + 1), 0, 0, 1}));
            second.push_back(tf::Material::Create({0, 0.1f * float(i + 1), 0, 1}));
        }
    }
    // Builds a prop with three child renderers, fills in the lists and runs the first frame, in
    // which the material is picked. Seed the random generator before calling it. A second call
    // points the members at a new prop, while the earlier one stays in the world.
    template <class T>
    T* Make(bool withPaired) {
        prop = tf::GameObject::Create("Prop");
        // Inactive while the lists are being filled, so the component does not start with empty
        // ones.
        prop->SetActive(false);
        parts.clear();
        paired.clear();
        for (int i = 0; i < 3; ++i) {
            tf::GameObject* g = tf::GameObject::Create("Part");
            g->transform()->SetParent(prop->transform());
            parts.push_back(g->AddComponent<tf::MeshRenderer>());
        }
        auto* c = prop->AddComponent<T>();
        for (auto& m : first) c->materials.emplace_back("m", m);
        if (withPaired) {
            // Being outside the prop, this renderer is not found among its children and can be
            // reached only through Rend2.
            tf::GameObject* other = tf::GameObject::Create("Trim");  // not under the prop
            paired.push_back(other->AddComponent<tf::MeshRenderer>());
            // Decided at compile time, so a T without Rend2 and materials2 still compiles. The
            // trim renderer exists either way, which lets the OldMaterialChanger test check that
            // it is left alone.
            if constexpr (std::is_same_v<T, MaterialChanger>) {
                c->Rend2.emplace_back(paired.back());
                for (auto& m : second) c->materials2.emplace_back("m2", m);
            }
        }
        prop->SetActive(true);
        Step();
        return c;
    }
    // Gives -1 for a material that is not in the list, null included, so check the result before
    // casting it to size_t.
    static int IndexOf(const std::vector<tf::MaterialPtr>& list, const tf::MaterialPtr& m) {
        auto it = std::find(list.begin(), list.end(), m);
        return it == list.end() ? -1 : int(it - list.begin());
    }
};

TEST_F(Variants, MaterialChangerGivesAllChildrenOneMaterialAndThePairedSetTheSameIndex) {
    std::set<int> picked;
    // Fixed seeds make the picks repeatable. With even, independent picks among three entries,
    // twelve tries would miss one about 2% of the time, so a change to the generator could call
    // for more seeds.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        tf::Random::InitState(seed);
        Make<MaterialChanger>(true);
        // The first part sets the expected index; the other parts must share its material, and the
        // trim must have the entry at that index in the second list.
        const int a = IndexOf(first, parts[0]->sharedMaterial());
        ASSERT_GE(a, 0);
        for (tf::MeshRenderer* r : parts) EXPECT_EQ(r->sharedMaterial(), first[size_t(a)]);
        EXPECT_EQ(paired[0]->sharedMaterial(), second[size_t(a)]) << "seed " << seed;
        picked.insert(a);
    }
    EXPECT_EQ(picked.size(), 3u) << "every entry can be picked";
}

TEST_F(Variants, OldMaterialChangerRecoloursOnlyItsRenderers) {
    tf::Random::InitState(5);
    Make<OldMaterialChanger>(true);
    EXPECT_GE(IndexOf(first, parts[0]->sharedMaterial()), 0);
    EXPECT_EQ(paired[0]->sharedMaterial(), nullptr);
}

TEST_F(Variants, AnEmptyMaterialListLeavesTheRenderersAlone) {
    prop = tf::GameObject::Create("Prop");
    auto* r = prop->AddComponent<tf::MeshRenderer>();
    // A material the changer was never given, so any recolouring would show up in the check.
    r->SetSharedMaterial(second[0]);
    prop->AddComponent<MaterialChanger>();
    Step();
    EXPECT_EQ(r->sharedMaterial(), second[0]);
}

TEST_F(Variants, ATooShortPairedListIsReportedAndLeavesThePairedSetAlone) {
    tf::Random::InitState(3);
    prop = tf::GameObject::Create("Prop");
    prop->SetActive(false);
    // The renderer is on the prop itself, not on a child, so this also covers the changer's own
    // object.
    auto* own = prop->AddComponent<tf::MeshRenderer>();
    auto* c = prop->AddComponent<MaterialChanger>();
    auto* trim = tf::GameObject::Create("Trim")->AddComponent<tf::MeshRenderer>();
    for (auto& m : first) c->materials.emplace_back("m", m);
    // Any index picked from the three materials, 0 to 2, is past the end of the empty list. The
    // prop still gets its material, and only the paired set is skipped.
    c->Rend2.emplace_back(trim);  // materials2 left empty
    prop->SetActive(true);
    Step();
    EXPECT_GE(IndexOf(first, own->sharedMaterial()), 0);
    EXPECT_EQ(trim->sharedMaterial(), nullptr);
    EXPECT_EQ(log.CountContaining("materials2 has 0 entries"), 1);
}

}  // namespace
}  // namespace game::test
