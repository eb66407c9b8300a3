// Collects the contributions of the enabled on-screen controls of the world.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/input/InputFrame.h"

namespace tf {

class OnScreenControl;

class OnScreenSource final : public InputSource {
public:
    void Add(OnScreenControl* control);
    void Remove(OnScreenControl* control);
    size_t count() const { return m_controls.size(); }
    void Sample(const InputClock& clock, InputFrame& out) override;

private:
    std::vector<Ref<OnScreenControl>> m_controls;
};

}  // namespace tf
