#include "app/GameSetup.h"

#include <cstdio>

#include "app/Services.h"
#include "engine/anim/AnimAssets.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/EngineTypes.h"
#include "engine/kits/GeneratorTypes.h"
#include "engine/nav/NavAgentSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Http.h"
#include "engine/platform/Settings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneCheck.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "game/GameTypes.h"

namespace tf::app {

void RegisterAllTypes(const std::string& contentDir) {
    RegisterEngineTypes(contentDir);
    RegisterGeneratorTypes();
    game::RegisterGameTypes();
}

void SetContentFolders(const Options& o) {
    const std::string content = ContentDir(o);
    AudioAssets::SetContentDir(content);
    AnimAssets::SetContentDir(content);
    Font::SetContentDir(content);
}

ScriptedInput& GameWorld::scripted() {
    return input.scripted();
}

GameWorld AssembleGameWorld(World& world, const Options& o, WorldOutputs outputs) {
    const std::string content = ContentDir(o);
    SetContentFolders(o);
    RegisterAllTypes(content);
    StartLocalization(o);
    world.SetLockstep(outputs.lockstep);
    // The order below is the order of the list beside World::Step; keep the two together.
    world.AddSystem<HttpSystem>(HttpClientOptions{Settings::Current().allowCleartextHttp});
    RenderSystem& render = world.AddSystem<RenderSystem>(std::move(outputs.renderer));
    EventSystem& events = EventSystem::Install(world);
    InputSystem& input = InputSystem::Install(world);
    ConnectScriptedTaps(world);
    PhysicsWorld::Of(world);
    NavAgentSystem::Of(world);
    AnimationSystem::Install(world);
    AudioSystem::Install(world, outputs.audioDevice ? AudioBackend::Sdl : AudioBackend::Null);
    SceneManager& scenes = SceneManager::Install(world, content);
    return GameWorld{render, events, input, scenes};
}

bool LoadFirstScene(World& world, const Options& o, std::string* error) {
    if (!o.inputFile.empty()) {
        std::string why;
        if (!LoadInputTimeline(o.inputFile, &why)) {
            if (error) *error = "input timeline: " + why;
            return false;
        }
    }
    SceneManager* sm = world.GetSystem<SceneManager>();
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
