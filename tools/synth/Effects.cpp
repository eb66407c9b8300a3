// Sound effects: short, punchy, built from noise bursts, sweeps and simple tones.
#include <cmath>

#include "tools/synth/Sounds.h"

namespace synth {
namespace {

// Time comes from the index rather than a running sum, so rounding errors do not build up over a
// long sound.
float T(size_t i) {
    return float(i) / kRate;
}

Buffer Click() {
    Buffer b(0.06f);
    Noise n(11);
    OnePole lp;
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        // `ph` counts cycles, not radians: 1800 / 22050 adds about 0.082 of a cycle per sample.
        ph += 1800.f / kRate;
        b.s[i] =
            Sine(ph) * Env(t, 0.001f, 0.012f) + lp.Low(n.Next(), 4000) * Env(t, 0.0005f, 0.004f);
    }
    b.Normalize(0.7f);
    return b;
}

// `pitch` scales both the filter cutoff and the starting pitch of the thump, while `seed` changes
// the noise, so two steps can differ in grain as well as in tone.
Buffer Footstep(uint32_t seed, float pitch) {
    Buffer b(0.16f);
    Noise n(seed);
    Svf f;
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        f.Run(n.Next(), 700 * pitch, 1.2f);
        // Adds up the momentary frequency, which falls from 90 to 58 Hz over 0.16 s at pitch 1.
        // Sine of frequency times t would glide twice as fast, since t would then count in both
        // factors.
        ph += (90 * pitch - 200 * t) / kRate;
        b.s[i] = f.low() * Env(t, 0.002f, 0.03f) + 0.6f * Sine(ph) * Env(t, 0.002f, 0.04f);
    }
    b.Normalize(0.6f);
    return b;
}

// Exactly 110 cycles of 55 Hz and 4 of the 2 Hz wobble in 2 s, so the loop has no seam.
Buffer EngineHum() {
    Buffer b(2.0f, true);
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        const float wobble = 1 + 0.15f * Sine(2 * t);
        // These also close on the loop: in 2 s, 110 Hz makes 220 cycles and 27.5 Hz makes 55. Any
        // new frequency here needs a whole number of cycles in 2 s.
        const float v =
            0.5f * Saw(55 * t) + 0.3f * Saw(110 * t + 0.25f) + 0.25f * Square(27.5f * t);
        b.s[i] = v * wobble;
    }
    // Smooth the buzz with a circular two-pass average so the loop point stays clean.
    std::vector<float> out(b.s.size());
    const int w = 6;
    for (size_t i = 0; i < b.s.size(); ++i) {
        float sum = 0;
        // Adding the size keeps the index from dropping below zero before the modulo: for i = 0
        // and k = -6 it becomes 44094 of 44100. The unsigned form of a negative `k` wraps round to
        // the same sum.
        for (int k = -w; k <= w; ++k) sum += b.s[(i + b.s.size() + size_t(k)) % b.s.size()];
        out[i] = sum / (2 * w + 1);
    }
    // Replaced only now, because each average has to read unsmoothed neighbours.
    b.s = out;
    b.Normalize(0.6f);
    return b;
}

Buffer JetBoost() {
    Buffer b(1.2f);
    Noise n(23);
    Svf f;
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        // Climbs from 400 to 3400 Hz, which stays under the 3675 Hz (kRate / 6) where Svf caps its
        // cutoff.
        const float sweep = 400 + 3000 * (t / 1.2f);
        f.Run(n.Next(), sweep, 3);
        ph += (150 + 250 * t) / kRate;
        // The 0.9 s hold and 0.3 s release add up to the buffer's 1.2 s, so the sound fades out
        // just as it ends.
        b.s[i] = (f.band() + 0.2f * Saw(ph)) * Asr(t, 0.9f, 0.08f, 0.3f);
    }
    b.Normalize(0.8f);
    return b;
}

Buffer Laser() {
    Buffer b(0.28f);
    float ph = 0, ph2 = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        // Drops from 1800 Hz towards 300; after 0.05 s it is at about 852. The second phase
        // follows at 1.5 times this, a fifth above.
        const float f = 300 + 1500 * std::exp(-t / 0.05f);
        ph += f / kRate;
        ph2 += f * 1.5f / kRate;
        b.s[i] = (0.7f * Square(ph, 0.3f) + 0.3f * Sine(ph2)) * Env(t, 0.002f, 0.08f);
    }
    b.Normalize(0.6f);
    return b;
}

Buffer Missile() {
    Buffer b(0.9f);
    Noise n(37);
    Svf f;
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        // Over 0.9 s the cutoff falls from 2500 to 880 Hz, and the tone below it from 900 to 360
        // Hz.
        f.Run(n.Next(), 2500 - 1800 * t, 2);
        ph += (900 - 600 * t) / kRate;
        b.s[i] = (f.band() + 0.25f * Triangle(ph)) * Env(t, 0.03f, 0.35f);
    }
    b.Normalize(0.8f);
    return b;
}

