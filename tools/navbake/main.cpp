// Bakes the navigation mesh of every scene of a content folder ahead of time. Each scene is
// loaded the way the game loads it (headless, every system); each navigation surface in it
// that baked at wake-up has its mesh written to <content>/nav/<key>.navmesh, the file that the
// surface loads instead of baking when the scene's geometry and settings are the same. Files in
// nav/ that no scene asks for any more are removed.
//
//   navbake [--content DIR]        (default: the source tree's content folder)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "engine/scene/ContentSource.h"

namespace fs = std::filesystem;

namespace {

// Loads `scene` in a fresh world and records the surfaces' files in `wanted`, writing those
// that had to bake. False when the scene does not load or a mesh cannot be written.
bool BakeScene(const std::string& content, const std::string& scene, std::set<std::string>& wanted,
               int& written) {
    tf::Random::InitState(1);
    auto world = std::make_unique<tf::World>();
    tf::app::Options o;
    o.headless = true;
    o.contentDir = content;
    o.scene = scene;
    tf::app::AssembleGameWorld(*world, o);
    std::string error;
    if (!tf::app::LoadFirstScene(*world, o, &error)) {
        std::fprintf(stderr, "navbake: %s: %s\n", scene.c_str(), error.c_str());
        return false;
    }
    bool ok = true;
    for (tf::GameObject* go : world->objects()) {
        for (tf::NavMeshSurface* s : go->GetComponents<tf::NavMeshSurface>()) {
            if (!s->mesh()) {
                std::fprintf(stderr, "navbake: %s: '%s' has no mesh\n", scene.c_str(),
                             go->name.c_str());
                ok = false;
                continue;
            }
            wanted.insert(s->bakedFile());
            if (s->loadedBaked()) {
                std::printf("navbake: %s '%s': %s is current\n", scene.c_str(), go->name.c_str(),
                            s->bakedFile().c_str());
                continue;
            }
            const fs::path file = fs::path(content) / s->bakedFile();
            fs::create_directories(file.parent_path());
            if (!s->mesh()->Save(file.string(), &error)) {
                std::fprintf(stderr, "navbake: %s\n", error.c_str());
                ok = false;
                continue;
            }
            ++written;
            std::printf("navbake: %s '%s': wrote %s (%d polygons)\n", scene.c_str(),
                        go->name.c_str(), s->bakedFile().c_str(), s->mesh()->polygonCount());
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = NAVBAKE_DEFAULT_CONTENT;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else {
            std::fprintf(stderr, "usage: navbake [--content DIR]\n");
            return 2;
        }
    }
    // The game needs a data folder and preferences to run; a scratch one is thrown away after.
    const fs::path data =
        fs::temp_directory_path() / ("triform-navbake-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    tf::DataFolder::SetPath(data.string());
    tf::Settings::SetCurrent(tf::Settings::Load(content, data.string()));
    if (!tf::PlayerPrefs::Open(data.string())) {
        std::fprintf(stderr, "navbake: cannot open preferences in %s\n", data.c_str());
        return 1;
    }
    tf::Screen::SetSize(1920, 1080);
    tf::app::RegisterAllTypes();

    bool ok = true;
    int written = 0;
    std::set<std::string> wanted;
    for (const std::string& scene : tf::DirectoryContent(content)->List("scenes", ".json"))
        ok = BakeScene(content, scene, wanted, written) && ok;
    int removed = 0;
    const fs::path nav = fs::path(content) / "nav";
    if (ok && fs::is_directory(nav)) {
        for (const auto& e : fs::directory_iterator(nav)) {
            const std::string rel = "nav/" + e.path().filename().string();
            if (e.path().extension() == ".navmesh" && !wanted.count(rel)) {
                fs::remove(e.path());
                ++removed;
            }
        }
    }
    tf::PlayerPrefs::Close();
    tf::Settings::SetCurrent(tf::Settings{});
    fs::remove_all(data);
    std::printf("navbake: %d written, %d removed, %zu in use\n", written, removed, wanted.size());
    return ok ? 0 : 1;
}
