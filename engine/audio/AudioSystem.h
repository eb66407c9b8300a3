// The audio world system: owns the mixer, the device and every sounding voice (the clips of
// audio sources, their one-shots, and free one-shots of the sound-effect player). At the end of
// every frame it advances each voice by the frame's game time (times its pitch), so a paused game
// (time scale 0) holds its sounds; with a real device it also mixes and queues that much sound.
// Headless runs use the null device, which keeps exactly the same bookkeeping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"

namespace tf {

class AudioSource;
class AudioListener;

enum class AudioBackend { Null, Sdl };

// What a started voice plays and where it goes: for logs, tools and tests that check which
// sounds a stretch of play made.
struct VoiceStarted {
    std::string clip;    // the clip's name
    std::string group;   // the mixer group it feeds
    std::string source;  // the playing source's object name; empty for a free voice
    bool loop = false;
};

struct VoiceDesc {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    std::string group = "Sound";
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    Vector3 position{0, 0, 0};  // world position, or local offset to `follow`
    Ref<Transform> follow;      // the voice moves with this transform while it lives
};

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(AudioBackend backend = AudioBackend::Null);
    // With a device of the caller's (a capture device in tests, say).
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;

    static AudioSystem* Find();
    // The world's audio system, added with `backend` if it has none.
    static AudioSystem& Install(World& world, AudioBackend backend = AudioBackend::Null);

    const std::shared_ptr<AudioMixer>& mixer() const { return m_mixer; }
    void SetMixer(std::shared_ptr<AudioMixer> mixer);
    bool rendersAudio() const { return m_device->rendersAudio(); }

    // A free voice (no source): one-shots of the sound-effect player and PlayClipAtPoint.
    void PlayFree(const VoiceDesc& voice);
    // Voices of a source: its clip (main) or one-shots.
    void PlayForSource(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool main,
                       float volumeScale);
    void StopSource(const AudioSource& source);
    bool IsSourcePlaying(const AudioSource& source) const;
    float SourceTime(const AudioSource& source) const;
    // The linear gain the source's voices get now: volume, mixer group, distance to the listener.
    float SourceGain(const AudioSource& source);
    size_t voiceCount() const { return m_voices.size(); }
    // Called for every voice started, clip and group as they are at the start.
    std::function<void(const VoiceStarted&)> onVoiceStarted;

    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);

    void OnEndOfFrame(World& world) override;

private:
    struct Voice {
        VoiceDesc desc;
        Ref<AudioSource> source;
        bool owned = false;  // belongs to a source (stops when the source is gone)
        bool main = false;   // the source's clip rather than a one-shot
        float volumeScale = 1;
        double pos = 0;          // clip frames
        Vector3 world{0, 0, 0};  // where it sounds; kept when what it followed is gone
    };
    float Gain(Voice& v, float* pan);
    int GroupIndex(const std::string& group);
    void Mix(float dt);

    std::unique_ptr<AudioDevice> m_device;
    std::shared_ptr<AudioMixer> m_mixer;
    std::vector<Voice> m_voices;
    std::vector<Ref<AudioListener>> m_listeners;
    std::vector<float> m_buffer;
    double m_frameCarry = 0;
    std::unordered_set<std::string> m_warnedGroups;
};

}  // namespace tf