Buffer Explosion() {
    Buffer b(1.6f);
    Noise n(41);
    Svf f;
    OnePole rumble;
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        // One noise sample feeds both filters, so the blast and the rumble come from the same
        // signal.
        const float x = n.Next();
        f.Run(x, 3000 * std::exp(-t / 0.25f) + 150, 0.9f);
        ph += (60 - 25 * t) / kRate;
        b.s[i] = f.low() * Env(t, 0.003f, 0.45f) + 0.8f * Sine(ph) * Env(t, 0.005f, 0.3f) +
                 0.5f * rumble.Low(x, 120) * Env(t, 0.01f, 0.8f);
    }
    b.Normalize(0.95f);
    return b;
}

Buffer Hit(uint32_t seed, float tone) {
    Buffer b(0.18f);
    Noise n(seed);
    Svf f;
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        f.Run(n.Next(), 1800, 1.5f);
        // The tone loses 72 Hz over the 0.18 s, so 120 ends near 48. A `tone` under 72 would go
        // below zero and run the phase backwards.
        ph += (tone - 400 * t) / kRate;
        b.s[i] = f.band() * Env(t, 0.001f, 0.03f) + 0.7f * Square(ph) * Env(t, 0.001f, 0.035f);
    }
    b.Normalize(0.8f);
    return b;
}

Buffer Pickup() {
    Buffer b(0.5f);
    const float notes[] = {MidiHz(81), MidiHz(88)};  // A5 then E6
    for (int k = 0; k < 2; ++k) {
        const size_t start = size_t(k * 0.08f * kRate);
        // The second note starts about 1764 samples in; the shorter count keeps `start + i` inside
        // the buffer, which is written directly here and not through Add.
        for (size_t i = 0; i < b.s.size() - start; ++i) {
            const float t = T(i);
            const float f = notes[k];
            b.s[start + i] += (Sine(f * t) + 0.3f * Sine(2 * f * t) + 0.1f * Sine(3.01f * f * t)) *
                              Env(t, 0.002f, 0.15f);
        }
    }
    b.Normalize(0.7f);
    return b;
}

Buffer TransformWhoosh() {
    Buffer b(1.1f);
    Noise n(53);
    Svf f;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        const float u = t / 1.1f;
        // The sweep and the loudness share one half sine, quiet at both ends. Its peak of 4300 Hz
        // is above Svf's cap, so the cutoff levels off at 3675 around the middle.
        f.Run(n.Next(), 300 + 4000 * std::sin(kPi * u), 4);
        // Mechanical clicks every 90 ms while the parts move.
        const float tick = std::fmod(t, 0.09f);
        // The envelope restarts with each `tick`. The gate closes at 0.88 s, so the last click is
        // the one at 0.81 s.
        const float clank = Square(1200 * t) * Env(tick, 0.0005f, 0.006f) * (u < 0.8f ? 0.5f : 0);
        b.s[i] = f.band() * std::sin(kPi * u) + clank;
    }
    b.Normalize(0.8f);
    return b;
}

Buffer Alert() {
    Buffer b(0.7f);
    float ph = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const float t = T(i);
        // The 0.7 s hold four steps of 0.175 s, alternating 880 and 660 Hz. The envelope uses the
        // time within the step and ends after 0.16 s, leaving a short gap before the next.
        const int step = int(t / 0.175f);
        ph += (step % 2 ? 660.f : 880.f) / kRate;
        const float local = t - step * 0.175f;
        b.s[i] = Square(ph, 0.4f) * Asr(local, 0.14f, 0.005f, 0.02f);
    }
    b.Normalize(0.55f);
    return b;
}

}  // namespace

// The list is built on the first call and shared by later ones. It holds functions, so no sound is
// computed here; the lambdas fix the seed and tone for generators that serve several names.
const std::vector<Recipe>& Effects() {
    static const std::vector<Recipe> list = {
        {"click", Click},
        {"footstep1", [] { return Footstep(101, 1.0f); }},
        {"footstep2", [] { return Footstep(202, 1.15f); }},
        {"engine_hum", EngineHum},
        {"jet_boost", JetBoost},
        {"laser", Laser},
        {"missile", Missile},
        {"explosion", Explosion},
        {"hit", [] { return Hit(301, 220); }},
        {"punch_right", [] { return Hit(302, 180); }},
        {"punch_left", [] { return Hit(303, 160); }},
        {"kick", [] { return Hit(304, 120); }},
        {"pickup", Pickup},
        {"transform", TransformWhoosh},
        {"alert", Alert},
    };
    return list;
}

}  // namespace synth
