// Engine components in scene data: fields arrive, assets resolve by name and are shared, bad
// names and fields are refused with the file and JSON path, saving keeps everything, and a UI
// click in a loaded scene reaches the methods bound to it.
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/kits/Minimap.h"
#include "engine/loc/LocalizedText.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneSerializer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/kits/KitsFixture.h"

namespace tf::test {
namespace {

// Loads a scene written as JSON text and checks the live components that come out of it. The text
// goes into the fixture's files under a scene path, Load turns it into objects, and the tests look
// components up by object name through On. The same scene serves for reading fields, for sharing
// assets, for a save and reload, and for a click that goes from a screen position through the
// event system to methods on other objects. Faulty scenes are put in the same files and must be
// refused whole, with an error that says where the fault is.
const char* kShowcase = R"({"objects": [
  {"name": "Crate", "transform": {"position": [0, 1, 0]}, "components": [
    {"type": "MeshFilter", "mesh": "box"},
    {"type": "MeshRenderer", "materials": ["TestSteel"], "castShadows": false},
    {"type": "BoxCollider", "size": [2, 3, 4], "center": [0, 0.5, 0], "isTrigger": true},
    {"type": "Rigidbody", "mass": 7.5, "useGravity": false, "isKinematic": true},
    {"type": "AudioSource", "clip": "beep", "volume": 0.25, "loop": true}]},
  {"name": "Barrel", "components": [
    {"type": "MeshFilter", "mesh": "cylinder"},
    {"type": "MeshRenderer", "materials": ["TestSteel"]}]},
  {"name": "Walker", "components": [
    {"type": "CharacterController", "radius": 0.4, "height": 1.6, "stepOffset": 0.5},
    {"type": "NavMeshAgent", "speed": 6, "stoppingDistance": 1.5},
    {"type": "Animator", "controller": "rigs/walker", "speed": 1.5, "enabled": false}]},
  {"name": "Sparks", "components": [
    {"type": "ParticleSystem", "playOnAwake": false, "emissionRate": 40, "blend": "Alpha",
     "bursts": [{"time": 0.5, "count": 12}]}]},
  {"name": "Sun", "components": [{"type": "Light", "intensity": 1.4, "shadows": "Blob"}]},
  {"name": "Eye", "components": [
    {"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor"},
    {"type": "Minimap", "target": "/Crate", "radius": 80}]},
  {"name": "Canvas", "components": [
     {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3, "scaleMode": "ConstantPixelSize"}],
   "children": [
    {"name": "Title", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 80], "anchoredPosition": [0, 300]},
      {"type": "Text", "text": "x", "fontSize": 40, "alignment": "UpperLeft", "color": "#FF0000"},
      {"type": "LocalizedText", "term": "Menu/Play"}]},
    {"name": "Volume", "id": "volume", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [400, 40]},
      {"type": "Slider", "minValue": -80, "maxValue": 0, "value": -20, "direction": "RightToLeft"}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]},
      {"type": "Image", "sprite": "TestStripes", "imageType": "Filled", "fillMethod": "Vertical",
       "fillAmount": 0.5},
      {"type": "Button", "colors": {"pressed": "#808080"}, "onClick": [
        {"target": "#volume", "component": "Slider", "method": "SetValue", "argument": -5.5},
        {"target": "/Sparks", "component": "ParticleSystem", "method": "Play"}]}]}
  ]}
]})";

// Returns null when no object has that name. Most callers dereference the result at once, so
// renaming an object in kShowcase breaks the run and not just one check.
template <class T>
T* On(const std::string& object) {
    GameObject* g = GameObject::Find(object);
    return g ? g->GetComponent<T>() : nullptr;
}

class EngineScene : public KitsTest {
protected:
    void SetUp() override {
        // The base set-up goes first; the scene has to be in files before a test calls Load.
        KitsTest::SetUp();
        files["scenes/Showcase.json"] = kShowcase;
    }
};

