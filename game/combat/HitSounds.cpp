/*
 * Turns calls for strikes and steps into effect names for the global audio player: strikes go
 * through Play without a position, while footsteps pass the object's position and flip a flag.
 */
#include "game/combat/HitSounds.h"

#include "engine/core/Transform.h"
#include "engine/scene/TypeInfo.h"
#include "game/world/GlobalAudioPlayer.h"

namespace game {

void HitSounds::Reflect(tf::TypeInfo& t) {
    t.Field("rightPunch", &HitSounds::rightPunch);
    t.Field("leftPunch", &HitSounds::leftPunch);
    t.Field("kick", &HitSounds::kick);
    t.Field("footstep", &HitSounds::footstep);
    t.Field("otherFootstep", &HitSounds::otherFootstep);
    t.Method("RightPunch", &HitSounds::RightPunch);
    t.Method("LeftPunch", &HitSounds::LeftPunch);
    t.Method("Kick", &HitSounds::Kick);
    t.Method("Footstep", &HitSounds::Footstep);
}

namespace {

// Without a live player the effect is silently dropped.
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

void HitSounds::Footstep() {
    // Heard where the foot falls, so a walker far away is quiet.
    GlobalAudioPlayer::PlaySFXAtPosition(m_otherFoot ? otherFootstep : footstep,
                                         transform()->position(), transform());
    // Flipped after the sound is requested, so the first step uses footstep, the second
    // otherFootstep, the third footstep again.
    m_otherFoot = !m_otherFoot;
}

}  // namespace game
