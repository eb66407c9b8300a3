// Prepares a world to run the game: the content root, the registration of every component
// type, every engine system in its frame order, and the first scene. Every run of the game goes
// through AssembleGameWorld: the headless and windowed runs, the scene smoke test, the
// end-to-end tests and the screenshot tour.
#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "engine/render/RenderBackend.h"

namespace tf {
class World;
class RenderSystem;
class EventSystem;
class InputSystem;
class ScriptedInput;
class SceneManager;
class HttpSystem;
class ContentSource;
}  // namespace tf

namespace tf::app {

// Registers every engine module's types, then the game's, with the scene layer: the one
// ordered list of registration calls (each is once per process).
void RegisterAllTypes();
// Points the content root, which scenes and every asset cache read, at --content (else the
// source tree's content folder).
void SetContentFolders(const Options& o);

// What a run shows and plays, and how its frames relate to the machine's speed.
struct WorldOutputs {
    std::unique_ptr<RenderBackend> renderer;  // null: the null renderer (no window, no GL)
    bool audioDevice = false;                 // false: the null audio device
    // Background scene loads finish at a fixed frame (World::SetLockstep): for runs that step a
    // fixed time, so that their frames repeat on any machine. The windowed game turns it off.
    bool lockstep = true;
};

// The systems a game world was assembled with.
struct GameWorld {
    RenderSystem& render;
    EventSystem& events;
    InputSystem& input;
    SceneManager& scenes;
    HttpSystem* http = nullptr;
    ScriptedInput& scripted();
};

// Assembles the game's world: content root, types, services and every system up front, in
// the order written beside World::Step (engine/core/World.cpp). Scenes and templates come from
// `scenes` when given (the scene fuzzer serves them from memory), else from the content root.
GameWorld AssembleGameWorld(World& world, const Options& o, WorldOutputs outputs = {},
                            std::shared_ptr<ContentSource> scenes = nullptr);
// Loads --input (if given), then --scene, else build index 0. False with a message when either
// cannot be loaded.
bool LoadFirstScene(World& world, const Options& o, std::string* error);
// Validates every scene and template of the content folder; the process exit code.
int RunContentCheck(const Options& o);

}  // namespace tf::app
