// A fingerprint of a world's simulation state: the positions and rotations of every active
// object, in the world's object order, rounded to a fixed precision so that the last bits of a
// float never decide it. Two runs with the same seed, content and input give the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tf {

class World;

// Positions are rounded to 1/kStateHashScale world units, rotation components to
// 1/kStateHashScale.
constexpr double kStateHashScale = 1000.0;

struct StateHash {
    uint64_t hash = 0;
    size_t objects = 0;  // how many objects went into it
};
StateHash HashWorldState(const World& world);
// One line for a run's output: STATE_HASH {"frames":N,"objects":N,"hash":"<16 hex digits>"}.
std::string FormatStateHashLine(const World& world);

}  // namespace tf
