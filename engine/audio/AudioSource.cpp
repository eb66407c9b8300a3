/*
 * Forwards playback to the world's AudioSystem, which holds the voices, while the source keeps
 * only its settings. Calls that start a sound or register a listener install the system if the
 * world has none; calls that stop or query only look for one, so shutting down never creates it.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"

namespace tf {

void AudioSource::OnEnable() {
    if (!clip && clipAsset) clip = clipAsset.shared();
    AudioSystem::Install(World::Current());
    // This runs on each enable, not just the first, so enabling a source again restarts its clip.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (auto* s = AudioSystem::Find()) s->StopSource(*this);
}

void AudioSource::Play() {
    // OnDisable has already stopped the voices of an inactive source, so a new one must not start
    // after it.
    if (!isActiveAndEnabled()) return;
    AudioSystem::Install(World::Current()).PlayForSource(*this, clip, true, 1);
}

void AudioSource::Stop() {
    if (auto* s = AudioSystem::Find()) s->StopSource(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) return;
    AudioSystem::Install(World::Current())
        .PlayForSource(*this, std::move(oneShot), false, volumeScale);
}

bool AudioSource::isPlaying() const {
    auto* s = AudioSystem::Find();
    return s && s->IsSourcePlaying(*this);
}

float AudioSource::time() const {
    auto* s = AudioSystem::Find();
    return s ? s->SourceTime(*this) : 0.f;
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, const Vector3& position,
                                  float volume) {
    VoiceDesc d;
    d.clip = std::move(clip);
    d.volume = volume;
    d.spatialBlend = 1;
    d.position = position;
    AudioSystem::Install(World::Current()).PlayFree(d);
}

void AudioListener::OnEnable() {
    AudioSystem::Install(World::Current()).AddListener(this);
}

void AudioListener::OnDisable() {
    if (auto* s = AudioSystem::Find()) s->RemoveListener(this);
}

}  // namespace tf