TEST_F(EngineScene, FieldsOfEveryModuleArrive) {
    ASSERT_TRUE(Load("Showcase"));
    struct Case {
        const char* what;
        // Every value is read as a float so that one table fits them all: a bool becomes 0 or 1
        // and an enum its number. The lookup runs when the row is checked, not when the table is
        // built.
        std::function<float()> actual;
        float expected;
    };
    // The expected values repeat kShowcase and must change with it. The JSON key "imageType" fills
    // the member called type, since "type" in the JSON already names the component. "#808080"
    // gives 0x80 / 255 = 128 / 255, about 0.502, per channel. The button sets only pressed within
    // colors, and the last row checks that a colour left out of the record stays at 1.
    const Case cases[] = {
        {"BoxCollider size.z", [] { return On<BoxCollider>("Crate")->size().z; }, 4},
        {"BoxCollider center.y", [] { return On<BoxCollider>("Crate")->center().y; }, 0.5f},
        {"BoxCollider isTrigger", [] { return float(On<BoxCollider>("Crate")->isTrigger()); }, 1},
        {"Rigidbody mass", [] { return On<Rigidbody>("Crate")->mass(); }, 7.5f},
        {"Rigidbody useGravity", [] { return float(On<Rigidbody>("Crate")->useGravity()); }, 0},
        {"Rigidbody isKinematic", [] { return float(On<Rigidbody>("Crate")->isKinematic()); }, 1},
        {"MeshRenderer castShadows", [] { return float(On<MeshRenderer>("Crate")->castShadows); },
         0},
        {"AudioSource volume", [] { return On<AudioSource>("Crate")->volume; }, 0.25f},
        {"AudioSource loop", [] { return float(On<AudioSource>("Crate")->loop); }, 1},
        {"CharacterController radius", [] { return On<CharacterController>("Walker")->radius(); },
         0.4f},
        {"CharacterController height", [] { return On<CharacterController>("Walker")->height(); },
         1.6f},
        {"CharacterController stepOffset",
         [] { return On<CharacterController>("Walker")->stepOffset; }, 0.5f},
        {"NavMeshAgent speed", [] { return On<NavMeshAgent>("Walker")->speed; }, 6},
        {"NavMeshAgent stoppingDistance",
         [] { return On<NavMeshAgent>("Walker")->stoppingDistance; }, 1.5f},
        {"Animator speed", [] { return On<Animator>("Walker")->speed; }, 1.5f},
        {"ParticleSystem emissionRate", [] { return On<ParticleSystem>("Sparks")->emissionRate; },
         40},
        {"ParticleSystem blend", [] { return float(On<ParticleSystem>("Sparks")->blend); },
         float(BlendMode::Alpha)},
        {"ParticleSystem bursts[0].count",
         [] { return float(On<ParticleSystem>("Sparks")->bursts.at(0).count); }, 12},
        {"Light intensity", [] { return On<Light>("Sun")->intensity; }, 1.4f},
        {"Light shadows", [] { return float(On<Light>("Sun")->shadows); },
         float(LightShadows::Blob)},
        {"Camera fieldOfView", [] { return On<Camera>("Eye")->fieldOfView; }, 50},
        {"Camera clearFlags", [] { return float(On<Camera>("Eye")->clearFlags); },
         float(CameraClear::SolidColor)},
        {"Minimap radius", [] { return On<Minimap>("Eye")->radius; }, 80},
        {"Canvas sortingOrder", [] { return float(On<Canvas>("Canvas")->sortingOrder); }, 3},
        {"Canvas scaleMode", [] { return float(On<Canvas>("Canvas")->scaleMode); },
         float(CanvasScaleMode::ConstantPixelSize)},
        {"RectTransform sizeDelta.x", [] { return On<RectTransform>("Title")->sizeDelta.x; }, 400},
        {"Text fontSize", [] { return On<Text>("Title")->fontSize; }, 40},
        {"Text alignment", [] { return float(On<Text>("Title")->alignment); },
         float(TextAnchor::UpperLeft)},
        {"Text color.g (from Graphic)", [] { return On<Text>("Title")->color.g; }, 0},
        {"Slider minValue", [] { return On<Slider>("Volume")->minValue; }, -80},
        {"Slider value", [] { return On<Slider>("Volume")->value(); }, -20},
        {"Slider direction", [] { return float(On<Slider>("Volume")->direction); },
         float(SliderDirection::RightToLeft)},
        {"Image imageType", [] { return float(On<Image>("Play")->type); },
         float(ImageType::Filled)},
        {"Image fillMethod", [] { return float(On<Image>("Play")->fillMethod); },
         float(FillMethod::Vertical)},
        {"Image fillAmount", [] { return On<Image>("Play")->fillAmount; }, 0.5f},
        {"Button colors.pressed.r (record in Selectable)",
         [] { return On<Button>("Play")->colors.pressed.r; }, 128 / 255.0f},
        {"Button colors.normal untouched", [] { return On<Button>("Play")->colors.normal.r; }, 1},
    };
    // EXPECT and not ASSERT, so one wrong field does not hide the others. The tolerance absorbs
    // float rounding of values such as 0.4.
    for (const Case& c : cases) EXPECT_NEAR(c.actual(), c.expected, 1e-4f) << c.what;
    EXPECT_EQ(On<LocalizedText>("Title")->term, "Menu/Play");
    EXPECT_EQ(On<Animator>("Walker")->controller, "rigs/walker");
    // The path "/Crate" must have become the Transform of the object loaded with this scene.
    EXPECT_EQ(On<Minimap>("Eye")->target.get(), GameObject::Find("Crate")->transform());
}

