// What one input source reports in one sample: axis values, held buttons and held keys. The input
// system merges the frames of all sources into the state that game code reads.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tf {

struct InputFrame {
    std::unordered_map<std::string, float> axes;
    std::unordered_set<std::string> buttons;
    std::unordered_set<int> keys;

    // Keeps the value of larger magnitude when several contributions name the same axis.
    void SetAxis(const std::string& name, float value);
    void Clear();
};

// The frame being sampled: the world's frame number and game time.
struct InputClock {
    long frame = 0;
    double time = 0;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Adds this source's contribution for the current frame to `out`.
    virtual void Sample(const InputClock& clock, InputFrame& out) = 0;
};

}  // namespace tf
