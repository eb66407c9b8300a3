#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <vector>

#include "engine/core/Log.h"

namespace tf {
namespace {

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int rate) : m_rate(rate) {}
    int sampleRate() const override { return m_rate; }
    bool rendersAudio() const override { return false; }
    void Submit(const float*, int) override {}

private:
    int m_rate;
};

// Queue-mode SDL device fed from the main thread once per frame, so the mixer never runs on the
// audio thread. Game time and the sound card's clock drift apart: the queue is padded with
// silence when it runs low and a frame's audio is dropped when it runs far ahead.
class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(SDL_AudioDeviceID id, int rate) : m_id(id), m_rate(rate) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(m_id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int sampleRate() const override { return m_rate; }
    bool rendersAudio() const override { return true; }
    void Submit(const float* stereo, int frames) override {
        const Uint32 bytesPerFrame = 2 * sizeof(float);
        const Uint32 queued = SDL_GetQueuedAudioSize(m_id) / bytesPerFrame;
        const Uint32 low = Uint32(m_rate / 20), high = Uint32(m_rate / 4);
        if (queued < low) {
            m_silence.assign(size_t(low - queued) * 2, 0.f);
            SDL_QueueAudio(m_id, m_silence.data(), Uint32(m_silence.size() * sizeof(float)));
        }
        if (frames > 0 && queued < high)
            SDL_QueueAudio(m_id, stereo, Uint32(frames) * bytesPerFrame);
    }

private:
    SDL_AudioDeviceID m_id;
    int m_rate;
    std::vector<float> m_silence;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateNullAudioDevice(int sampleRate) {
    return std::make_unique<NullAudioDevice>(sampleRate);
}

std::unique_ptr<AudioDevice> CreateSdlAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("audio: cannot start SDL audio (", SDL_GetError(), "); no sound");
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Log::Warning("audio: cannot open an audio device (", SDL_GetError(), "); no sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    Log::Info("audio: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?",
              " device at ", have.freq, " Hz");
    return std::make_unique<SdlAudioDevice>(id, have.freq);
}

}  // namespace tf
