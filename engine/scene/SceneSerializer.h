// Writing objects back in the scene format (round trip with the loader), and a readable dump of
// one object for debugging. Templates instantiated in a scene are written expanded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace tf {

class World;

// {"objects": [...]} for the given root objects and everything below them.
std::string SaveScene(const std::vector<GameObject*>& roots);
// A template file's object for `root`.
std::string SaveTemplate(const GameObject& root);
// The object, its fields and children as indented text.
std::string DumpObject(const GameObject& object);
// Root objects of a scene handle, in creation order, templates excluded.
std::vector<GameObject*> SceneRoots(const World& world, int sceneHandle);

}  // namespace tf
