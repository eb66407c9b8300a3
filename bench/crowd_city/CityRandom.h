// The workload's random numbers: a 32-bit LCG and the street-point rule, bit for bit as the
// workload defines them, so every engine spawns at the same places.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace crowd {

struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    double operator()() {
        state = state * 1664525u + 1013904223u;
        return double(state) / 4294967296.0;
    }
};

inline bool IsStreet(double x, double z) {
    if (std::fabs(x) > 198.5 || std::fabs(z) > 198.5) return false;
    int ix = std::clamp(int(std::floor((x + 200) / 40)), 0, 9);
    int iz = std::clamp(int(std::floor((z + 200) / 40)), 0, 9);
    double cx = -200 + 40 * ix + 20, cz = -200 + 40 * iz + 20;
    return !(std::fabs(x - cx) < 11.5 && std::fabs(z - cz) < 11.5);
}

struct XZ {
    double x, z;
};

inline XZ StreetPoint(Lcg& r) {
    for (;;) {
        double x = -200 + 400 * r();
        double z = -200 + 400 * r();
        if (IsStreet(x, z)) return {x, z};
    }
}

}  // namespace crowd
