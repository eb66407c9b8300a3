// The audio asset cache: clips and mixers by name, loaded once through the content root
// (ContentRoot). A clip name is a path under the root, with or without its extension
// ("audio/laser" finds audio/laser.wav, else audio/laser.ogg); a mixer name reads
// "<name>.mixer.json". A failed load is logged once and reads as empty afterwards. A change of
// content root forgets everything, clips added in code included.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace tf {

class AudioAssets {
public:
    static std::shared_ptr<const AudioClip> Clip(const std::string& name);
    static std::shared_ptr<AudioMixer> Mixer(const std::string& name);
    static void AddClip(const std::string& name, std::shared_ptr<const AudioClip> clip);
    static void Clear();
};

}  // namespace tf
