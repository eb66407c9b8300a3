// Start-up and shut-down of the platform services the game runs on: data folder, settings,
// preference store, HTTP, localisation.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace tf {
class World;
}

namespace tf::app {

// --content, else the source tree's content folder.
std::string ContentDir(const Options& o);
// Data folder and settings, needed before a world exists. False (with a message) when the data
// folder cannot be used.
bool StartProcessServices(const Options& o, std::string* error);
// Services that live in a world.
void StartWorldServices(World& world, const Options& o);
// Syncs and closes the preference store.
void StopProcessServices();

}  // namespace tf::app
