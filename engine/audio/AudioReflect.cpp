// Scene-data descriptions of the audio components. A source's clip is named in scene data
// ("click" reads audio/click.wav) and handed over on enable.
#include "engine/audio/AudioReflect.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundEffects.h"
#include "engine/scene/TypeInfo.h"

namespace tf {

void AudioSource::Reflect(TypeInfo& t) {
    t.Field("clip", &AudioSource::clipAsset);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("mute", &AudioSource::mute);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("outputGroup", &AudioSource::outputGroup);
    t.Method("Play", &AudioSource::Play);
    t.Method("Stop", &AudioSource::Stop);
}

void AudioListener::Reflect(TypeInfo&) {}

// The clip stays a name here: SoundEffects resolves it through AudioAssets when first played.
void SoundEffect::Reflect(TypeInfo& t) {
    t.Field("name", &SoundEffect::name);
    t.Field("clip", &SoundEffect::clipName);
    t.Field("volume", &SoundEffect::volume);
    t.Field("pitch", &SoundEffect::pitch);
}

void SoundEffects::Reflect(TypeInfo& t) {
    t.Field("effects", &SoundEffects::effects);
    t.Field("outputGroup", &SoundEffects::outputGroup);
    t.Field("minDistance", &SoundEffects::minDistance);
    t.Field("maxDistance", &SoundEffects::maxDistance);
    MethodRegistry::Register(
        t.name(), {"Play", ArgKind::String, [](Component& c, const Value& v) {
                       static_cast<SoundEffects&>(c).Play(MethodRegistry::Convert<std::string>(v));
                   }});
}

void RegisterAudioTypes() {
    static const bool once = [] {
        TypeRegistry::Register<AudioSource>();
        TypeRegistry::Register<AudioListener>();
        TypeRegistry::Register<SoundEffects>();
        return true;
    }();
    (void)once;
}

}  // namespace tf
