/*
 * One shared xoshiro128** state feeds every draw, so the same seed and the same order of calls
 * repeat the same sequence. The two insideUnit functions redraw until a point fits, so they use a
 * varying number of draws.
 */
#include "engine/core/Random.h"

namespace tf {
namespace {

uint32_t g_s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    g_s[0] = uint32_t(a);
    g_s[1] = uint32_t(a >> 32);
    g_s[2] = uint32_t(b);
    // An all-zero state would yield only zeros; the set bit rules it out.
    g_s[3] = uint32_t(b >> 32) | 1u;
}

uint32_t Random::NextU32() {
    const uint32_t result = Rotl(g_s[1] * 5, 7) * 9;
    const uint32_t t = g_s[1] << 9;
    g_s[2] ^= g_s[0];
    g_s[3] ^= g_s[1];
    g_s[1] ^= g_s[2];
    g_s[0] ^= g_s[3];
    g_s[2] ^= t;
    g_s[3] = Rotl(g_s[3], 11);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
    // Scales a 32-bit draw to the span: 0x80000000 with span 10 gives 5. The 64-bit arithmetic
    // keeps wide ranges from overflowing.
    return int(int64_t(min) + int64_t((uint64_t(NextU32()) * span) >> 32));
}

float Random::value() {
    // Both 0 and 1 can come out, as the divisor is the largest 24-bit value.
    return float(NextU32() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::eulerAngles() {
    // Dividing by 2^24 instead keeps 360 itself out.
    auto a = [] { return float(NextU32() >> 8) / float(1u << 24) * 360.0f; };
    float x = a(), y = a(), z = a();
    return {x, y, z};
}

Quaternion Random::rotation() {
    return math::Euler(eulerAngles());
}

}  // namespace tf
