// Loading scene files into live objects: every field kind, templates with overrides, references,
// event lists, and the save/load round trip.
#include <gtest/gtest.h>

#include "engine/scene/Resources.h"
#include "engine/scene/SceneSerializer.h"
#include "tests/engine/scene/SceneFixture.h"

namespace tf::test {
namespace {

// The two Health components name each other as buddy, one from parent to child and one back. That
// lets the tests see whether a copy's references lead into the same copy or back to the template.
const char* kEnemyTemplate = R"({
  "name": "Enemy", "tag": "Enemy", "layer": 8,
  "components": [{"type": "Health", "MaxHealth": 100, "buddy": "/Enemy/Gun"}],
  "children": [
    {"name": "Gun", "transform": {"position": [0, 1, 0.5]},
     "components": [{"type": "Health", "MaxHealth": 5, "buddy": "/Enemy"},
                    {"type": "Marker", "note": "gun"}]}
  ]
})";

// Game comes first but refers to objects further down (#start, #hero, /Levels/L1), so references
// can be resolved only once all objects exist. The two Enemy instances differ on purpose: Grunt
// overrides its name, health and gun, while the last one changes nothing but its position and
// shows the template's own values.
const char* kFieldsScene = R"({
  "objects": [
    {"name": "Game", "id": "game", "tag": "GameController", "layer": 3,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
     "components": [
       {"type": "Controller", "flag": true, "TargetScore": 1000, "speed": 2.25,
        "mode": "Survival", "v2": [1, -1], "v3": [0.5, 0, -2], "rot": [0, 0, 0.7071068, 0.7071068],
        "tint": "#FF800040", "numbers": [3, 1, 2], "baseValue": 7,
        "label": "a, b: \"c\" \\",
        "levels": [
          {"Level": "/Levels/L1", "playerPos": "#start", "TargetScore": 500, "hasIns": true,
           "instruction": "ins_1", "stars": [1, 2]},
          {"TargetScore": 900, "TimeToComplete": 90}
        ],
        "target": "#start", "anchor": "/Levels/L1", "health": "#hero", "projectile": "Enemy",
        "clip": "boom"}
     ]},
    {"name": "Levels", "children": [{"name": "L1", "active": false}]},
    {"name": "Start", "id": "start"},
    {"name": "Hero", "id": "hero", "components": [{"type": "Health", "MaxHealth": 250, "enabled": false}]},
    {"template": "Enemy", "name": "Grunt", "transform": {"position": [10, 0, 5]},
     "components": {"Health": {"MaxHealth": 50}},
     "children": {"Gun": {"active": false, "components": {"Marker": {"note": "rusty, old: \"x\\\" y"}}}}},
    {"template": "Enemy", "transform": {"position": [-10, 0, 5]}}
  ]
})";

class SceneLoad : public SceneTest {
protected:
    void SetUp() override {
        // The base goes first: it registers the types and puts the build list in place.
        SceneTest::SetUp();
        files["templates/Enemy.json"] = kEnemyTemplate;
        files["scenes/Fields.json"] = kFieldsScene;
    }
};

