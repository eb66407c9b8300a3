// Scene loading cost: a generated scene of 10,000 objects with 3 components each, loaded from
// text (parse, validate, create, Awake); and the same count of one-line template instances.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TypeInfo.h"

namespace {

using namespace tf;

// Covers number and object reference fields. `current` is not reflected: Awake derives it from
// MaxHealth, so the scene's value must be in place by then.
class BenchHealth : public Behaviour {
    TF_COMPONENT(BenchHealth)
public:
    int MaxHealth = 100;
    float regen = 0;
    Ref<GameObject> owner;
    void Awake() override { current = MaxHealth; }
    int current = 0;
    static void Reflect(TypeInfo& t) {
        t.Field("MaxHealth", &BenchHealth::MaxHealth);
        t.Field("regen", &BenchHealth::regen);
        t.Field("owner", &BenchHealth::owner);
    }
};

// Covers vector and list fields. It has no Update, as only loading is measured.
class BenchMover : public Behaviour {
    TF_COMPONENT(BenchMover)
public:
    Vector3 velocity{0, 0, 0};
    float speed = 1;
    std::vector<Vector3> waypoints;
    static void Reflect(TypeInfo& t) {
        t.Field("velocity", &BenchMover::velocity);
        t.Field("speed", &BenchMover::speed);
        t.Field("waypoints", &BenchMover::waypoints);
    }
};

// Covers text and colour fields, on a plain Component instead of a Behaviour.
class BenchTag : public Component {
    TF_COMPONENT(BenchTag)
public:
    std::string label;
    Color tint;
    static void Reflect(TypeInfo& t) {
        t.Field("label", &BenchTag::label);
        t.Field("tint", &BenchTag::tint);
    }
};

constexpr int kObjects = 10000;

// The component array of object i. For i = 250, MaxHealth is 50 + 50 = 100 and owner is "#o250",
// which refers to the id PlainScene gives that same object, so each load has 10,000 references to
// resolve.
std::string Components(int i) {
    return R"([{"type": "BenchHealth", "MaxHealth": )" + std::to_string(50 + i % 100) +
           R"(, "regen": 0.5, "owner": "#o)" + std::to_string(i) +
           R"("}, {"type": "BenchMover", "velocity": [1, 0, 2], "speed": 3.5, "waypoints": [[0, 0, 0], [4, 0, 4]]}, )"
           R"({"type": "BenchTag", "label": "unit )" +
           std::to_string(i) + R"(", "tint": "#FF8800"}])";
}

std::string PlainScene() {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < kObjects; ++i) {
        // The separator goes before every object but the first, since JSON allows no trailing
        // comma.
        if (i) s += ",\n";
        // Objects stand in rows of 100: number 1234 gets the position [34, 0, 12].
        s += R"({"name": "Unit)" + std::to_string(i) + R"(", "id": "o)" + std::to_string(i) +
             R"(", "transform": {"position": [)" + std::to_string(i % 100) + ", 0, " +
             std::to_string(i / 100) + R"(]}, "components": )" + Components(i) + "}";
    }
    return s + "]}";
}

// Here "components" is an object keyed by type, not an array: each instance overrides one field
// and takes the rest from the template. Instance 1234 sets MaxHealth to 50 + 34 = 84.
std::string InstanceScene() {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < kObjects; ++i) {
        if (i) s += ",\n";
        s += R"({"template": "Unit", "transform": {"position": [)" + std::to_string(i % 100) +
             ", 0, " + std::to_string(i / 100) +
             R"(]}, "components": {"BenchHealth": {"MaxHealth": )" + std::to_string(50 + i % 100) +
             "}}}";
    }
    return s + "]}";
}

void Register() {
    // The library may call a benchmark function several times while it settles the iteration
    // count, so registration hangs on a static that is initialised once. The log level keeps
    // messages below a warning from adding console output to the measured time.
    static bool done = [] {
        TypeRegistry::Register<BenchHealth>();
        TypeRegistry::Register<BenchMover>();
        TypeRegistry::Register<BenchTag>();
        Log::SetConsoleLevel(LogLevel::Warning);
        return true;
    }();
    (void)done;
}

// Times LoadSceneNow alone. Every iteration gets a new World, and building and destroying it
// happen while the clock is paused, so no load finds objects left by the one before.
void RunLoad(benchmark::State& state, const std::map<std::string, std::string>& files) {
    Register();
    auto content = MemoryContent(files, "content");
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        SceneManager& sm = SceneManager::Install(*world, content);
        state.ResumeTiming();
        if (!sm.LoadSceneNow("Big")) {
            // After SkipWithError the loop has to be left by hand; the library does not end it.
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(world->objects().size());
        // Destroyed explicitly while paused; left to the end of the scope, the teardown of 10,000
        // objects would be timed.
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = kObjects;
}

void BM_LoadScene10kObjects3Components(benchmark::State& state) {
    // Static, so the large scene text is generated once however often the library calls this
    // function.
    static const std::map<std::string, std::string> files = {
        {"build.json", R"({"scenes": ["Big"]})"}, {"scenes/Big.json", PlainScene()}};
    RunLoad(state, files);
}
BENCHMARK(BM_LoadScene10kObjects3Components)->Unit(benchmark::kMillisecond);

void BM_LoadScene10kTemplateInstances(benchmark::State& state) {
    // The template's id "o0" matches the "#o0" that Components(0) writes as owner, so the
    // reference has a target inside the template.
    static const std::map<std::string, std::string> files = {
        {"build.json", R"({"scenes": ["Big"]})"},
        {"scenes/Big.json", InstanceScene()},
        {"templates/Unit.json",
         R"({"name": "Unit", "id": "o0", "components": )" + Components(0) + "}"}};
    RunLoad(state, files);
}
BENCHMARK(BM_LoadScene10kTemplateInstances)->Unit(benchmark::kMillisecond);

// The part that runs on the loader's worker thread: parse and validate, no objects made.
void BM_ParseAndValidate10kObjects(benchmark::State& state) {
    Register();
    static const std::string text = PlainScene();
    // The store lists no scenes because the text is handed to ParseSceneText directly, which keeps
    // reading content out of the measurement.
    ContentStore store(MemoryContent({{"build.json", R"({"scenes": []})"}}, "content"));
    for (auto _ : state) benchmark::DoNotOptimize(store.ParseSceneText("Big", text));
    // The length of the text parsed in one iteration, not a total or a rate.
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ParseAndValidate10kObjects)->Unit(benchmark::kMillisecond);

}  // namespace
