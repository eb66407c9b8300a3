// libFuzzer entry for audio clips: any bytes as a WAV and as an Ogg Vorbis file must give a
// clean error or a clip whose sample data matches its channel count.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace {

void Check(const char* what, const std::shared_ptr<tf::AudioClip>& clip, const std::string& error) {
    if (!clip) {
        if (!error.empty()) return;
        std::fprintf(stderr, "fuzz_audio_clip: %s refused without a reason\n", what);
        std::abort();
    }
    const bool ok = (clip->channels == 1 || clip->channels == 2) && clip->sampleRate > 0 &&
                    clip->samples.size() % size_t(clip->channels) == 0;
    if (!ok) {
        std::fprintf(stderr, "fuzz_audio_clip: %s gave %d channels at %d Hz, %zu samples\n", what,
                     clip->channels, clip->sampleRate, clip->samples.size());
        std::abort();
    }
    (void)clip->Sample(clip->frames() / 2.0, clip->channels - 1, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        tf::Log::SetConsoleEnabled(std::getenv("FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)init;
    const std::vector<unsigned char> bytes(data, data + size);
    std::string error;
    Check("a WAV file", tf::DecodeWav(bytes, "fuzz.wav", &error), error);
    error.clear();
    Check("an Ogg file", tf::DecodeOgg(bytes, "fuzz.ogg", &error), error);
    return 0;
}
