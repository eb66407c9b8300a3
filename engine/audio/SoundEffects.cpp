/*
 * Plays effects by name: the public play calls all end in Start, which finds the effect, loads its
 * clip on first use and hands AudioSystem a free voice. Such a voice is not tied to the player, so
 * disabling the player leaves it sounding. One static reference holds the current player.
 */
#include "engine/audio/SoundEffects.h"

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace tf {
namespace {

Ref<SoundEffects>& Current() {
    static Ref<SoundEffects> c;
    return c;
}

}  // namespace

SoundEffects* SoundEffects::current() {
    return Current().get();
}

void SoundEffects::Awake() {
    AudioSystem::Install(World::Current());
    created.Raise(*this);
}

void SoundEffects::OnEnable() {
    Current() = this;
}

void SoundEffects::OnDisable() {
    // If another player was enabled later, it stays current when this one is disabled.
    if (Current().get() == this) Current().reset();
}

bool SoundEffects::Play(const std::string& name) {
    return Start(name, false, {}, nullptr);
}

bool SoundEffects::PlayAt(const std::string& name, const Vector3& position) {
    return Start(name, true, position, nullptr);
}

bool SoundEffects::PlayAttached(const std::string& name, const Vector3& position,
                                Transform* parent) {
    return Start(name, true, position, parent);
}

bool SoundEffects::Start(const std::string& name, bool spatial, const Vector3& position,
                         Transform* parent) {
    SoundEffect* fx = nullptr;
    // The loop runs to the end, so the last of several effects with the same name wins.
    for (auto& e : effects)
        if (e.name == name) fx = &e;
    // A loaded clip is kept in the effect; a failed load is tried again on the next play.
    if (fx && !fx->clip && !fx->clipName.empty()) fx->clip = AudioAssets::Clip(fx->clipName);
    if (!fx || !fx->clip) {
        if (m_warned.insert(name).second)
            Log::Warning("SoundEffects: ", fx ? "no clip for effect '" : "no effect named '", name,
                         "'");
        return false;
    }
    VoiceDesc d;
    d.clip = fx->clip;
    d.volume = fx->volume;
    d.pitch = fx->pitch;
    d.group = outputGroup;
    d.spatialBlend = spatial ? 1.f : 0.f;
    d.minDistance = minDistance;
    d.maxDistance = maxDistance;
    d.position = position;
    d.follow = parent;
    AudioSystem::Install(World::Current()).PlayFree(d);
    return true;
}

}  // namespace tf
