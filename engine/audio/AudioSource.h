// Audio sources and the listener. A source plays its clip (Play / Stop, optionally looping) and
// any number of overlapping one-shots; `isPlaying` holds while any of them sounds, for its clip's
// length of game time. A source with spatialBlend > 0 is attenuated by its distance to the
// listener: full volume within minDistance, then minDistance / distance, silent beyond
// maxDistance; it is panned by the side it lies on. Each source feeds a mixer group.
// Sources stop when disabled, deactivated or destroyed.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/scene/AssetRef.h"

namespace tf {

class TypeInfo;

class AudioSource final : public Behaviour {
    TF_COMPONENT(AudioSource)
public:
    static void Reflect(TypeInfo& t);
    std::shared_ptr<const AudioClip> clip;
    // The clip named in scene data; fills `clip` on enable when code has not set one.
    AssetRef<const AudioClip> clipAsset;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float spatialBlend = 0;  // 0: 2D, 1: fully 3D
    float minDistance = 1;
    float maxDistance = 500;
    std::string outputGroup = "Sound";

    void Play();
    void Stop();  // the clip and every one-shot
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    bool isPlaying() const;
    // Seconds into the clip started by Play (0 when it is not playing).
    float time() const;

    // A one-shot at a world position that belongs to no source.
    static void PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, const Vector3& position,
                                float volume = 1);

    void OnEnable() override;
    void OnDisable() override;
};

// The ears of the scene: 3D sources are heard from the first enabled listener.
class AudioListener final : public Behaviour {
    TF_COMPONENT(AudioListener)
public:
    static void Reflect(TypeInfo& t);
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tf