TEST_F(EngineScene, AssetsResolveByNameAndAreShared) {
    ASSERT_TRUE(Load("Showcase"));
    auto* filter = On<MeshFilter>("Crate");
    ASSERT_TRUE(filter->mesh) << "the renderer's OnEnable hands the named mesh over";
    // The triangle count stands for the shape: the name "box" must lead to the same geometry as
    // the built-in primitive.
    EXPECT_EQ(filter->mesh->triangleCount(), Primitives::Box()->triangleCount());
    EXPECT_EQ(filter->mesh->name, "box");
    EXPECT_EQ(On<MeshFilter>("Barrel")->mesh->triangleCount(),
              Primitives::Cylinder()->triangleCount());

    MaterialPtr steel = On<MeshRenderer>("Crate")->sharedMaterial();
    ASSERT_TRUE(steel);
    // Compares pointers, not contents: two equal copies would fail here, and the skin change below
    // needs a single object.
    EXPECT_EQ(steel, On<MeshRenderer>("Barrel")->sharedMaterial()) << "one material per name";
    EXPECT_NEAR(steel->color.r, 0x80 / 255.0f, 1e-4f);
    EXPECT_NEAR(steel->emission.b, 0.3f, 1e-4f);
    EXPECT_EQ(steel->blend, BlendMode::Alpha);
    EXPECT_EQ(steel->tiling, Vector2(2, 3));
    // The material holds two looks: slot 0 has no texture and slot 1 has the stripes.
    // textureIndex() tells which one mainTexture() returns; it is 1 here, so there is a texture to
    // compare with the sprite below.
    ASSERT_EQ(steel->textures.size(), 2u);
    EXPECT_FALSE(steel->textures[0]) << "null is an untextured look";
    EXPECT_EQ(steel->textureIndex(), 1);

    TexturePtr stripes = steel->mainTexture();
    ASSERT_TRUE(stripes);
    EXPECT_EQ(stripes->width(), 16);
    EXPECT_EQ(stripes->filter, TextureFilter::Nearest);
    EXPECT_EQ(On<Image>("Play")->sprite, stripes) << "textures are shared by name too";

    // A skin change through one renderer's shared material reaches the other.
    steel->SetTextureIndex(0);
    // Slot 0 is the null one, so an empty main texture on Barrel shows that the index set through
    // Crate's material reached it.
    EXPECT_FALSE(On<MeshRenderer>("Barrel")->sharedMaterial()->mainTexture());

    auto* source = On<AudioSource>("Crate");
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->frames(), 441);
    EXPECT_EQ(source->clip->sampleRate, 22050);
}

TEST_F(EngineScene, BadNamesAndFieldsNameTheFileAndPath) {
    struct Case {
        // Only the components array; the loop wraps it in a scene with one object named Thing,
        // hence the /objects/0/components in the paths.
        const char* components;
        const char* message;
    };
    // Each message is the start of the expected error. Rows that end in ": " fix the place and
    // leave the wording open. In the second row the index is 1 because TestSteel at 0 resolves. In
    // the fifth the fault is in the material itself, yet the error is placed where the scene uses
    // it.
    const Case cases[] = {
        {R"([{"type": "MeshFilter", "mesh": "dodecahedron"}])",
         "content/scenes/Bad.json: /objects/0/components/0/mesh: unknown mesh 'dodecahedron'"},
        {R"([{"type": "MeshRenderer", "materials": ["TestSteel", "NoSuchLook"]}])",
         "content/scenes/Bad.json: /objects/0/components/0/materials/1: unknown material "
         "'NoSuchLook'"},
        {R"([{"type": "AudioSource", "clip": "../secret"}])",
         "content/scenes/Bad.json: /objects/0/components/0/clip: unknown audioclip '../secret'"},
        {R"([{"type": "Image", "sprite": "nothing"}])",
         "content/scenes/Bad.json: /objects/0/components/0/sprite: unknown texture 'nothing'"},
        {R"([{"type": "MeshRenderer", "materials": ["TestBroken"]}])",
         "content/scenes/Bad.json: /objects/0/components/0/materials/0: "},
        {R"([{"type": "BoxCollider", "sise": [1, 1, 1]}])",
         "content/scenes/Bad.json: /objects/0/components/0/sise: unknown field 'sise' of "
         "BoxCollider"},
        {R"([{"type": "Light", "shadows": "Hard"}])",
         "content/scenes/Bad.json: /objects/0/components/0/shadows: "},
        {R"([{"type": "Rigidbody", "mass": "heavy"}])",
         "content/scenes/Bad.json: /objects/0/components/0/mass: expected float"},
    };
    for (const Case& c : cases) {
        files["scenes/Bad.json"] =
            std::string(R"({"objects": [{"name": "Thing", "components": )") + c.components + "}]}";
        SceneManager& sm = Start();
        EXPECT_FALSE(sm.LoadSceneNow("Bad")) << c.components;
        ASSERT_FALSE(sm.lastErrors().empty()) << c.components;
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // error begins with the message.
        EXPECT_EQ(sm.lastErrors()[0].rfind(c.message, 0), 0u)
            << c.components << "\n got: " << sm.lastErrors()[0];
        // Only a component of Thing is at fault, but the object must be absent too: loading is all
        // or nothing.
        EXPECT_FALSE(GameObject::Find("Thing")) << "a scene with an error is not loaded";
    }
}

