// Audio clips: decoded sample data (float, mono or stereo interleaved) with its rate. Loaded from
// WAV (PCM 8/16/24/32-bit or 32-bit float) and Ogg Vorbis files; clips are immutable and shared.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tf {

class AudioClip {
public:
    static constexpr const char* kAssetKind = "audioclip";
    std::string name;
    int channels = 1;
    int sampleRate = 22050;
    std::vector<float> samples;  // frames * channels, interleaved

    int frames() const { return channels > 0 ? int(samples.size() / size_t(channels)) : 0; }
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.f; }
    // Sample of `channel` at fractional frame `pos`, linearly interpolated; 0 outside the clip
    // (or wrapped when `loop`).
    float Sample(double pos, int channel, bool loop) const;

    // A clip of `seconds` of silence: for tests and placeholders built in code.
    static std::shared_ptr<AudioClip> Silence(const std::string& name, float seconds,
                                              int sampleRate = 22050);
};

// Decoders; errors name the file and what is wrong. Inputs over 64 MB are refused.
std::shared_ptr<AudioClip> DecodeWav(const std::vector<unsigned char>& bytes,
                                     const std::string& origin, std::string* error);
std::shared_ptr<AudioClip> DecodeOgg(const std::vector<unsigned char>& bytes,
                                     const std::string& origin, std::string* error);
// By the extension of `origin` (.wav / .ogg).
std::shared_ptr<AudioClip> DecodeAudioClip(const std::vector<unsigned char>& bytes,
                                           const std::string& origin, std::string* error);
// By extension (.wav / .ogg).
std::shared_ptr<AudioClip> LoadAudioClipFile(const std::string& path, std::string* error);

}  // namespace tf
