// Bad scene data: each case fails the load with one precise message naming the file and the JSON
// path, and leaves the current scene as it was.
#include <gtest/gtest.h>

#include "tests/engine/scene/SceneFixture.h"

namespace tf::test {
namespace {

// One scene that must be refused, with its message. A row is used three times: its scene becomes a
// file, its error is compared with what the manager reports, and its name becomes part of the
// test's name.
struct BadCase {
    // Goes into a gtest name, so it must be unique in the table and made of letters, digits and
    // underscores.
    const char* name;
    const char* scene;  // text of content/scenes/Bad.json
    // The whole text and not a part of it: a change of wording, path or quoting in the loader
    // breaks the row.
    const char* error;  // the first error reported
};

// A valid object to wrap single component entries in.
#define ONE(components) R"({"objects": [{"name": "A", "id": "a", "components": [)" components "]}]}"

// Paths count from 0 and follow the JSON: an entry wrapped by ONE sits at /objects/0/components/0,
// and in DuplicateId it is the second object, /objects/1/id, that gets the blame. A slash inside a
// key is written ~1 in the path, as JSON Pointer does, so "A/B" shows up as A~1B there but stays
// A/B in the prose. ONE gives its object the id "a", so "#a" is a valid reference to the object
// itself; those rows fail on the component, method or argument instead.
const BadCase kCases[] = {
    {"MalformedJson", R"({"objects": [)",
     "content/scenes/Bad.json: malformed JSON: parse error at line 1, column 14: syntax error "
     "while "
     "parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"NumberOverflow", R"({"objects": [], "x": 1e999})",
     "content/scenes/Bad.json: malformed JSON: number overflow parsing '1e999'"},
    {"NotAScene", R"([1, 2])",
     "content/scenes/Bad.json: /: expected an object {\"objects\": [...]}, got a list of 2"},
    {"UnknownComponentType", ONE(R"({"type": "Jetpack"})"),
     "content/scenes/Bad.json: /objects/0/components/0/type: unknown component type 'Jetpack'"},
    {"UnknownField", ONE(R"({"type": "Controller", "Bogus": 1})"),
     "content/scenes/Bad.json: /objects/0/components/0/Bogus: unknown field 'Bogus' of Controller"},
    {"WrongKindInt", ONE(R"({"type": "Controller", "TargetScore": "abc"})"),
     "content/scenes/Bad.json: /objects/0/components/0/TargetScore: expected int, got \"abc\""},
    {"FractionForInt", ONE(R"({"type": "Controller", "TargetScore": 1.5})"),
     "content/scenes/Bad.json: /objects/0/components/0/TargetScore: expected int, got 1.5"},
    {"WrongKindBool", ONE(R"({"type": "Controller", "flag": 1})"),
     "content/scenes/Bad.json: /objects/0/components/0/flag: expected bool, got 1"},
    {"WrongVector", ONE(R"({"type": "Controller", "v3": [1, 2]})"),
     "content/scenes/Bad.json: /objects/0/components/0/v3: expected [x, y, z], got a list of 2"},
    {"WrongColour", ONE(R"({"type": "Controller", "tint": "#12345"})"),
     "content/scenes/Bad.json: /objects/0/components/0/tint: expected colour \"#RRGGBB\", "
     "\"#RRGGBBAA\" or [r, g, b, a], got \"#12345\""},
    {"UnknownEnumerator", ONE(R"({"type": "Controller", "mode": "Arcade"})"),
     "content/scenes/Bad.json: /objects/0/components/0/mode: unknown enumerator \"Arcade\" of Mode "
     "(one of Career, Transport, Survival)"},
    {"EnumNumberOutOfRange", ONE(R"({"type": "Controller", "mode": 7})"),
     "content/scenes/Bad.json: /objects/0/components/0/mode: no enumerator of Mode has the value "
     "7"},
    {"NestedRecordField", ONE(R"({"type": "Controller", "levels": [{}, {"TargetScore": "x"}]})"),
     "content/scenes/Bad.json: /objects/0/components/0/levels/1/TargetScore: expected int, got "
     "\"x\""},
    {"UnknownRecordField", ONE(R"({"type": "Controller", "levels": [{"Score": 1}]})"),
     "content/scenes/Bad.json: /objects/0/components/0/levels/0/Score: unknown field 'Score' of "
     "record"},
    {"DanglingId", ONE(R"({"type": "Controller", "target": "#nobody"})"),
     "content/scenes/Bad.json: /objects/0/components/0/target: dangling reference \"#nobody\": no "
     "object with id 'nobody' in this file"},
    {"DanglingPath", ONE(R"({"type": "Controller", "anchor": "/A/Missing"})"),
     "content/scenes/Bad.json: /objects/0/components/0/anchor: dangling reference \"/A/Missing\": "
     "no "
     "object at that path"},
    {"BadReferenceText", ONE(R"({"type": "Controller", "target": "A"})"),
     "content/scenes/Bad.json: /objects/0/components/0/target: bad reference \"A\" (use \"#id\", "
     "\"/Root/Child\" or \"@Persistent\")"},
    {"ReferenceLacksComponent", ONE(R"({"type": "Controller", "health": "#a"})"),
     "content/scenes/Bad.json: /objects/0/components/0/health: \"#a\" has no component Health"},
    {"UnknownMethod",
     ONE(R"({"type": "Controller", "onStart": [{"target": "#a", "component": "Controller", "method": "Fly"}]})"),
     "content/scenes/Bad.json: /objects/0/components/0/onStart/0/method: unknown method 'Fly' of "
     "Controller"},
    {"MethodArgumentKind",
     ONE(R"({"type": "Controller", "onStart": [{"target": "#a", "component": "Controller", "method": "AddScore", "argument": "x"}]})"),
     "content/scenes/Bad.json: /objects/0/components/0/onStart/0/argument: expected int, got "
     "\"x\""},
    {"BindingTargetLacksComponent",
     ONE(R"({"type": "Controller", "onStart": [{"target": "#a", "component": "Health", "method": "Heal", "argument": 1}]})"),
     "content/scenes/Bad.json: /objects/0/components/0/onStart/0/target: \"#a\" has no component "
     "Health"},
    {"DynamicArgumentMismatch",
     ONE(R"({"type": "Controller", "onScore": [{"target": "#a", "component": "Controller", "method": "SetLabel", "dynamic": true}]})"),
     "content/scenes/Bad.json: /objects/0/components/0/onScore/0/dynamic: method SetLabel takes "
     "string, the event carries int"},
    {"UnknownTemplate", R"({"objects": [{"template": "Ghost"}]})",
     "content/scenes/Bad.json: /objects/0/template: unknown template 'Ghost'"},
    {"OverrideOfMissingComponent",
     R"({"objects": [{"template": "Crate", "components": {"Health": {}}}]})",
     "content/scenes/Bad.json: /objects/0/components/Health: the template's object 'Crate' has no "
     "component Health"},
    {"OverrideOfMissingChild", R"({"objects": [{"template": "Crate", "children": {"Lid": {}}}]})",
     "content/scenes/Bad.json: /objects/0/children/Lid: the template's object 'Crate' has no child "
     "'Lid'"},
    {"TemplateCycle", R"({"objects": [{"template": "Loop"}]})",
     "content/scenes/Bad.json: /objects/0/template: template 'Loop' is invalid: "
     "content/templates/Loop.json: /children/0/template: template cycle: Loop -> Loop"},
    {"UnknownTemplateField", ONE(R"({"type": "Controller", "projectile": "Ghost"})"),
     "content/scenes/Bad.json: /objects/0/components/0/projectile: unknown template 'Ghost'"},
    {"UnknownAsset", ONE(R"({"type": "Controller", "clip": "missing"})"),
     "content/scenes/Bad.json: /objects/0/components/0/clip: unknown testclip 'missing'"},
    {"AssetFailsToLoad", ONE(R"({"type": "Controller", "clip": "broken"})"),
     "content/scenes/Bad.json: /objects/0/components/0/clip: testclip 'broken' cannot be decoded"},
    {"MissingPersistentObject", ONE(R"({"type": "Controller", "target": "@Nobody"})"),
     "content/scenes/Bad.json: /objects/0/components/0/target: dangling reference \"@Nobody\": no "
     "persistent object there"},
    {"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})",
     "content/scenes/Bad.json: /objects/0/colour: unknown key (an object has name, id, tag, layer, "
     "active, transform, components, children)"},
    {"LayerOutOfRange", R"({"objects": [{"name": "A", "layer": 40}]})",
     "content/scenes/Bad.json: /objects/0/layer: expected int 0..31, got 40"},
    {"DuplicateId", R"({"objects": [{"id": "x"}, {"id": "x"}]})",
     "content/scenes/Bad.json: /objects/1/id: duplicate id 'x'"},
    {"EnabledOnPlainComponent", ONE(R"({"type": "Marker", "enabled": false})"),
     "content/scenes/Bad.json: /objects/0/components/0/enabled: Marker has no enabled flag"},
    {"TransformAsComponent", ONE(R"({"type": "Transform"})"),
     "content/scenes/Bad.json: /objects/0/components/0/type: the transform is given by the "
     "object's "
     "\"transform\" key"},
    {"BadRotation", R"({"objects": [{"transform": {"rotation": [0, 0, 0, 0]}}]})",
     "content/scenes/Bad.json: /objects/0/transform/rotation: expected Euler angles [x, y, z] or "
     "quaternion [x, y, z, w], got a list of 4"},
    {"KeyWithSlashInPath", R"({"objects": [{"template": "Crate", "components": {"A/B": {}}}]})",
     "content/scenes/Bad.json: /objects/0/components/A~1B: the template's object 'Crate' has no "
     "component A/B"},
};

#undef ONE

// SceneTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadInput : public SceneTest, public ::testing::WithParamInterface<BadCase> {};

// Loads a good scene, asks for the bad one on top of it, and checks both halves of the promise:
// the message is right, and the good scene is still there and still active. Several rows depend on
// the two templates set up here, so changing those changes what the rows test.
TEST_P(BadInput, FailsWithItsMessageAndKeepsTheCurrentScene) {
    const BadCase& c = GetParam();
    // Uses no template, so the object count taken after loading it holds plain objects and can be
    // compared with the count of non-templates at the end.
    files["scenes/Good.json"] = R"({"objects": [{"name": "Survivor"}]})";
    files["scenes/Bad.json"] = c.scene;
    // Crate is valid and has a Marker but no Health and no children. The override rows need it
    // that way: they must fail on the part they name and not on the template.
    files["templates/Crate.json"] = R"({"name": "Crate", "components": [{"type": "Marker"}]})";
    // Names itself as its child, the shortest possible cycle. The row TemplateCycle expects the
    // error to carry two locations: the place in the scene that uses Loop, and the place in
    // Loop.json where the cycle closes.
    files["templates/Loop.json"] = R"({"name": "Loop", "children": [{"template": "Loop"}]})";
    // Start hands the files to the manager, so they must all be in the map before this call.
    SceneManager& sm = Start();
    ASSERT_TRUE(sm.LoadSceneNow("Good"));
    const size_t objects = world->objects().size();
    // Held as a Ref and not as a plain pointer, because a Ref can be tested after its object may
    // have been destroyed; a plain pointer would still look valid.
    Ref<GameObject> survivor = Find("Survivor");

    // Created after the good load, so that what it captures belongs to the bad one.
    LogCapture cap;
    // Takes the route a game uses: the request is made through the static call and the frame
    // stepped below carries it out. LoadSceneNow above works at once, without a step.
    SceneManager::LoadScene("Bad");
    world->Step(0.02f);

    // Must stop the test, since front() on an empty list is undefined behaviour.
    ASSERT_FALSE(sm.lastErrors().empty());
    // Pins down the first error; a row may cause more errors after it, and those are not checked.
    EXPECT_EQ(sm.lastErrors().front(), c.error);
    // The same text must reach the log, where someone who never asks the manager for its errors
    // will see it.
    EXPECT_TRUE(cap.Has(c.error));
    EXPECT_TRUE(survivor);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Good");
    // Stored templates may have been built on the way, but no scene object was made.
    size_t nonTemplates = 0;
    // Adds 0 or 1 for each object. A row such as OverrideOfMissingChild may leave Crate in the
    // world as a stored template, so comparing world->objects().size() directly would fail without
    // any scene object having been made.
    for (GameObject* g : world->objects()) nonTemplates += !g->isTemplate();
    EXPECT_EQ(nonTemplates, objects);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tf::test