TEST_F(EngineScene, BrokenMaterialFileNamesItsKey) {
    files["scenes/Bad.json"] =
        R"({"objects": [{"components": [{"type": "MeshRenderer", "materials": ["TestBroken"]}]}]})";
    SceneManager& sm = Start();
    ASSERT_FALSE(sm.LoadSceneNow("Bad"));
    const std::string& e = sm.lastErrors().at(0);
    // Searched for anywhere in the text, because the error opens with the scene's own path and
    // names the material file further on.
    EXPECT_NE(e.find("materials/TestBroken.json: /shine: unknown key"), std::string::npos) << e;
}

TEST_F(EngineScene, SavingAndReloadingKeepsFieldsAndAssetNames) {
    ASSERT_TRUE(Load("Showcase"));
    // The text is written from the loaded objects, not from kShowcase, so the two searches below
    // show that resolved assets go back to their names.
    const std::string first = SaveScene(world->GetSystem<SceneManager>()->lastLoadedRoots());
    EXPECT_NE(first.find("\"TestSteel\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"beep\""), std::string::npos) << first;

    files["scenes/Saved.json"] = first;
    ASSERT_TRUE(Load("Saved")) << first;
    // lastLoadedRoots() now gives the objects of Saved, so this text has been through load and
    // save twice.
    const std::string second = SaveScene(world->GetSystem<SceneManager>()->lastLoadedRoots());
    // Equal texts show that a reload loses nothing that was written. A field the writer left out
    // would be missing from both and still compare equal, so the checks below look at the reloaded
    // components themselves.
    EXPECT_EQ(first, second);
    EXPECT_EQ(On<BoxCollider>("Crate")->size(), Vector3(2, 3, 4));
    EXPECT_TRUE(On<MeshFilter>("Crate")->mesh);
    EXPECT_TRUE(On<AudioSource>("Crate")->clip);
    EXPECT_EQ(On<Image>("Play")->sprite->width(), 16);
    EXPECT_EQ(On<Button>("Play")->onClick.bindings.size(), 2u);
}

TEST_F(EngineScene, ClickOnLoadedButtonRunsItsBindings) {
    ASSERT_TRUE(Load("Showcase"));
    EventSystem& events = EventSystem::Install(*world);
    world->Step(0.02f);
    // playOnAwake is false in the scene, so the particles must be idle after a frame. Without this
    // check the last one could pass with no click at all.
    ASSERT_FALSE(On<ParticleSystem>("Sparks")->isPlaying());

    // Play is 300 by 100 with no offset, while Title and Volume sit 300 above and below, so
    // neither covers its centre and the raycast must return Play itself.
    const Vector2 centre = On<RectTransform>("Play")->screenRect().center();
    ASSERT_EQ(events.Raycast(centre), GameObject::Find("Play"));
    // Down and up use the same pointer number and the same point, which makes them a click on the
    // button.
    events.PointerDown(0, centre);
    events.PointerUp(0, centre);
    world->Step(0.02f);

    // The first binding carries its argument in the scene: the value goes from -20 to -5.5, inside
    // the slider's range of -80 to 0. The second has no argument and starts the particles.
    EXPECT_FLOAT_EQ(On<Slider>("Volume")->value(), -5.5f);
    EXPECT_TRUE(On<ParticleSystem>("Sparks")->isPlaying());
}

}  // namespace
}  // namespace tf::test
