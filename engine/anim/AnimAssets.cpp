#include "engine/anim/AnimAssets.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"

namespace tf {
namespace {

struct Cache {
    std::string dir;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
};

Cache& TheCache() {
    static Cache c = [] {
        Cache init;
        const char* env = std::getenv("TRIFORM_CONTENT");
        init.dir = env && *env ? env : "content";
        return init;
    }();
    return c;
}

std::string FileFor(const std::string& name, const char* extension) {
    const bool explicitFile = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    return TheCache().dir + "/" + name + (explicitFile ? "" : extension);
}

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

std::string BaseName(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

void AnimAssets::SetContentDir(const std::string& dir) {
    TheCache().dir = dir;
    Clear();
}

const std::string& AnimAssets::contentDir() {
    return TheCache().dir;
}

std::shared_ptr<const AnimationClip> AnimAssets::Clip(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    const std::string file = FileFor(name, ".clip.json");
    std::string text, error;
    std::shared_ptr<AnimationClip> clip;
    if (!ReadFile(file, &text)) {
        Log::Error(file, ": cannot read animation clip '", name, "'");
    } else if (!(clip = ParseAnimationClip(text, file, &error))) {
        Log::Error(error);
    } else if (clip->name.empty()) {
        clip->name = BaseName(name);
    }
    c.clips[name] = clip;
    return clip;
}

std::shared_ptr<const AnimatorController> AnimAssets::Controller(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.controllers.find(name); it != c.controllers.end()) return it->second;
    const std::string file = FileFor(name, ".controller.json");
    std::string text, error;
    std::shared_ptr<AnimatorController> ctrl;
    if (!ReadFile(file, &text)) {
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
