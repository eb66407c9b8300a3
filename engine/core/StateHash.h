// A fingerprint of a world's simulation state: the positions and rotations of every active
// object, in the world's object order, and the values its components add through
// StateValueSource (hit points, score, stamina: state that moves nothing), rounded to a fixed
// precision so that the last bits of a float never decide it. Two runs with the same seed,
// content, input and frame times give the same value. The engine knows none of those values;
// a component that holds game state implements StateValueSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tf {

class World;
struct StateHash;
StateHash HashWorldState(const World& world);

// Positions are rounded to 1/kStateHashScale world units, rotation components to
// 1/kStateHashScale.
constexpr double kStateHashScale = 1000.0;

// What a component adds to the hash, one value after the other.
class StateValues {
public:
    void Add(int64_t v);
    void Add(int v) { Add(int64_t(v)); }
    void Add(bool v) { Add(int64_t(v ? 1 : 0)); }
    // Rounded to 1/kStateHashScale; a NaN and each infinity hash as values of their own.
    void Add(float v);
    size_t count() const { return m_count; }

private:
    friend StateHash HashWorldState(const World& world);
    explicit StateValues(uint64_t& h) : m_h(h) {}
    uint64_t& m_h;
    size_t m_count = 0;
};

// A component whose state is more than its object's pose: an active object's components that
// implement it add their values after the object's position and rotation.
class StateValueSource {
public:
    virtual ~StateValueSource() = default;
    virtual void AddStateValues(StateValues& out) const = 0;
};

struct StateHash {
    uint64_t hash = 0;
    size_t objects = 0;  // how many objects went into it
    size_t values = 0;   // how many component values went into it
};
// One line for a run's output: STATE_HASH {"frames":N,"objects":N,"hash":"<16 hex digits>"}.
std::string FormatStateHashLine(const World& world);

}  // namespace tf
