/*
 * Keeps a list of controls without duplicates and lets the active ones contribute at each sample.
 */
#include "engine/input/OnScreenSource.h"

#include <algorithm>

#include "engine/input/OnScreenControls.h"

namespace tf {

void OnScreenSource::Add(OnScreenControl* control) {
    for (auto& c : m_controls)
        if (c.get() == control) return;
    m_controls.emplace_back(control);
}

void OnScreenSource::Remove(OnScreenControl* control) {
    std::erase_if(m_controls,
                  [&](const Ref<OnScreenControl>& c) { return !c || c.get() == control; });
}

void OnScreenSource::Sample(const InputClock&, InputFrame& out) {
    // Controls destroyed without being removed are dropped first, because the loop below
    // dereferences every entry.
    std::erase_if(m_controls, [](const Ref<OnScreenControl>& c) { return !c; });
    for (auto& c : m_controls)
        if (c->isActiveAndEnabled()) c->Contribute(out);
}

}  // namespace tf
