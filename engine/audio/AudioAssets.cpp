#include "engine/audio/AudioAssets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"

namespace tf {
namespace {

struct Cache {
    std::string dir;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::map<std::string, std::shared_ptr<AudioMixer>> mixers;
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

bool HasExtension(const std::string& n) {
    auto ends = [&](const char* e) { return n.size() > 4 && n.compare(n.size() - 4, 4, e) == 0; };
    return ends(".wav") || ends(".ogg");
}

}  // namespace

void AudioAssets::SetContentDir(const std::string& dir) {
    TheCache().dir = dir;
    Clear();
}

const std::string& AudioAssets::contentDir() {
    return TheCache().dir;
}

std::shared_ptr<const AudioClip> AudioAssets::Clip(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    std::string file = c.dir + "/" + name;
    if (!HasExtension(name)) {
        file += ".wav";
        if (!std::filesystem::exists(file)) file = c.dir + "/" + name + ".ogg";
    }
    std::string error;
    std::shared_ptr<const AudioClip> clip = LoadAudioClipFile(file, &error);
    if (!clip) Log::Error(error);
    c.clips[name] = clip;
    return clip;
}

std::shared_ptr<AudioMixer> AudioAssets::Mixer(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.mixers.find(name); it != c.mixers.end()) return it->second;
    const std::string file = c.dir + "/" + name + ".mixer.json";
    std::ifstream in(file, std::ios::binary);
    std::shared_ptr<AudioMixer> mixer;
    if (!in) {
        Log::Error(file, ": cannot read audio mixer '", name, "'");
    } else {
        std::ostringstream s;
        s << in.rdbuf();
        std::string error;
        mixer = AudioMixer::Parse(s.str(), file, &error);
        if (!mixer) Log::Error(error);
    }
    c.mixers[name] = mixer;
    return mixer;
}

void AudioAssets::AddClip(const std::string& name, std::shared_ptr<const AudioClip> clip) {
    TheCache().clips[name] = std::move(clip);
}

void AudioAssets::Clear() {
    TheCache().clips.clear();
    TheCache().mixers.clear();
}

}  // namespace tf
