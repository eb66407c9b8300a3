// The audio asset cache: clips and mixers by name, loaded once from the content folder. A clip
// name is a path under the content folder, with or without its extension ("audio/laser" finds
// audio/laser.wav, else audio/laser.ogg); a mixer name reads "<name>.mixer.json". A failed load
// is logged once and reads as empty afterwards.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace tf {

class AudioAssets {
public:
    static void SetContentDir(const std::string& dir);
    static const std::string& contentDir();
    static std::shared_ptr<const AudioClip> Clip(const std::string& name);
    static std::shared_ptr<AudioMixer> Mixer(const std::string& name);
    static void AddClip(const std::string& name, std::shared_ptr<const AudioClip> clip);
    static void Clear();
};

}  // namespace tf
