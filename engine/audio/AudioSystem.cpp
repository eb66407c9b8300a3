/*
 * Holds every sounding voice in one list and moves it forward at the end of each frame. PlayFree
 * and PlayForSource append voices, and Mix asks Gain for each one's current loudness and pan, adds
 * its samples to the buffer when the device renders, advances its position and finally removes
 * those that have ended. Positions follow game time rather than rendered samples, so voices end in
 * the same frame with either kind of device.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace tf {

AudioSystem::AudioSystem(AudioBackend backend) : m_mixer(AudioMixer::CreateDefault()) {
    if (backend == AudioBackend::Sdl) m_device = CreateSdlAudioDevice();
    // A failed SDL device falls back to the null one, so m_device is never null after
    // construction.
    if (!m_device) m_device = CreateNullAudioDevice();
}

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : m_device(std::move(device)), m_mixer(AudioMixer::CreateDefault()) {
    if (!m_device) m_device = CreateNullAudioDevice();
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Find() {
    return World::HasCurrent() ? World::Current().GetSystem<AudioSystem>() : nullptr;
}

AudioSystem& AudioSystem::Install(World& world, AudioBackend backend) {
    // An existing system is returned as it is and `backend` is ignored, so the first call decides
    // the device.
    if (auto* s = world.GetSystem<AudioSystem>()) return *s;
    return world.AddSystem<AudioSystem>(backend);
}

void AudioSystem::SetMixer(std::shared_ptr<AudioMixer> mixer) {
    if (mixer) m_mixer = std::move(mixer);
}

void AudioSystem::PlayFree(const VoiceDesc& desc) {
    if (!desc.clip || desc.clip->frames() == 0) return;
    Voice v;
    v.desc = desc;
    v.world = desc.position;
    // With a transform to follow, the world position becomes a local offset here, and Gain turns
    // it back into a world position each frame.
    if (v.desc.follow) v.desc.position = v.desc.follow->InverseTransformPoint(desc.position);
    // The callback runs before the voice joins the list, so voiceCount() does not include it yet.
    if (onVoiceStarted) onVoiceStarted({desc.clip->name, desc.group, {}, desc.loop});
    m_voices.push_back(std::move(v));
}

void AudioSystem::PlayForSource(AudioSource& s, std::shared_ptr<const AudioClip> clip, bool main,
                                float volumeScale) {
    if (!clip || clip->frames() == 0) return;
    if (main) {
        // Playing again replaces the clip's voice and leaves one-shots sounding. A null or empty
        // clip has returned above, so it does not stop the current one.
        std::erase_if(m_voices, [&](const Voice& v) { return v.main && v.source.get() == &s; });
    }
    Voice v;
    v.desc.clip = std::move(clip);
    v.desc.loop = main && s.loop;
    // Volume, pitch and distances are not copied here because Gain reads them from the source each
    // frame.
    v.source = &s;
    v.owned = true;
    v.main = main;
    v.volumeScale = volumeScale;
    if (onVoiceStarted)
        onVoiceStarted({v.desc.clip->name, s.outputGroup, s.gameObject()->name, v.desc.loop});
    m_voices.push_back(std::move(v));
}

void AudioSystem::StopSource(const AudioSource& s) {
    std::erase_if(m_voices, [&](const Voice& v) { return v.owned && v.source.get() == &s; });
}

bool AudioSystem::IsSourcePlaying(const AudioSource& s) const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [&](const Voice& v) { return v.owned && v.source.get() == &s; });
}

float AudioSystem::SourceTime(const AudioSource& s) const {
    // The position is in clip frames: 22050 frames into a 44100 Hz clip is 0.5 s.
    for (const Voice& v : m_voices)
        if (v.main && v.source.get() == &s) return float(v.pos / v.desc.clip->sampleRate);
    return 0;
}

float AudioSystem::SourceGain(const AudioSource& s) {
    for (Voice& v : m_voices)
        if (v.owned && v.source.get() == &s) {
            float pan;
            return Gain(v, &pan);
        }
    // With nothing playing, a temporary voice with a volume scale of 1 shows what the source's
    // clip would get.
    Voice probe;
    probe.source = const_cast<AudioSource*>(&s);
    probe.owned = true;
    float pan;
    return Gain(probe, &pan);
}

void AudioSystem::AddListener(AudioListener* l) {
    for (auto& r : m_listeners)
        if (r.get() == l) return;
    m_listeners.emplace_back(l);
}

void AudioSystem::RemoveListener(AudioListener* l) {
    std::erase_if(m_listeners, [&](const Ref<AudioListener>& r) { return !r || r.get() == l; });
}

int AudioSystem::GroupIndex(const std::string& group) {
    const int g = m_mixer->FindGroup(group);
    if (g >= 0) return g;
    if (m_warnedGroups.insert(group).second)
        Log::Warning("audio: no mixer group '", group, "'; using the master group");
    return 0;
}

// Besides returning the gain, this refreshes the voice's settings and world position from its
// source or followed transform. A missing or muted source gives 0 before anything is copied.
float AudioSystem::Gain(Voice& v, float* pan) {
    *pan = 0;
    VoiceDesc& d = v.desc;
    float gain = d.volume;
    if (v.owned) {
        AudioSource* s = v.source.get();
        if (!s) return 0;
        if (s->mute) return 0;
        // A source's settings apply live to its voices.
        gain = std::max(0.f, s->volume) * v.volumeScale;
        d.pitch = s->pitch;
        d.group = s->outputGroup;
        d.spatialBlend = s->spatialBlend;
        d.minDistance = s->minDistance;
        d.maxDistance = s->maxDistance;
        if (v.main) d.loop = s->loop;
        v.world = s->transform()->position();
    } else if (Transform* f = d.follow.get()) {
        v.world = f->TransformPoint(d.position);
    }
    gain *= m_mixer->GroupGain(GroupIndex(d.group));
    const float blend = std::clamp(d.spatialBlend, 0.f, 1.f);
    AudioListener* ear = nullptr;
    // The first active listener wins; with none, the voice is neither attenuated nor panned.
    for (auto& r : m_listeners)
        if (r && r->isActiveAndEnabled()) {
            ear = r.get();
            break;
        }
    if (blend > 0 && ear) {
        const Vector3 toSound = v.world - ear->transform()->position();
        const float dist = glm::length(toSound);
        const float minD = std::max(d.minDistance, 1e-3f);
        float att = 1;
        if (dist >= d.maxDistance)
            att = 0;
        else if (dist > minD)
            att = minD / dist;
        // With blend 0.5, minDistance 1 and a distance of 4, att is 0.25 and the factor is 0.5 +
        // 0.125 = 0.625.
        gain *= (1 - blend) + blend * att;
        // The dot product runs from -1 (left) to 1 (right). A sound at the listener has no
        // direction, so it stays centred and the division by zero is avoided.
        if (dist > 1e-4f) *pan = blend * glm::dot(toSound / dist, ear->transform()->right());
    }
    return gain;
}

void AudioSystem::Mix(float dt) {
    const int rate = m_device->sampleRate();
    int frames = 0;
    if (m_device->rendersAudio()) {
        const double exact = double(dt) * rate + m_frameCarry;
        // Frame times are floats: 0.02 s arrives as 0.0199999995, which must still be 20 frames
        // at 1 kHz, so round within a small tolerance and carry the (signed) rest.
        frames = int(std::floor(exact + 1e-3));
        // At 44100 Hz, frames of 0.0125 s need 551.25 samples: three give 551 and the fourth, with
        // 0.75 carried, gives 552.
        m_frameCarry = exact - frames;
        m_buffer.assign(size_t(frames) * 2, 0.f);
    }
    for (Voice& v : m_voices) {
        float pan = 0;
        // This call is needed even when nothing is rendered, as it updates the pitch and loop flag
        // read below.
        const float gain = Gain(v, &pan);
        const AudioClip& c = *v.desc.clip;
        // The lower bound keeps the position moving forward, so a voice that does not loop ends
        // even at pitch 0.
        const double pitch = std::clamp(double(v.desc.pitch), 0.01, 3.0);
        if (frames > 0 && gain > 0) {
            // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1 steps
            // by 0.5.
            const double step = pitch * c.sampleRate / rate;
            // Pan -1..1 maps to an angle of 0..pi/2. At the centre cos and sin are both 0.707, and
            // the factor 1.414 brings each side back to the plain gain; at full left the left side
            // gets 1.414 times the gain and the right side nothing.
            const float angle = (pan + 1) * 0.25f * 3.14159265f;
            const float gl = gain * std::cos(angle) * 1.41421356f;
            const float gr = gain * std::sin(angle) * 1.41421356f;
            const int right = c.channels > 1 ? 1 : 0;
            for (int i = 0; i < frames; ++i) {
                const double p = v.pos + i * step;
                if (!v.desc.loop && p >= c.frames()) break;
                m_buffer[size_t(i) * 2] += c.Sample(p, 0, v.desc.loop) * gl;
                m_buffer[size_t(i) * 2 + 1] += c.Sample(p, right, v.desc.loop) * gr;
            }
        }
        v.pos += double(dt) * c.sampleRate * pitch;
        if (v.desc.loop && c.frames() > 0) v.pos = std::fmod(v.pos, double(c.frames()));
    }
    std::erase_if(m_voices, [](const Voice& v) {
        // Same tolerance as above: a clip ends in the frame whose game time reaches its length.
        return (v.owned && !v.source) || (!v.desc.loop && v.pos >= v.desc.clip->frames() - 1e-3);
    });
    if (frames > 0) {
        for (float& s : m_buffer) s = std::clamp(s, -1.f, 1.f);
        m_device->Submit(m_buffer.data(), frames);
    } else if (m_device->rendersAudio()) {
        m_device->Submit(nullptr, 0);
    }
}

void AudioSystem::OnEndOfFrame(World& world) {
    Mix(world.deltaTime());
}

}  // namespace tf
