// The one content root that every asset cache reads through: meshes, materials, textures and
// fonts (EngineAssets, Font), animation clips and controllers (AnimAssets), sounds and mixers
// (AudioAssets). It is a ContentSource like the scenes' own, so the executable hands the same
// source to the scene manager, and a test can serve assets from memory.
//
//   tf::ContentRoot::SetDirectory(contentDir);
//   tf::SceneManager::Install(world, tf::ContentRoot::Get());
//
// Changing the root makes every cache forget what the previous root served (assets added in
// code included). Set it on the main thread; Get() is safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/ContentSource.h"

namespace tf {

class ContentRoot {
public:
    // A folder on disk. The folder already in use is no change: caches keep what they hold.
    static void SetDirectory(const std::string& dir);
    // Any source (MemoryContent in tests); always a change. Null goes back to the default.
    static void Set(std::shared_ptr<ContentSource> source);
    // Never null. Until set: the folder named by the TRIFORM_CONTENT environment variable, else
    // "content" under the working directory.
    static std::shared_ptr<ContentSource> Get();
    // Counts changes of root; a cache that last saw another value forgets its assets.
    static uint64_t Generation();
};

}  // namespace tf
