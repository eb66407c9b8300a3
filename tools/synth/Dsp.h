// Small deterministic building blocks for the sound generator: oscillators, noise, envelopes,
// filters and a looping mix buffer. Everything is plain float maths and a fixed-seed noise
// source, so the same build writes the same files every time.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;

// xorshift32: fixed seed per sound, so each file is reproducible on its own.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_s(seed ? seed : 1) {}
    float Next() {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 17;
        m_s ^= m_s << 5;
        return float(m_s) / 2147483648.f - 1.f;
    }

private:
    uint32_t m_s;
};

inline float Sine(float phase) {
    return std::sin(2 * kPi * phase);
}
inline float Saw(float phase) {
    return 2 * (phase - std::floor(phase + 0.5f));
}
inline float Square(float phase, float duty = 0.5f) {
    return phase - std::floor(phase) < duty ? 1.f : -1.f;
}
inline float Triangle(float phase) {
    return 1 - 4 * std::fabs(phase - std::floor(phase + 0.5f));
}

// Exponential decay from 1 with the given time constant, after a short linear attack.
inline float Env(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Attack-sustain-release envelope over a note of `length` seconds.
inline float Asr(float t, float length, float attack, float release) {
    if (t < 0 || t > length + release) return 0;
    if (t < attack) return t / attack;
    if (t <= length) return 1;
    return 1 - (t - length) / release;
}

class OnePole {
public:
    float Low(float x, float cutoffHz) {
        const float a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
        m_y += a * (x - m_y);
        return m_y;
    }

private:
    float m_y = 0;
};

// Chamberlin state-variable filter: low / band outputs with resonance.
class Svf {
public:
    void Run(float x, float cutoffHz, float q) {
        const float f = 2 * std::sin(kPi * std::fmin(cutoffHz, kRate / 6.f) / kRate);
        m_low += f * m_band;
        const float high = x - m_low - m_band / q;
        m_band += f * high;
    }
    float low() const { return m_low; }
    float band() const { return m_band; }

private:
    float m_low = 0, m_band = 0;
};

inline float MidiHz(float note) {
    return 440.f * std::pow(2.f, (note - 69) / 12.f);
}

// Mono buffer; Add past the end wraps to the start when the buffer is a loop, so note tails
// continue seamlessly over the loop point.
struct Buffer {
    std::vector<float> s;
    bool loop = false;
    explicit Buffer(float seconds, bool isLoop = false)
        : s(size_t(std::lround(seconds * kRate)), 0.f), loop(isLoop) {}
    void Add(size_t i, float v) {
        if (i < s.size())
            s[i] += v;
        else if (loop)
            s[i % s.size()] += v;
    }
    void Normalize(float peak);
};

bool WriteWav16(const std::string& path, const std::vector<float>& samples, std::string* error);

}  // namespace synth
