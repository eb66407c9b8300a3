// Component types, records, an enum and an asset kind used by the scene tests, covering every
// kind of reflected field. RegisterTestTypes() is idempotent.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"

namespace tf::test {

// Supplies the scene tests with components that write down what is called on them and with fields
// for the reflection code to fill. Each callback or bound method appends a line such as
// "Menu.Awake" to one shared list, so a test can compare the order of calls across objects. The
// Reflect functions tie the names used in data to members, and RegisterTestTypes must have run
// before those names can be looked up. The list lives as long as the program and nothing here
// empties it, which leaves clearing it to the tests.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// The numbers are fixed, and RegisterTestTypes repeats the names as strings. A new value has to be
// added in both places to be known by name.
enum class Mode { Career = 0, Transport = 1, Survival = 2 };

// Holds nothing but the name it was requested under, so a test can tell which asset a reference
// ended up with.
struct TestClip {
    static constexpr const char* kAssetKind = "testclip";
    std::string name;
};

// A plain record and not a component: it has no TF_COMPONENT and lives by value inside
// Controller::levels. Its own Reflect lets the elements of that list be described field by field,
// including references and a nested list.
struct LevelEntry {
    Ref<GameObject> Level;
    Ref<Transform> playerPos;
    int TargetScore = 0;
    bool hasIns = false;
    std::string instruction;
    float TimeToComplete = 120;
    std::vector<int> stars;
    static void Reflect(TypeInfo& t) {
        t.Field("Level", &LevelEntry::Level);
        t.Field("playerPos", &LevelEntry::playerPos);
        t.Field("TargetScore", &LevelEntry::TargetScore);
        t.Field("hasIns", &LevelEntry::hasIns);
        t.Field("instruction", &LevelEntry::instruction);
        t.Field("TimeToComplete", &LevelEntry::TimeToComplete);
        t.Field("stars", &LevelEntry::stars);
    }
};

// Reports its lifecycle as "object name.callback". Awake also notes the active scene in a static,
// which outlives the component and is overwritten by each further Awake, so it shows only the
// latest one.
class Health : public Behaviour {
    TF_COMPONENT(Health)
public:
    int MaxHealth = 100;
    Ref<Health> buddy;
    static inline std::string activeSceneAtAwake;  // what GetActiveScene said in the last Awake
    void Awake() override {
        Calls().push_back(gameObject()->name + ".Awake");
        activeSceneAtAwake = SceneManager::GetActiveScene().name;
    }
    void OnEnable() override { Calls().push_back(gameObject()->name + ".OnEnable"); }
    void Start() override { Calls().push_back(gameObject()->name + ".Start"); }
    void OnDisable() override { Calls().push_back(gameObject()->name + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(gameObject()->name + ".OnDestroy"); }
    // Records the call and leaves MaxHealth alone. Heal(5) on an object named Menu adds
    // "Menu.Heal(5)".
    void Heal(int amount) {
        Calls().push_back(gameObject()->name + ".Heal(" + std::to_string(amount) + ")");
    }
    static void Reflect(TypeInfo& t) {
        // The string is the key that scene and template JSON uses, so renaming it breaks the test
        // data even though the code still compiles.
        t.Field("MaxHealth", &Health::MaxHealth);
        t.Field("buddy", &Health::buddy);
        t.Method("Heal", &Health::Heal);
    }
};

// Exists to be derived from: Controller takes over its field and method, which gives the tests
// inherited members to look up.
class BaseController : public Behaviour {
    TF_COMPONENT(BaseController)
public:
    int baseValue = 1;
    void Ping() { Calls().push_back(gameObject()->name + ".Ping"); }
    static void Reflect(TypeInfo& t) {
        t.Field("baseValue", &BaseController::baseValue);
        t.Method("Ping", &BaseController::Ping);
    }
};

// Carries a field for each kind the reflection code handles, from plain numbers to references,
// assets and event lists, plus methods with different argument types. Some defaults are not zero,
// such as speed 1.5 and label "none", so an untouched field can be told from one set to zero or
// empty.
class Controller : public BaseController {
    TF_COMPONENT(Controller)
public:
    bool flag = false;
    int TargetScore = 0;
    float speed = 1.5f;
    std::string label = "none";
    Mode mode = Mode::Career;
    Vector2 v2{0, 0};
    Vector3 v3{0, 0, 0};
    Quaternion rot{1, 0, 0, 0};
    Color tint;
    std::vector<int> numbers;
    std::vector<LevelEntry> levels;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Health> health;
    TemplateRef projectile;
    AssetRef<TestClip> clip;
    EventList onStart;
    EventListT<int> onScore;

