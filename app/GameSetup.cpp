#include "app/GameSetup.h"

#include <cstdio>

#include "app/Services.h"
#include "engine/anim/AnimAssets.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/EngineTypes.h"
#include "engine/kits/GeneratorTypes.h"
#include "engine/scene/SceneCheck.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "game/GameTypes.h"

namespace tf::app {

void RegisterAllTypes(const std::string& contentDir) {
    RegisterEngineTypes(contentDir);
    RegisterGeneratorTypes();
    game::RegisterGameTypes();
}

void InstallGameSystems(World& world, const Options& o, bool headless) {
    const std::string content = ContentDir(o);
    AudioAssets::SetContentDir(content);
    AnimAssets::SetContentDir(content);
    Font::SetContentDir(content);
    RegisterAllTypes(content);
    InputSystem::Install(world);
    ConnectScriptedTaps(world);
    AudioSystem::Install(world, headless ? AudioBackend::Null : AudioBackend::Sdl);
    SceneManager::Install(world, content);
}

bool LoadFirstScene(World& world, const Options& o, std::string* error) {
    if (!o.inputFile.empty()) {
        std::string why;
        if (!LoadInputTimeline(o.inputFile, &why)) {
            if (error) *error = "input timeline: " + why;
            return false;
        }
    }
    SceneManager* sm = SceneManager::Current();
    if (!sm) {
        if (error) *error = "no scene manager";
        return false;
    }
    std::string name = o.scene;
    if (name.empty()) {
        const auto& build = sm->content().buildScenes();
        if (build.empty()) {
            if (error) *error = "the build list (content/build.json) names no scene";
            return false;
        }
        name = build.front();
    }
    if (!sm->LoadSceneNow(name)) {
        if (error)
            *error = sm->lastErrors().empty() ? "cannot load scene '" + name + "'"
                                              : sm->lastErrors().front();
        return false;
    }
    return true;
}

int RunContentCheck(const Options& o) {
    const std::string content = ContentDir(o);
    RegisterAllTypes(content);
    return RunSceneCheck(content);
}

}  // namespace tf::app
