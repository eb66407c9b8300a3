// Where mixed sound goes. The null device consumes nothing (headless runs and CI); the SDL device
// queues the mixed stereo frames to the sound card. Both see the same voices and bookkeeping.
#pragma once

#include <memory>

namespace tf {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual int sampleRate() const = 0;
    // False: mixing can be skipped (only positions advance).
    virtual bool rendersAudio() const = 0;
    // Stereo interleaved float frames for the frame just run; `frames` may be 0.
    virtual void Submit(const float* stereo, int frames) = 0;
};

std::unique_ptr<AudioDevice> CreateNullAudioDevice(int sampleRate = 44100);
// Null when no device can be opened (the reason is logged).
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();

}  // namespace tf
