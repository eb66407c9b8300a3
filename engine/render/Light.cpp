/*
 * Enabled lights enter a shared registry and leave it when disabled; the sun is whichever light
 * the registry lists first.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"

namespace tf {

Light* Light::sun() {
    const auto& all = s_registry.items();
    return all.empty() ? nullptr : all.front();
}

Vector3 Light::direction() const {
    return transform()->forward();
}

void Light::OnEnable() {
    s_registry.Add(this, m_slot);
}
void Light::OnDisable() {
    s_registry.Remove(m_slot);
}

}  // namespace tf
