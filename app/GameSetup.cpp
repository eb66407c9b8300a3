/*
 * Builds a game world that is ready to run and loads its first scene. AssembleGameWorld sets the
 * content root, registers the types and starts localization, then adds the systems one after
 * another and hands back the ones a run needs to reach. LoadFirstScene comes after it, because it
 * looks up the scene manager installed there. RunContentCheck shares the first two steps but
 * assembles no world.
 */
#include "app/GameSetup.h"

#include <cstdio>

#include "app/Services.h"
#include "app/WindowEvents.h"
#include "engine/anim/AnimReflect.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioReflect.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/InputReflect.h"
#include "engine/input/InputSystem.h"
#include "engine/kits/AdInspectorOverlay.h"
#include "engine/kits/AdSandbox.h"
#include "engine/kits/AnalyticsClient.h"
#include "engine/kits/KitReflect.h"
#include "engine/kits/ScriptedTaps.h"
#include "engine/loc/LocReflect.h"
#include "engine/nav/NavAgentSystem.h"
#include "engine/nav/NavReflect.h"
#include "engine/physics/PhysicsReflect.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Http.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/RenderReflect.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ContentRoot.h"
#include "engine/scene/SceneCheck.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiReflect.h"
#include "game/GameTypes.h"

namespace tf::app {

void RegisterAllTypes() {
    // Each module registers its own types, lowest first; a type registered twice is reported.
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterAudioTypes();
    RegisterAnimTypes();
    RegisterInputTypes();
    RegisterLocTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterKitTypes();
    game::RegisterGameTypes();
}

// Has to come before anything reads content, so both callers run it first; the ContentRoot::Get()
// fallback in AssembleGameWorld relies on it.
void SetContentFolders(const Options& o) {
    // Scenes and every asset cache read the one content root.
    ContentRoot::SetDirectory(ContentDir(o));
}

namespace {

// The analytics queue lives beside the preference store: in the data folder when the store is
// kept there, in memory when the store is (tests, a folder that cannot be written).
AnalyticsClientOptions AnalyticsOptions() {
    AnalyticsClientOptions a;
    a.endpoint = Settings::Current().analyticsEndpoint;
    a.allowCleartextHttp = Settings::Current().allowCleartextHttp;
    const PreferenceStore& prefs = PlayerPrefs::Store();
    if (prefs.persistent() && !prefs.path().empty()) {
        // Keeps the folder part of the store's path: "data/store" gives "data", and a bare "store"
        // gives "." for the working folder. Without a persistent store dataDir keeps its default.
        const size_t slash = prefs.path().find_last_of('/');
        a.dataDir = slash == std::string::npos ? "." : prefs.path().substr(0, slash);
    }
    return a;
}

}  // namespace

ScriptedInput& GameWorld::scripted() {
    return input.scripted();
}

// The result holds references and a pointer to systems added to `world`, so it must not be used
// after they are gone. `outputs` is taken by value because the renderer is moved out of it.
GameWorld AssembleGameWorld(World& world, const Options& o, WorldOutputs outputs,
                            std::shared_ptr<ContentSource> scenes) {
    SetContentFolders(o);
    RegisterAllTypes();
    StartLocalization(o);
    world.SetLockstep(outputs.lockstep);
    // The order below is the order of the list beside World::Step; keep the two together.
    HttpSystem& http =
        world.AddSystem<HttpSystem>(HttpClientOptions{Settings::Current().allowCleartextHttp});
    AnalyticsSystem::Install(world, AnalyticsOptions());
    RenderSystem& render = world.AddSystem<RenderSystem>(std::move(outputs.renderer));
    EventSystem& events = EventSystem::Install(world);
    InputSystem& input = InputSystem::Install(world);
    // Placed after the event and input systems are installed. SessionRecorder::Start later wraps
    // whatever tap handler it finds on the scripted input.
    ConnectScriptedTaps(world);
    ConnectScriptedWindow(world);
    PhysicsWorld::Of(world);
    NavAgentSystem::Of(world);
    AnimationSystem::Install(world);
    AudioSystem::Install(world, outputs.audioDevice ? AudioBackend::Sdl : AudioBackend::Null);
    // A given source replaces only where the scene manager reads from; the content root set above
    // still follows the options.
    SceneManager& sceneManager =
        SceneManager::Install(world, scenes ? std::move(scenes) : ContentRoot::Get());
    AdSandbox::Of(world, AdSandboxSettings::From(Settings::Current().ads));
    AdInspectorOverlay::Install(world, Settings::Current().ads.inspector);
    return GameWorld{render, events, input, sceneManager, &http};
}

bool LoadFirstScene(World& world, const Options& o, std::string* error) {
    // The timeline is read before any scene is loaded, so a bad input file ends the start with no
    // scene in the world.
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
        // front() on an empty list is undefined, so an empty build list must be turned into an
        // error first.
        if (build.empty()) {
            if (error) *error = "the build list (content/build.json) names no scene";
            return false;
        }
        name = build.front();
    }
    // Reports only the first of the manager's errors, or a message naming the scene when it left
    // none.
    if (!sm->LoadSceneNow(name)) {
        if (error)
            *error = sm->lastErrors().empty() ? "cannot load scene '" + name + "'"
                                              : sm->lastErrors().front();
        return false;
    }
    return true;
}

int RunContentCheck(const Options& o) {
    SetContentFolders(o);
    RegisterAllTypes();
    return RunSceneCheck(ContentDir(o));
}

}  // namespace tf::app
