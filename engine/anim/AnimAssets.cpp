/*
 * Finds clips and controllers by name in one static cache and, on a miss, reads and parses the
 * JSON file under the content root. The result is stored under the name exactly as asked for, and
 * a failure is stored as null. Every access first compares the content root's generation and
 * empties the cache if it moved on. The cache has no lock, so calls from different threads must
 * not overlap.
 */
#include "engine/anim/AnimAssets.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/ContentRoot.h"

namespace tf {
namespace {

// Keys are the requested names, not file paths: "robot/walk" and "robot/walk.clip.json" read the
// same file but make two entries.
struct Cache {
    uint64_t rootGeneration = 0;  // the content root the cache was filled from
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
};

// The cache, emptied first if the content root changed since it was filled.
Cache& TheCache() {
    static Cache c;
    const uint64_t generation = ContentRoot::Generation();
    // Clearing drops only the cache's own references; a component that holds a clip keeps it
    // alive.
    if (c.rootGeneration != generation) {
        c.rootGeneration = generation;
        c.clips.clear();
        c.controllers.clear();
    }
    return c;
}

// The file of `name` under the content root.
std::string FileFor(const std::string& name, const char* extension) {
    // The length test also keeps size() - 5 from wrapping around on short names.
    const bool explicitFile = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    return name + (explicitFile ? "" : extension);
}

std::string BaseName(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimAssets::Clip(const std::string& name) {
    auto& c = TheCache();
    // A hit can be null: that is a remembered failure, and the file is not tried again until the
    // cache is emptied.
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    const auto content = ContentRoot::Get();
    const std::string rel = FileFor(name, ".clip.json");
    const std::string file = content->DisplayPath(rel);
    std::string text, error;
    std::shared_ptr<AnimationClip> clip;
    if (!content->Read(rel, text, error)) {
        Log::Error(file, ": cannot read animation clip '", name, "'");
    } else if (!(clip = ParseAnimationClip(text, file, &error))) {
        Log::Error(error);
    } else if (clip->name.empty()) {
        // A name inside the file wins; otherwise "robot/walk" becomes "walk". Animation::FindClip
        // compares this name, not the asset name.
        clip->name = BaseName(name);
    }
    c.clips[name] = clip;
    return clip;
}

std::shared_ptr<const AnimatorController> AnimAssets::Controller(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.controllers.find(name); it != c.controllers.end()) return it->second;
    const auto content = ContentRoot::Get();
    const std::string rel = FileFor(name, ".controller.json");
    const std::string file = content->DisplayPath(rel);
    std::string text, error;
    std::shared_ptr<AnimatorController> ctrl;
    if (!content->Read(rel, text, error)) {
        Log::Error(file, ": cannot read animator controller '", name, "'");
    } else if (!(ctrl = ParseAnimatorController(text, file, &error))) {
        Log::Error(error);
    } else if (ctrl->name.empty()) {
        ctrl->name = BaseName(name);
    }
    c.controllers[name] = ctrl;
    return ctrl;
}

void AnimAssets::AddClip(const std::string& name, std::shared_ptr<const AnimationClip> clip) {
    // Replaces an existing entry, a remembered failure included. The clip's own name is left as it
    // is, even when empty.
    TheCache().clips[name] = std::move(clip);
}

void AnimAssets::AddController(const std::string& name,
                               std::shared_ptr<const AnimatorController> controller) {
    TheCache().controllers[name] = std::move(controller);
}

void AnimAssets::Clear() {
    TheCache().clips.clear();
    TheCache().controllers.clear();
}

}  // namespace tf
