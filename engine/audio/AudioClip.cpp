/*
 * Decodes WAV and Ogg Vorbis bytes into interleaved float samples and reads them back at
 * fractional positions. LoadAudioClipFile reads a whole file and passes it to DecodeAudioClip,
 * which picks a decoder by extension; each decoder then checks the signature itself. Failures go
 * through Fail, so callers get a null pointer and, if they passed an error string, a message
 * starting with the origin. Sizes and formats are checked before sample storage is allocated.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace tf {
namespace {

// 64 MiB; this also keeps the size within the int that stb_vorbis takes.
constexpr size_t kMaxBytes = 64u << 20;

// Little-endian whatever the host. The top byte is widened to unsigned first, since shifting it as
// an int could reach the sign bit.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

std::shared_ptr<AudioClip> Fail(std::string* error, const std::string& origin,
                                const std::string& what) {
    if (error) *error = origin + ": " + what;
    return nullptr;
}

// "audio/laser.wav" gives "laser"; only the last extension is removed, so "a.b.wav" gives "a.b".
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = b.rfind('.');
    return dot == std::string::npos ? b : b.substr(0, dot);
}

}  // namespace

// `channel` is not checked and must lie in 0..channels-1.
float AudioClip::Sample(double pos, int channel, bool loop) const {
    const int n = frames();
    if (n == 0) return 0;
    if (loop) {
        pos = std::fmod(pos, double(n));
        // fmod keeps the sign of its first argument: with 4 frames, -0.5 becomes 3.5.
        if (pos < 0) pos += n;
    } else if (pos < 0 || pos >= n) {
        return 0;
    }
    const int i = int(pos);
    const float f = float(pos - i);
    int j = i + 1;
    // Past the last frame a loop blends into frame 0, while a one-shot holds its last sample. With
    // 4 frames, position 3.5 gives the mean of frames 3 and 0 when looping, and frame 3 alone
    // otherwise.
    if (j >= n) j = loop ? 0 : i;
    const float a = samples[size_t(i) * size_t(channels) + size_t(channel)];
    const float b = samples[size_t(j) * size_t(channels) + size_t(channel)];
    return a + (b - a) * f;
}

std::shared_ptr<AudioClip> AudioClip::Silence(const std::string& name, float seconds, int rate) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = rate;
    c->samples.assign(size_t(std::lround(double(seconds) * rate)), 0.f);
    return c;
}

std::shared_ptr<AudioClip> DecodeWav(const std::vector<unsigned char>& b, const std::string& origin,
                                     std::string* error) {
    if (b.size() > kMaxBytes) return Fail(error, origin, "file too large");
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return Fail(error, origin, "not a RIFF/WAVE file");
    int format = -1, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    // Walks the chunks after the 12-byte RIFF header. Samples are converted only after the walk,
    // so fmt and data may come in either order.
    for (size_t at = 12; at + 8 <= b.size();) {
        const unsigned char* h = b.data() + at;
        const size_t size = U32(h + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap, whereas
        // adding a huge `size` to an offset might. A cut-off chunk other than data just ends the
        // walk, keeping what was already found.
        if (size > b.size() - body) {
            if (!std::memcmp(h, "data", 4)) return Fail(error, origin, "truncated data chunk");
            break;
        }
        if (!std::memcmp(h, "fmt ", 4)) {
            if (size < 16) return Fail(error, origin, "short fmt chunk");
            format = U16(b.data() + body);
            channels = U16(b.data() + body + 2);
            rate = int(U32(b.data() + body + 4));
            bits = U16(b.data() + body + 14);
            // The extensible format stores the real format code at the start of its sub-format
            // field, 24 bytes in, hence the need for 26 bytes.
            if (format == 0xFFFE && size >= 26) format = U16(b.data() + body + 24);
        } else if (!std::memcmp(h, "data", 4)) {
            data = b.data() + body;
            dataSize = size;
        }
        // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    if (format < 0) return Fail(error, origin, "missing fmt chunk");
    if (!data) return Fail(error, origin, "missing data chunk");
    if (channels < 1 || channels > 2)
        return Fail(error, origin, std::to_string(channels) + " channels (1 or 2 supported)");
    // A stored rate too large for int turns negative and is refused here as well.
    if (rate < 1000 || rate > 192000)
        return Fail(error, origin, "sample rate " + std::to_string(rate) + " out of range");
    // Format 1 is PCM and 3 is IEEE float. Restricting `bits` here also keeps bytesPer from being
    // zero below.
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        return Fail(error, origin,
                    "unsupported sample format " + std::to_string(format) + " with " +
                        std::to_string(bits) + " bits (PCM 8/16/24/32 or float 32)");
    const size_t bytesPer = size_t(bits / 8);
    // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    const size_t count = dataSize / bytesPer / size_t(channels) * size_t(channels);
    auto clip = std::make_shared<AudioClip>();
    clip->name = BaseName(origin);
    clip->channels = channels;
    clip->sampleRate = rate;
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * bytesPer;
        float v = 0;
        if (flt) {
            uint32_t u = U32(p);
            std::memcpy(&v, &u, 4);
            // One NaN or infinity would spread through interpolation and mixing, so it becomes
            // silence.
            if (!std::isfinite(v)) v = 0;
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with its midpoint at 128: 0 gives -1, 128 gives 0.
            v = (float(p[0]) - 128.f) / 128.f;
        } else if (bits == 16) {
            v = float(int16_t(U16(p))) / 32768.f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word so that shifting back extends the sign:
            // FF FF FF becomes FFFFFF00, then -1.
            int32_t s =
                int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >>
                8;
            v = float(s) / 8388608.f;
        } else {
            v = float(double(int32_t(U32(p))) / 2147483648.0);
        }
        clip->samples[i] = v;
    }
    return clip;
}

std::shared_ptr<AudioClip> DecodeOgg(const std::vector<unsigned char>& b, const std::string& origin,
                                     std::string* error) {
    if (b.size() > kMaxBytes) return Fail(error, origin, "file too large");
    if (b.size() < 4 || std::memcmp(b.data(), "OggS", 4))
        return Fail(error, origin, "not an Ogg file");
    int channels = 0, rate = 0;
    short* out = nullptr;
    // `frames` counts samples per channel. The library allocates `out` with malloc, so each path
    // from here has to free it.
    const int frames = stb_vorbis_decode_memory(b.data(), int(b.size()), &channels, &rate, &out);
    if (frames < 0 || !out) {
        std::free(out);
        return Fail(error, origin, "cannot decode Ogg Vorbis data");
    }
    if (channels < 1 || channels > 2) {
        std::free(out);
        return Fail(error, origin, std::to_string(channels) + " channels (1 or 2 supported)");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = BaseName(origin);
    clip->channels = channels;
    clip->sampleRate = rate;
    clip->samples.resize(size_t(frames) * size_t(channels));
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = float(out[i]) / 32768.f;
    std::free(out);
    return clip;
}

std::shared_ptr<AudioClip> LoadAudioClipFile(const std::string& path, std::string* error) {
    // Opened at the end so that tellg gives the size, which is checked before the buffer is
    // allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Fail(error, path, "cannot open audio file");
    const std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > kMaxBytes) return Fail(error, path, "file too large");
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) return Fail(error, path, "cannot read audio file");
    return DecodeAudioClip(bytes, path, error);
}

std::shared_ptr<AudioClip> DecodeAudioClip(const std::vector<unsigned char>& bytes,
                                           const std::string& origin, std::string* error) {
    // Case-sensitive, and only the name decides: Ogg data named .wav is refused by DecodeWav's
    // signature check, not passed to the other decoder.
    auto ends = [&](const char* ext) {
        const size_t n = std::strlen(ext);
        return origin.size() >= n && origin.compare(origin.size() - n, n, ext) == 0;
    };
    if (ends(".ogg")) return DecodeOgg(bytes, origin, error);
    if (ends(".wav")) return DecodeWav(bytes, origin, error);
    return Fail(error, origin, "unknown audio file type (.wav or .ogg)");
}

}  // namespace tf
