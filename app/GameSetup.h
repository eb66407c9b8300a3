// Prepares a world to run the game: the engine systems, the registration of every component
// type, the content root, and the first scene.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace tf {
class World;
}

namespace tf::app {

// Registers every engine module's types, then the game's, with the scene layer: the one
// ordered list of registration calls (each is once per process).
void RegisterAllTypes();
// Systems and the content root (scenes and assets); `headless` keeps the null audio device.
void InstallGameSystems(World& world, const Options& o, bool headless);
// Loads --scene, else build index 0. False with a message when the scene cannot be loaded.
bool LoadFirstScene(World& world, const Options& o, std::string* error);
// Validates every scene and template of the content folder; the process exit code.
int RunContentCheck(const Options& o);

}  // namespace tf::app
