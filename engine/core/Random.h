// The game's one seedable random generator (xoshiro128**), with the ranges the game uses.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace tf {

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Float in [min, max], both ends included.
    static float Range(float min, float max);
    // Float in [0, 1].
    static float value();
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    // Euler angles each in [0, 360).
    static Vector3 eulerAngles();
    static Quaternion rotation();
    static uint32_t NextU32();
};

}  // namespace tf