TEST_F(SceneLoad, EveryFieldKindLoadsWithItsValue) {
    SceneManager& sm = Start();
    ASSERT_TRUE(sm.LoadSceneNow("Fields")) << (sm.lastErrors().empty() ? "" : sm.lastErrors()[0]);
    GameObject* game = Find("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->tag, "GameController");
    EXPECT_EQ(game->layer, 3);
    EXPECT_EQ(game->transform()->localPosition(), Vector3(1, 2, 3));
    // Angles are compared with a tolerance, since turning them into a rotation and back costs some
    // precision.
    EXPECT_NEAR(game->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    // The file gives the single number 2, which applies to all three axes.
    EXPECT_EQ(game->transform()->localScale(), Vector3(2, 2, 2));

    auto* c = game->GetComponent<Controller>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->flag);
    EXPECT_EQ(c->TargetScore, 1000);
    EXPECT_FLOAT_EQ(c->speed, 2.25f);
    EXPECT_EQ(c->label, "a, b: \"c\" \\");
    EXPECT_EQ(c->mode, Mode::Survival);
    EXPECT_EQ(c->v2, Vector2(1, -1));
    EXPECT_EQ(c->v3, Vector3(0.5f, 0, -2));
    // The file gives this rotation as a quaternion, [0, 0, 0.7071068, 0.7071068]. Both parts are
    // the sine and cosine of 45 degrees, half the angle, so it is a turn of 90 degrees about z.
    EXPECT_NEAR(math::EulerAngles(c->rot).z, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c->tint.r, 1.0f);
    // "#FF800040" holds red, green, blue and alpha in that order: 0x80 is 128 and the last pair,
    // 0x40, is 64, each divided by 255.
    EXPECT_FLOAT_EQ(c->tint.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c->tint.b, 0.0f);
    EXPECT_FLOAT_EQ(c->tint.a, 64 / 255.0f);
    EXPECT_EQ(c->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(c->baseValue, 7);  // a field of the base type
    // Must stop the test on a wrong size, because both records are indexed below.
    ASSERT_EQ(c->levels.size(), 2u);
    GameObject* l1 =
        Find("Levels") ? Find("Levels")->transform()->Find("L1")->gameObject() : nullptr;
    ASSERT_NE(l1, nullptr);
    EXPECT_FALSE(l1->activeSelf());
    EXPECT_EQ(c->levels[0].Level.get(), l1);
    // "#start" names an object, yet the field holds a Transform: the type of the field decides
    // which part of the object the reference gives.
    EXPECT_EQ(c->levels[0].playerPos.get(), Find("Start")->transform());
    EXPECT_EQ(c->levels[0].TargetScore, 500);
    EXPECT_TRUE(c->levels[0].hasIns);
    EXPECT_EQ(c->levels[0].instruction, "ins_1");
    EXPECT_EQ(c->levels[0].stars, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(c->levels[0].TimeToComplete, 120.0f);  // default kept
    // The second record leaves Level out, so the reference stays empty.
    EXPECT_FALSE(c->levels[1].Level);
    EXPECT_FLOAT_EQ(c->levels[1].TimeToComplete, 90.0f);
    EXPECT_EQ(c->target.get(), Find("Start"));
    EXPECT_EQ(c->anchor.get(), l1->transform());
    EXPECT_EQ(c->health.get(), Find("Hero")->GetComponent<Health>());
    // Disabled in the file, which must not keep the reference to it from being resolved.
    EXPECT_FALSE(c->health->enabled());
    ASSERT_NE(c->projectile.get(), nullptr);
    EXPECT_TRUE(c->projectile.get()->isTemplate());
    // The field points to the stored template itself, the same object that LoadTemplate returns,
    // and not to a copy made for this field.
    EXPECT_EQ(c->projectile.get(), Resources::LoadTemplate("Enemy"));
    ASSERT_TRUE(c->clip);
    // One name is read from the loaded asset, the next from the reference that holds it; both must
    // agree.
    EXPECT_EQ(c->clip->name, "boom");
    EXPECT_EQ(c->clip.name(), "boom");
}

TEST_F(SceneLoad, TemplateInstancesTakeOverridesAndKeepTheRestOfTheTemplate) {
    SceneManager& sm = Start();
    ASSERT_TRUE(sm.LoadSceneNow("Fields"));
    GameObject* grunt = Find("Grunt");
    // The stored template is called Enemy too, so the check on plain below also shows that the
    // search by name returned something other than the template. Grunt has a name of its own and
    // cannot be found here.
    GameObject* plain = Find("Enemy");
    ASSERT_NE(grunt, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(grunt->isTemplate());
    EXPECT_EQ(grunt->tag, "Enemy");
    // Tag and layer are not mentioned in the override, so they come from the template.
    EXPECT_EQ(grunt->layer, 8);
    EXPECT_EQ(grunt->transform()->position(), Vector3(10, 0, 5));
    EXPECT_EQ(grunt->GetComponent<Health>()->MaxHealth, 50);
    EXPECT_EQ(plain->GetComponent<Health>()->MaxHealth, 100);
    EXPECT_EQ(plain->transform()->position(), Vector3(-10, 0, 5));

    GameObject* gruntGun = grunt->transform()->Find("Gun")->gameObject();
    GameObject* plainGun = plain->transform()->Find("Gun")->gameObject();
    EXPECT_FALSE(gruntGun->activeSelf());
    EXPECT_TRUE(plainGun->activeInHierarchy());
    // The override's text holds a comma, a colon, quotes and a backslash, so that any careless
    // splitting or unescaping would show.
    EXPECT_EQ(gruntGun->GetComponent<Marker>()->note, "rusty, old: \"x\\\" y");
    EXPECT_EQ(plainGun->GetComponent<Marker>()->note, "gun");
    // References inside the template point inside each copy.
    EXPECT_EQ(grunt->GetComponent<Health>()->buddy.get(), gruntGun->GetComponent<Health>());
    // The opposite direction, from child to parent, and in the other copy.
    EXPECT_EQ(plainGun->GetComponent<Health>()->buddy.get(), plain->GetComponent<Health>());
    // The stored template itself is untouched.
    GameObject* tpl = Resources::LoadTemplate("Enemy");
    EXPECT_EQ(tpl->GetComponent<Health>()->MaxHealth, 100);
    EXPECT_TRUE(tpl->transform()->Find("Gun")->gameObject()->activeSelf());
    // Awake ran for the active copies only, never for the template.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Grunt.Awake"), 1);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Gun.Awake"), 1);  // grunt's gun is off
    // The template has this name as well, so a second entry here would mean that it had been
    // awakened. Grunt logs under its own name.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Enemy.Awake"), 1);
}

// A stored template is built once and then copied. References to objects inside it must move with
// the copy, those to objects outside must stay, and the targets in event lists follow the same
// rule as plain fields.
TEST_F(SceneLoad, InstantiatingAStoredTemplateRemapsInnerReferencesAndKeepsOuterOnes) {
    files["templates/Turret.json"] = R"({
      "name": "Turret",
      "components": [{"type": "Controller", "target": "/Turret/Barrel", "health": "/Turret/Barrel",
                      "anchor": "@Keeper", "onStart": [
                        {"target": "/Turret/Barrel", "component": "Health", "method": "Heal", "argument": 3}]}],
      "children": [{"name": "Barrel", "components": [{"type": "Health", "MaxHealth": 9}]}]
    })";
    Start();
    GameObject* keeper = GameObject::Create("Keeper");
    // Must happen before the template is loaded: "@Keeper" is looked up among the persistent
    // objects, and a missing one is an error.
    DontDestroyOnLoad(keeper);
    GameObject* tpl = Resources::LoadTemplate("Turret");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(Resources::LoadTemplate("Turret"), tpl);  // cached
    GameObject* a = Instantiate(tpl);
    // Two copies, so that a reference leading into the template or into the other copy is caught
    // for both.
    GameObject* b = Instantiate(tpl);
    ASSERT_TRUE(a && b);
    for (GameObject* copy : {a, b}) {
        auto* c = copy->GetComponent<Controller>();
        GameObject* barrel = copy->transform()->Find("Barrel")->gameObject();
        EXPECT_EQ(c->target.get(), barrel);
        EXPECT_EQ(c->health.get(), barrel->GetComponent<Health>());
        EXPECT_EQ(barrel->GetComponent<Health>()->MaxHealth, 9);
        // Also shows that an object reference, "@Keeper", fills a Transform field.
        EXPECT_EQ(c->anchor.get(), keeper->transform());  // outside the copy: unchanged
        ASSERT_EQ(c->onStart.bindings.size(), 1u);
        EXPECT_EQ(c->onStart.bindings[0].target.get(), barrel);
    }
    // Drops what was logged while the copies were made, so that the comparison below sees the
    // event alone.
    Calls().clear();
    a->GetComponent<Controller>()->onStart.Invoke();
    // Both barrels have the same name, so this line proves the method and its argument; which
    // barrel was meant is settled by the target check in the loop above.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Barrel.Heal(3)"}));
    EXPECT_EQ(a->transform()->Find("Barrel")->gameObject()->GetComponent<Health>(),
              a->GetComponent<Controller>()->health.get());
}

// The bindings cover a method without argument and arguments of each kind used here: int, string,
// float, bool and object. A and B alternate as targets, so the order of calls can be read from the
// log.
TEST_F(SceneLoad, EventListsCallBindingsInOrderAndSkipDestroyedTargets) {
    files["scenes/Events.json"] = R"({"objects": [
      {"name": "Panel", "components": [{"type": "Controller",
        "onStart": [
          {"target": "#a", "component": "Controller", "method": "StartLevel"},
          {"target": "#b", "component": "Controller", "method": "AddScore", "argument": 5},
          {"target": "#a", "component": "Controller", "method": "SetLabel", "argument": "hi"},
          {"target": "#a", "component": "Controller", "method": "Scale", "argument": 2},
          {"target": "#b", "component": "Controller", "method": "Toggle", "argument": true},
          {"target": "#a", "component": "Controller", "method": "Aim", "argument": "#b"},
          {"target": "#a", "component": "Controller", "method": "Ping"}
        ],
        "onScore": [
          {"target": "#a", "component": "Controller", "method": "AddScore", "dynamic": true},
          {"target": "#b", "component": "Controller", "method": "AddScore", "argument": 1}
        ]}]},
      {"name": "A", "id": "a", "components": [{"type": "Controller"}]},
      {"name": "B", "id": "b", "components": [{"type": "Controller"}]}
    ]})";
    SceneManager& sm = Start();
    ASSERT_TRUE(sm.LoadSceneNow("Events"));
    auto* panel = Find("Panel")->GetComponent<Controller>();
    // Leaves out what the load itself logged.
    Calls().clear();
    panel->onStart.Invoke();
    // The dynamic binding passes on the event's value, so A gets 40; the other one ignores it and
    // gives B the fixed 1 from the file.
    panel->onScore.Invoke(40);
    // Scale was given the whole number 2 and logs 2.000000: an int in the file is accepted where
    // the method takes a float.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.StartLevel", "B.AddScore(5)", "A.SetLabel(hi)",
                                                 "A.Scale(2.000000)", "B.Toggle(true)", "A.Aim(B)",
                                                 "A.Ping", "A.AddScore(40)", "B.AddScore(1)"}));
    Destroy(Find("B"));
    // A frame is run so that the destruction is complete before the event is invoked again.
    world->Step(0.02f);
    Calls().clear();
    panel->onStart.Invoke();
    // Five of seven calls remain. The two bindings with B as target are skipped, but Aim has A as
    // target and B merely as argument, so it still runs and receives null.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.StartLevel", "A.SetLabel(hi)",
                                                 "A.Scale(2.000000)", "A.Aim(null)", "A.Ping"}));
}