    void StartLevel() { Calls().push_back(gameObject()->name + ".StartLevel"); }
    void AddScore(int s) {
        Calls().push_back(gameObject()->name + ".AddScore(" + std::to_string(s) + ")");
    }
    void SetLabel(const std::string& s) {
        Calls().push_back(gameObject()->name + ".SetLabel(" + s + ")");
    }
    void Scale(float f) {
        // std::to_string writes six decimals for a float, so Scale(1.5f) is recorded as
        // "Scale(1.500000)", and expected strings must be spelled that way.
        Calls().push_back(gameObject()->name + ".Scale(" + std::to_string(f) + ")");
    }
    void Toggle(bool b) {
        // The parentheses are needed, as + binds tighter than ?: and the text in front would
        // otherwise become part of the condition.
        Calls().push_back(gameObject()->name + ".Toggle(" + (b ? "true" : "false") + ")");
    }
    void Aim(GameObject* g) {
        // A null argument is recorded as "null" and not dereferenced, so a call with an unresolved
        // target can be tested too.
        Calls().push_back(gameObject()->name + ".Aim(" + (g ? g->name : "null") + ")");
    }

    static void Reflect(TypeInfo& t) {
        // Brings in the fields and methods of BaseController, which is why RegisterTestTypes does
        // not name that type itself.
        t.Base<BaseController>();
        t.Field("flag", &Controller::flag);
        t.Field("TargetScore", &Controller::TargetScore);
        t.Field("speed", &Controller::speed);
        t.Field("label", &Controller::label);
        t.Field("mode", &Controller::mode);
        t.Field("v2", &Controller::v2);
        t.Field("v3", &Controller::v3);
        t.Field("rot", &Controller::rot);
        t.Field("tint", &Controller::tint);
        t.Field("numbers", &Controller::numbers);
        t.Field("levels", &Controller::levels);
        t.Field("target", &Controller::target);
        t.Field("anchor", &Controller::anchor);
        t.Field("health", &Controller::health);
        t.Field("projectile", &Controller::projectile);
        t.Field("clip", &Controller::clip);
        t.Field("onStart", &Controller::onStart);
        t.Field("onScore", &Controller::onScore);
        t.Method("StartLevel", &Controller::StartLevel);
        t.Method("AddScore", &Controller::AddScore);
        t.Method("SetLabel", &Controller::SetLabel);
        t.Method("Scale", &Controller::Scale);
        t.Method("Toggle", &Controller::Toggle);
        t.Method("Aim", &Controller::Aim);
    }
};

// A plain data component (not a behaviour).
class Marker : public Component {
    TF_COMPONENT(Marker)
public:
    std::string note;
    static void Reflect(TypeInfo& t) { t.Field("note", &Marker::note); }
};

inline void RegisterTestTypes() {
    // The initialiser of a local static runs once, on the first call. Later calls skip it, which
    // matters because the registry reports a type registered a second time.
    static bool done = [] {
        EnumRegistry::Register<Mode>("Mode", {{"Career", Mode::Career},
                                              {"Transport", Mode::Transport},
                                              {"Survival", Mode::Survival}});
        TypeRegistry::Register<Health>();
        TypeRegistry::Register<Controller>();
        TypeRegistry::Register<Marker>();
        // Takes a loader and a check for existence. Every name exists except "missing", while
        // "broken" passes the check and then fails in the loader with an error text, so the two
        // kinds of failure can be tested apart. Other names give a clip carrying that name.
        AssetRegistry::RegisterKind<TestClip>(
            [](const std::string& name, std::string& error) -> std::shared_ptr<TestClip> {
                if (name == "broken") {
                    error = "testclip 'broken' cannot be decoded";
                    return nullptr;
                }
                auto c = std::make_shared<TestClip>();
                c->name = name;
                return c;
            },
            [](const std::string& name) { return name != "missing"; });
        return true;
    }();
    (void)done;
}

}  // namespace tf::test
