// libFuzzer entry for the scene loader: any bytes as a scene file (and as a template file) must
// give either a clean error or a scene that loads, runs a frame, saves and loads again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneSerializer.h"
#include "tests/engine/scene/TestTypes.h"

namespace {

const std::map<std::string, std::string>& BaseFiles() {
    static const std::map<std::string, std::string> files = {
        {"build.json", R"({"scenes": ["MainMenu", "Fuzz"]})"},
        {"templates/Enemy.json",
         R"({"name": "Enemy", "components": [{"type": "Health", "buddy": "/Enemy/Gun"}],
             "children": [{"name": "Gun", "components": [{"type": "Health"}, {"type": "Marker"}]}]})"},
        {"templates/Crate.json", R"({"name": "Crate", "components": [{"type": "Marker"}]})"},
    };
    return files;
}

void LoadOnce(const std::string& text, bool asTemplate) {
    auto files = BaseFiles();
    files[asTemplate ? "templates/Fuzz.json" : "scenes/Fuzz.json"] = text;
    if (asTemplate) files["scenes/Fuzz.json"] = R"({"objects": [{"template": "Fuzz"}]})";
    tf::World world;
    tf::SceneManager& sm = tf::SceneManager::Install(world, tf::MemoryContent(files, "content"));
    if (!sm.LoadSceneNow("Fuzz")) return;
    world.Step(0.02f);
    const std::string saved = tf::SaveScene(sm.lastLoadedRoots());
    files["scenes/Saved.json"] = saved;
    tf::World again;
    tf::SceneManager& sm2 = tf::SceneManager::Install(again, tf::MemoryContent(files, "content"));
    // What was saved must load again.
    if (!sm2.LoadSceneNow("Saved")) std::abort();
    again.Step(0.02f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        tf::test::RegisterTestTypes();
        tf::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)init;
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoadOnce(text, false);
    LoadOnce(text, true);
    tf::test::Calls().clear();
    return 0;
}
