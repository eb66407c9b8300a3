// The game's one access point to the scene's sound-effect player: any code plays a named effect
// through `audioPlayer`, which every newly created player sets to itself.
#pragma once

#include <string>

#include "engine/audio/SoundEffects.h"
#include "engine/core/Math.h"

namespace tf {
class Transform;
}  // namespace tf

namespace game {

class GlobalAudioPlayer {
public:
    static inline tf::Ref<tf::SoundEffects> audioPlayer;

    // Plays the effect `sfxName` at `position`, then moving with `parent`; nothing without a
    // player or with an empty name.
    static void PlaySFXAtPosition(const std::string& sfxName, tf::Vector3 position,
                                  tf::Transform* parent);

    // Makes every sound-effect player created from now on take the handle. Once per process.
    static void Install();
};

}  // namespace game
