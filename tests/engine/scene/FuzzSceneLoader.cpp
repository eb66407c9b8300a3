// libFuzzer entry for the scene loader: any bytes as a scene file (and as a template file) must
// give either a clean error or a scene that loads, runs a frame, saves and loads again. The
// world is the game's own (AssembleGameWorld, headless), with every engine and game type
// registered, beside the shipped scenes and templates, which the input may name. The scene
// tests' types are registered too: they cover every kind of reflected field, and the
// hand-written corpus uses them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/ContentSource.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneSerializer.h"
#include "tests/engine/scene/TestTypes.h"

namespace {

namespace fs = std::filesystem;

// The shipped build list, scenes and templates, and the test types' two templates.
std::map<std::string, std::string> ReadBaseFiles() {
    std::map<std::string, std::string> files;
    const auto shipped = tf::DirectoryContent(TRIFORM_CONTENT_DIR);
    auto add = [&](const std::string& rel) {
        std::string text, error;
        if (!shipped->Read(rel, text, error)) {
            std::fprintf(stderr, "fuzz_scene: %s\n", error.c_str());
            std::abort();
        }
        files[rel] = std::move(text);
    };
    add("build.json");
    for (const char* folder : {"scenes", "templates"})
        for (const auto& name : shipped->List(folder, ".json"))
            add(std::string(folder) + "/" + name + ".json");
    files["templates/Enemy.json"] =
        R"({"name": "Enemy", "components": [{"type": "Health", "buddy": "/Enemy/Gun"}],
            "children": [{"name": "Gun", "components": [{"type": "Health"}, {"type": "Marker"}]}]})";
    files["templates/Crate.json"] = R"({"name": "Crate", "components": [{"type": "Marker"}]})";
    return files;
}

const std::map<std::string, std::string>& BaseFiles() {
    static const std::map<std::string, std::string> files = ReadBaseFiles();
    return files;
}

// A game world over `files`; true when `scene` loaded. Each world starts from an empty
// preference store, so that one input never changes how the next one runs.
bool LoadAndStep(const std::map<std::string, std::string>& files, const std::string& scene,
                 std::string* saved) {
    tf::PlayerPrefs::Use(nullptr);
    tf::World world;
    tf::app::Options options;
    options.contentDir = TRIFORM_CONTENT_DIR;
    tf::app::GameWorld game =
        tf::app::AssembleGameWorld(world, options, {}, tf::MemoryContent(files, "content"));
    if (!game.scenes.LoadSceneNow(scene)) return false;
    if (saved) *saved = tf::SaveScene(game.scenes.lastLoadedRoots());
    world.Step(0.02f);
    return true;
}

void LoadOnce(const std::string& text, bool asTemplate) {
    auto files = BaseFiles();
    files[asTemplate ? "templates/Fuzz.json" : "scenes/Fuzz.json"] = text;
    if (asTemplate) files["scenes/Fuzz.json"] = R"({"objects": [{"template": "Fuzz"}]})";
    std::string saved;
    if (!LoadAndStep(files, "Fuzz", &saved)) return;
    files["scenes/Saved.json"] = saved;
    // What was saved must load again.
    if (!LoadAndStep(files, "Saved", nullptr)) {
        std::fprintf(stderr, "fuzz_scene: a saved scene does not load again:\n%s\n", saved.c_str());
        std::abort();
    }
}

// Player records and the preference file go to a folder of this run, never the user's.
void UseScratchDataFolder() {
    static const fs::path dir =
        fs::temp_directory_path() / ("triform-fuzz-scene-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    tf::DataFolder::SetPath(dir.string());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(dir, ec);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        // FUZZ_SCENE_LOG=1 shows the log, to see why an input is refused or what it did.
        tf::Log::SetConsoleEnabled(std::getenv("FUZZ_SCENE_LOG") != nullptr);
        UseScratchDataFolder();
        tf::app::RegisterAllTypes();
        tf::test::RegisterTestTypes();
        BaseFiles();
        return true;
    }();
    (void)init;
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadOnce(text, false);
    LoadOnce(text, true);
    tf::test::Calls().clear();
    return 0;
}
