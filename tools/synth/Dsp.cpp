/*
 * Scales a finished buffer to a chosen peak and writes samples as a mono 16-bit WAV file, which is
 * assembled in memory, low byte first, and written in one go.
 */
#include "tools/synth/Dsp.h"

#include <algorithm>
#include <cstdio>

namespace synth {

void Buffer::Normalize(float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent or empty buffer has a peak of 0 and is left alone, which avoids dividing by zero.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

bool WriteWav16(const std::string& path, const std::vector<float>& samples, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = path + ": cannot write";
        return false;
    }
    std::vector<unsigned char> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255);
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(v & 255);
        b.push_back(v >> 8);
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    tag("RIFF");
    // 36 counts the header bytes after this field: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk's own header.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (float v : samples) {
        // Without the clamp, a sample above 1 would wrap to a negative value in the 16-bit cast.
        const long q = std::lround(std::clamp(v, -1.f, 1.f) * 32767.f);
        u16(uint16_t(int16_t(q)));
    }
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first in the test so that the file is closed even after a short write; it can
    // also report a late write error.
    if (std::fclose(f) != 0 || !ok) {
        if (error) *error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace synth