// Saves a loaded scene, loads the result in a new world and saves again. The two saves are
// compared with each other and not with the hand-written file, because saving writes template
// instances out as ordinary objects and leaves defaults out.
TEST_F(SceneLoad, SavingAndLoadingAgainGivesTheSameObjectsAndFields) {
    SceneManager& sm = Start();
    ASSERT_TRUE(sm.LoadSceneNow("Fields"));
    // Kept as text, so it outlives the first world, which the second Start destroys together with
    // its objects.
    const std::string first = SaveScene(sm.lastLoadedRoots());

    files["scenes/Saved.json"] = first;
    // Builds a new world over the extended file map; the save must be in the map before this. From
    // here on sm must not be used.
    SceneManager& sm2 = Start();
    ASSERT_TRUE(sm2.LoadSceneNow("Saved"))
        << (sm2.lastErrors().empty() ? "" : sm2.lastErrors()[0]) << "\n"
        << first;
    const std::string second = SaveScene(sm2.lastLoadedRoots());
    // Set TF_PRINT_SAVE to see the saved text when the comparison fails.
    if (std::getenv("TF_PRINT_SAVE")) std::printf("%s", second.c_str());
    EXPECT_EQ(first, second);

    // Spot checks on the reloaded objects, including references and the expanded instance.
    auto* c = Find("Game")->GetComponent<Controller>();
    // Equal texts are not enough: a field lost in the first save would be missing from the second
    // as well, and the two would still match. So values are compared with those in the original
    // scene.
    EXPECT_EQ(c->TargetScore, 1000);
    EXPECT_EQ(c->mode, Mode::Survival);
    EXPECT_EQ(c->label, "a, b: \"c\" \\");
    EXPECT_EQ(c->levels.size(), 2u);
    EXPECT_EQ(c->levels[0].playerPos.get(), Find("Start")->transform());
    EXPECT_EQ(c->health.get(), Find("Hero")->GetComponent<Health>());
    EXPECT_FALSE(c->health->enabled());
    // A template reference is saved by name, so it leads to the stored template again after the
    // reload.
    EXPECT_EQ(c->projectile.name, "Enemy");
    EXPECT_EQ(c->clip.name(), "boom");
    EXPECT_NEAR(Find("Game")->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    GameObject* grunt = Find("Grunt");
    ASSERT_NE(grunt, nullptr);
    EXPECT_EQ(grunt->GetComponent<Health>()->MaxHealth, 50);
    EXPECT_EQ(grunt->transform()->Find("Gun")->gameObject()->GetComponent<Marker>()->note,
              "rusty, old: \"x\\\" y");
    // Grunt is no longer an instance in the saved file, so this reference had to be written as one
    // between two ordinary objects and still has to find Grunt's gun, not that of the other enemy.
    EXPECT_EQ(grunt->GetComponent<Health>()->buddy.get(),
              grunt->transform()->Find("Gun")->gameObject()->GetComponent<Health>());
    // Defaults are left out of the file.
    EXPECT_EQ(first.find("\"label\": \"none\""), std::string::npos);
}

TEST_F(SceneLoad, DumpShowsFieldsByName) {
    SceneManager& sm = Start();
    ASSERT_TRUE(sm.LoadSceneNow("Fields"));
    const std::string dump = DumpObject(*Find("Hero"));
    // Looks for single fields and not for the whole text, so new fields or another order do not
    // break the test. A failure prints the dump.
    EXPECT_NE(dump.find("\"type\": \"Health\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"MaxHealth\": 250"), std::string::npos) << dump;
    // The enabled flag belongs to the component and is not one of its own fields, yet it must show
    // up when it is off.
    EXPECT_NE(dump.find("\"enabled\": false"), std::string::npos) << dump;
}

}  // namespace
}  // namespace tf::test
