#include "game/combat/HitSounds.h"

#include "engine/scene/TypeInfo.h"
#include "game/world/GlobalAudioPlayer.h"

namespace game {

void HitSounds::Reflect(tf::TypeInfo& t) {
    t.Field("rightPunch", &HitSounds::rightPunch);
    t.Field("leftPunch", &HitSounds::leftPunch);
    t.Field("kick", &HitSounds::kick);
    t.Method("RightPunch", &HitSounds::RightPunch);
    t.Method("LeftPunch", &HitSounds::LeftPunch);
    t.Method("Kick", &HitSounds::Kick);
}

namespace {

void Play(const std::string& effect) {
    if (tf::SoundEffects* player = GlobalAudioPlayer::audioPlayer.get()) player->Play(effect);
}

}  // namespace

void HitSounds::RightPunch() {
    Play(rightPunch);
}

void HitSounds::LeftPunch() {
    Play(leftPunch);
}

void HitSounds::Kick() {
    Play(kick);
}

}  // namespace game
