// Music loops: 16 s at 120 beats per minute (eight bars), four chords of two bars each. Notes
// that ring past the end wrap to the start, so the loops repeat without a seam.
#include <cmath>

#include "tools/synth/Sounds.h"

namespace synth {
namespace {

// 60 s / 120 beats.
constexpr float kBeat = 0.5f;
// Four chords of 4 s, or 32 beats; both loops below step their chords by that 4 s.
constexpr float kLoop = 16.f;
using Chord = std::vector<float>;  // MIDI notes

// Rounds to the nearest sample: 0.125 s is 2756.25 samples and gives 2756. Callers pass absolute
// start times, so the rounding does not add up from note to note.
size_t At(float seconds) {
    return size_t(std::lround(seconds * kRate));
}

// Three saws 0.4% apart beat slowly against each other, and the phase offsets keep their jumps
// from lining up at the start.
void Pad(Buffer& b, float start, float length, float note, float gain) {
    OnePole lp;
    const float f = MidiHz(note);
    // The extra 0.8 s is the release passed to Asr below; change both together or the tail is cut
    // short. The last menu pad starts at 12 s and ends at 16.4, so 0.4 s of it wraps to the start.
    const float total = length + 0.8f;
    for (size_t i = 0; i < At(total); ++i) {
        const float t = float(i) / kRate;
        const float v = Saw(f * t) + Saw(f * 1.004f * t + 0.3f) + Saw(f * 0.996f * t + 0.6f);
        b.Add(At(start) + i, gain * lp.Low(v, 900) * Asr(t, length, 0.5f, 0.8f));
    }
}

void Pluck(Buffer& b, float start, float note, float gain, float decay, bool bright) {
    OnePole lp;
    const float f = MidiHz(note);
    // After five decay times the envelope is down to e^-5, about 0.7%, so stopping there is barely
    // heard.
    for (size_t i = 0; i < At(decay * 5); ++i) {
        const float t = float(i) / kRate;
        const float v = bright ? Saw(f * t) : Triangle(f * t);
        b.Add(At(start) + i, gain * lp.Low(v, bright ? 3000 : 2000) * Env(t, 0.003f, decay));
    }
}

void Bass(Buffer& b, float start, float length, float note, float gain, bool square) {
    OnePole lp;
    const float f = MidiHz(note);
    // The 0.05 s matches the release in Asr, so the note reaches zero before the loop ends.
    for (size_t i = 0; i < At(length + 0.05f); ++i) {
        const float t = float(i) / kRate;
        const float v = square ? Square(f * t) : Sine(f * t) + 0.3f * Sine(2 * f * t);
        b.Add(At(start) + i, gain * lp.Low(v, 500) * Asr(t, length, 0.01f, 0.05f));
    }
}

void Kick(Buffer& b, float start, float gain) {
    float ph = 0;
    for (size_t i = 0; i < At(0.3f); ++i) {
        const float t = float(i) / kRate;
        // Falls from 160 Hz towards 50 Hz. The phase is summed because the frequency changes with
        // each sample.
        ph += (50 + 110 * std::exp(-t / 0.03f)) / kRate;
        b.Add(At(start) + i, gain * Sine(ph) * Env(t, 0.001f, 0.09f));
    }
}

// Takes the noise by reference: each hit carries on from the last one, so repeated hits do not
// sound identical.
void Snare(Buffer& b, float start, float gain, Noise& n) {
    Svf f;
    for (size_t i = 0; i < At(0.25f); ++i) {
        const float t = float(i) / kRate;
        f.Run(n.Next(), 2500, 0.8f);
        b.Add(At(start) + i, gain * (f.band() * Env(t, 0.001f, 0.06f) +
                                     0.4f * Sine(190 * t) * Env(t, 0.001f, 0.04f)));
    }
}

void Hat(Buffer& b, float start, float gain, Noise& n) {
    OnePole lp;
    for (size_t i = 0; i < At(0.08f); ++i) {
        const float t = float(i) / kRate;
        const float x = n.Next();
        // Subtracting the low-passed copy leaves the high part of the noise, which works only if
        // both terms use the same `x`.
        b.Add(At(start) + i, gain * (x - lp.Low(x, 6000)) * Env(t, 0.0005f, 0.015f));
    }
}

}  // namespace

Buffer MenuMusic() {
    Buffer b(kLoop, true);
    const Chord chords[] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};  // Am F C G
    const int arp[] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int c = 0; c < 4; ++c) {
        const float start = c * 4.f;
        // 3.6 s plus the 0.8 s release overlaps the next chord by 0.4 s, which blends the changes.
        for (float n : chords[c]) Pad(b, start, 3.6f, n, 0.10f);
        Bass(b, start, 1.9f, chords[c][0] - 12, 0.35f, false);
        Bass(b, start + 2, 1.9f, chords[c][0] - 12, 0.30f, false);
        // Sixteen notes of 0.25 s fill the 4 s, running the eight-step pattern twice.
        for (int s = 0; s < 16; ++s)
            Pluck(b, start + s * 0.25f, chords[c][size_t(arp[s % 8])] + 12, 0.16f, 0.18f, false);
    }
    // Has to come last, since wrapped tails still add to the start of the buffer until the final
    // note is in.
    b.Normalize(0.8f);
    return b;
}

Buffer PlayMusic() {
    Buffer b(kLoop, true);
    // Snare and Hat draw from this one stream, so adding, dropping or reordering their calls
    // changes the noise of the hits that follow.
    Noise n(77);
    const Chord chords[] = {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}};  // Em C G D
    const int arp[] = {0, 1, 2, 1};
    for (int c = 0; c < 4; ++c) {
        const float start = c * 4.f;
        for (float note : chords[c]) Pad(b, start, 3.8f, note, 0.05f);
        for (int e = 0; e < 16; ++e) {
            // Two octaves below the chord's root, with each fourth note a fifth higher: 52 gives
            // 28, 28, 28, 35.
            const float root = chords[c][0] - 24 + (e % 4 == 3 ? 7 : 0);
            Bass(b, start + e * 0.25f, 0.2f, root, 0.22f, true);
        }
        // Thirty-two notes of 0.125 s fill the 4 s, in turns of four notes one octave up and four
        // notes two octaves up.
        for (int s = 0; s < 32; ++s)
            Pluck(b, start + s * 0.125f, chords[c][size_t(arp[s % 4])] + (s % 8 < 4 ? 12 : 24),
                  0.09f, 0.07f, true);
        for (int beat = 0; beat < 8; ++beat) {
            const float t = start + beat * kBeat;
            Kick(b, t, 0.6f);
            // Counting from 0, the odd beats are the second and fourth of each bar; the hat
            // follows half a beat, 0.25 s, after every beat.
            if (beat % 2 == 1) Snare(b, t, 0.35f, n);
            Hat(b, t + kBeat / 2, 0.25f, n);
        }
    }
    b.Normalize(0.8f);
    return b;
}

}  // namespace synth
