/*
 * Loads clips and mixers on first request and answers later requests from one process-wide cache.
 * Each access goes through TheCache, which compares content root generations first, so entries
 * from an earlier root are not returned. Failures are stored as null pointers, which stops
 * repeated reads and repeated log lines.
 */
#include "engine/audio/AudioAssets.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/scene/ContentRoot.h"

namespace tf {
namespace {

struct Cache {
    uint64_t rootGeneration = 0;  // the content root the cache was filled from
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::map<std::string, std::shared_ptr<AudioMixer>> mixers;
};

// The cache, emptied first if the content root changed since it was filled.
Cache& TheCache() {
    static Cache c;
    const uint64_t generation = ContentRoot::Generation();
    if (c.rootGeneration != generation) {
        c.rootGeneration = generation;
        c.clips.clear();
        c.mixers.clear();
    }
    return c;
}

// Case-sensitive, and something must precede the extension. Any other ending counts as part of the
// name, so "a.mp3" is looked up as "a.mp3.wav".
bool HasExtension(const std::string& n) {
    auto ends = [&](const char* e) { return n.size() > 4 && n.compare(n.size() - 4, 4, e) == 0; };
    return ends(".wav") || ends(".ogg");
}

}  // namespace

std::shared_ptr<const AudioClip> AudioAssets::Clip(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    const auto content = ContentRoot::Get();
    std::string rel = name;
    if (!HasExtension(name)) {
        rel += ".wav";
        // The .ogg name is not checked here; if it is missing too, the read below fails and the
        // error names the .ogg file.
        if (!content->Exists(rel)) rel = name + ".ogg";
    }
    const std::string file = content->DisplayPath(rel);
    std::string bytes, error;
    std::shared_ptr<const AudioClip> clip;
    if (!content->Read(rel, bytes, error))
        Log::Error(file, ": cannot open audio file");
    else if (!(clip = DecodeAudioClip({bytes.begin(), bytes.end()}, file, &error)))
        Log::Error(error);
    // Keyed by the name as asked for: "audio/laser" and "audio/laser.wav" are separate entries.
    c.clips[name] = clip;
    return clip;
}

std::shared_ptr<AudioMixer> AudioAssets::Mixer(const std::string& name) {
    auto& c = TheCache();
    if (auto it = c.mixers.find(name); it != c.mixers.end()) return it->second;
    const auto content = ContentRoot::Get();
    const std::string rel = name + ".mixer.json";
    const std::string file = content->DisplayPath(rel);
    std::string text, error;
    std::shared_ptr<AudioMixer> mixer;
    if (!content->Read(rel, text, error)) {
        Log::Error(file, ": cannot read audio mixer '", name, "'");
    } else {
        mixer = AudioMixer::Parse(text, file, &error);
        if (!mixer) Log::Error(error);
    }
    // Callers asking for the same name share this one mutable mixer.
    c.mixers[name] = mixer;
    return mixer;
}

// Replaces an entry of the same name, a remembered failure included.
void AudioAssets::AddClip(const std::string& name, std::shared_ptr<const AudioClip> clip) {
    TheCache().clips[name] = std::move(clip);
}

void AudioAssets::Clear() {
    TheCache().clips.clear();
    TheCache().mixers.clear();
}

}  // namespace tf
