/*
 * Paints square RGBA textures on the CPU from a one-line text. FromText lets Parse turn the text
 * into a TextureDescriptor, hands that to Generate and names the result after the text. Generate
 * works out each pixel from its coordinates and the descriptor alone, so equal descriptors give
 * equal pictures. The noise and camo kinds sum octaves of interpolated lattice noise that wraps at
 * the texture's edge. Range checks sit in Parse; Generate relies on them, so a descriptor filled
 * in by hand must keep the same limits.
 */
#include "engine/render/ProceduralTexture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tf {
namespace {

// Unsigned overflow wraps by definition in C++, so the mixing is well defined and a given cell and
// seed give the same value in each run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Smooth value noise in 0..1, tiling with period `period` cells.
float ValueNoise(float x, float y, int period, uint32_t seed) {
    // floor, not a plain cast, keeps fx and fy in 0..1 for negative input too: -0.25 belongs to
    // cell -1 with fraction 0.75.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = x - float(xi), fy = y - float(yi);
    // The double modulo folds any cell index into 0..period-1: with period 8, index 8 becomes 0
    // and -1 becomes 7. The last cell thus blends towards the first, which makes the noise tile.
    auto at = [&](int i, int j) {
        uint32_t px = uint32_t(((i % period) + period) % period);
        uint32_t py = uint32_t(((j % period) + period) % period);
        return float(Hash(px, py, seed) & 0xFFFF) / 65535.0f;
    };
    // Smoothstep weights have zero slope at 0 and 1, so no crease shows at cell borders; a
    // fraction of 0.25 becomes 0.15625.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    float bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Adds three octaves weighted 0.5, 0.25 and 0.125, then divides by their sum, 0.875, to return to
// 0..1. The period must double along with the coordinates, or the finer octaves would stop
// wrapping at the texture's edge.
float Fractal(float x, float y, int period, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < 3; ++o) {
        sum += ValueNoise(x, y, period, seed + uint32_t(o) * 101u) * amp;
        norm += amp;
        x *= 2, y *= 2, period *= 2, amp *= 0.5f;
    }
    return sum / norm;
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Succeeds only if the whole string is one number in range for long, so "12px", "+5" and an empty
// value are refused.
bool ParseInt(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::optional<Color> ProceduralTexture::ParseColor(const std::string& t) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
    float ch[4] = {1, 1, 1, 1};
    // Runs three times for "#rrggbb" and four times for "#rrggbbaa"; without the last pair, alpha
    // keeps its initial 1.
    for (size_t i = 0; i * 2 + 1 < t.size(); ++i) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(t.data() + 1 + i * 2, t.data() + 3 + i * 2, v, 16);
        // from_chars stops quietly at the first bad digit, so "1g" would pass as 1 without the
        // pointer test.
        if (ec != std::errc() || p != t.data() + 3 + i * 2) return std::nullopt;
        ch[i] = float(v) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::optional<TextureDescriptor> TextureDescriptor::Parse(const std::string& text,
                                                          std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<TextureDescriptor> {
        if (error) *error = "texture descriptor '" + text + "': " + why;
        return std::nullopt;
    };
    std::istringstream in(text);
    std::string kind;
    if (!(in >> kind)) return fail("empty");
    TextureDescriptor d;
    if (kind == "solid")
        d.kind = Kind::Solid;
    else if (kind == "stripes")
        d.kind = Kind::Stripes;
    else if (kind == "checks")
        d.kind = Kind::Checks;
    else if (kind == "noise")
        d.kind = Kind::Noise;
    else if (kind == "camo")
        d.kind = Kind::Camo;
    else
        return fail("unknown kind '" + kind + "' (solid, stripes, checks, noise, camo)");
    std::string kv;
    // Pairs may come in any order, and a repeated key overwrites the earlier value. Whitespace
    // separates pairs, so none may stand around the '='. Keys the chosen kind does not use are
    // still checked.
    while (in >> kv) {
        auto eq = kv.find('=');
        if (eq == std::string::npos) return fail("expected key=value, got '" + kv + "'");
        std::string key = kv.substr(0, eq), val = kv.substr(eq + 1);
        long n = 0;
        if (key == "a" || key == "b" || key == "c") {
            auto c = ProceduralTexture::ParseColor(val);
            if (!c) return fail("bad colour '" + val + "' (use #rrggbb or #rrggbbaa)");
            (key == "a" ? d.a : key == "b" ? d.b : d.c) = *c;
        } else if (key == "size") {
            if (!ParseInt(val, n) || n < 1 || n > 2048) return fail("size must be 1..2048");
            d.size = int(n);
        } else if (key == "count") {
            if (!ParseInt(val, n) || n < 1 || n > 1024) return fail("count must be 1..1024");
            d.count = int(n);
        } else if (key == "vertical") {
            if (val != "0" && val != "1") return fail("vertical must be 0 or 1");
            d.vertical = val == "1";
        } else if (key == "seed") {
            if (!ParseInt(val, n) || n < 0) return fail("seed must be a whole number >= 0");
            d.seed = uint32_t(n);
        } else if (key == "scale") {
            char* end = nullptr;
            float f = std::strtof(val.c_str(), &end);
            // Writing the range test as a negation also refuses NaN, for which both comparisons
            // are false. An empty value reads as 0 and fails the range.
            if (end != val.c_str() + val.size() || !(f >= 1 && f <= 1024))
                return fail("scale must be a number 1..1024");
            d.scale = f;
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    return d;
}

TexturePtr ProceduralTexture::Generate(const TextureDescriptor& d) {
    const int n = d.size;
    auto tex = std::make_shared<Texture>(n, n);
    auto& px = tex->EditPixels();
    // Noise repeats across the texture so that tiled surfaces show no seams.
    const int period = std::max(1, int(std::lround(float(n) / d.scale)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Color c = d.a;
            switch (d.kind) {
                case TextureDescriptor::Kind::Solid:
                    break;
                case TextureDescriptor::Kind::Stripes: {
                    int v = d.vertical ? x : y;
                    // Each count is a pair of bands: size 64 and count 8 make 16 bands of 4
                    // pixels, so 0..3 take a and 4..7 take b.
                    c = ((v * d.count * 2 / n) % 2) ? d.b : d.a;
                    break;
                }
                case TextureDescriptor::Kind::Checks: {
                    int cx = x * d.count / n, cy = y * d.count / n;
                    c = ((cx + cy) % 2) ? d.b : d.a;
                    break;
                }
                case TextureDescriptor::Kind::Noise: {
                    // Maps pixels to noise cells. Size 64 with scale 12 rounds 5.33 to a period of
                    // 5, so a cell really spans 12.8 pixels.
                    float f = Fractal(float(x) * period / n, float(y) * period / n, period, d.seed);
                    c = Mix(d.a, d.b, f);
                    break;
                }
                case TextureDescriptor::Kind::Camo: {
                    float f = Fractal(float(x) * period / n, float(y) * period / n, period, d.seed);
                    float g = Fractal(float(x) * period / n, float(y) * period / n, period,
                                      d.seed + 977u);
                    // f alone decides where a shows; g, drawn from another seed, splits the
                    // remaining area between b and c.
                    c = f < 0.45f ? d.a : (g < 0.5f ? d.b : d.c);
                    break;
                }
            }
            uint8_t* p = &px[(size_t(y) * size_t(n) + size_t(x)) * 4];
            // Adding 0.5 before the cast rounds to nearest, so a channel parsed from 80 hex
            // (128/255) is stored as 128 again.
            p[0] = uint8_t(std::clamp(c.r, 0.f, 1.f) * 255 + 0.5f);
            p[1] = uint8_t(std::clamp(c.g, 0.f, 1.f) * 255 + 0.5f);
            p[2] = uint8_t(std::clamp(c.b, 0.f, 1.f) * 255 + 0.5f);
            p[3] = uint8_t(std::clamp(c.a, 0.f, 1.f) * 255 + 0.5f);
        }
    tex->drawnOnly = true;
    return tex;
}

TexturePtr ProceduralTexture::FromText(const std::string& text, std::string* error) {
    auto d = TextureDescriptor::Parse(text, error);
    if (!d) return nullptr;
    auto t = Generate(*d);
    t->name = text;
    return t;
}

}  // namespace tf
