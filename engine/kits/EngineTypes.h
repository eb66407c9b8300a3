// The one place that makes every engine component, enumeration and asset kind known to scene
// data. Call once at start-up, before any scene load or content check; calling again is
// harmless (a different folder re-points the asset loaders):
//
//   tf::RegisterEngineTypes(contentDir);
//   game::RegisterGameTypes();
//   tf::SceneManager::Install(world, contentDir);
#pragma once

#include <string>

namespace tf {

class World;

void RegisterEngineTypes(const std::string& contentDir);

// Lets scripted input tap UI elements by object path through the world's event system
// (installing the input and event systems if the world has none).
void ConnectScriptedTaps(World& world);

}  // namespace tf
