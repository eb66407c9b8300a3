/*
 * Passes named effects on to the player created last; Install subscribes inside a static's
 * initialiser, which runs once per process, so calling it again adds no second subscription.
 */
#include "game/world/GlobalAudioPlayer.h"

namespace game {

void GlobalAudioPlayer::PlaySFXAtPosition(const std::string& sfxName, tf::Vector3 position,
                                          tf::Transform* parent) {
    tf::SoundEffects* player = audioPlayer.get();
    if (!player || sfxName.empty()) return;
    player->PlayAttached(sfxName, position, parent);
}

void GlobalAudioPlayer::Install() {
    static const bool once = [] {
        tf::SoundEffects::created.Subscribe([](tf::SoundEffects& p) { audioPlayer = &p; });
        return true;
    }();
    (void)once;
}

}  // namespace game
