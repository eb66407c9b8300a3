/*
 * Combines the contributions to one sample; on equal magnitudes, such as 0.5 then -0.5, the first
 * axis value stays.
 */
#include "engine/input/InputFrame.h"

#include <cmath>

namespace tf {

void InputFrame::SetAxis(const std::string& name, float value) {
    auto [it, inserted] = axes.try_emplace(name, value);
    if (!inserted && std::fabs(value) > std::fabs(it->second)) it->second = value;
}

void InputFrame::Clear() {
    axes.clear();
    buttons.clear();
    keys.clear();
}

}  // namespace tf
