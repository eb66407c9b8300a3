/*
 * Enters a marker in the shared registry while it is enabled; m_slot.value goes to both calls and
 * is what shown() tests.
 */
#include "engine/kits/MinimapMarker.h"

#include "engine/scene/TypeInfo.h"

namespace tf {

void MinimapMarker::Reflect(TypeInfo& t) {
    t.Field("icon", &MinimapMarker::iconAsset);
    t.Field("color", &MinimapMarker::color);
    t.Field("shape", &MinimapMarker::shape);
    t.Field("size", &MinimapMarker::size);
    t.Field("isActive", &MinimapMarker::isActive);
    t.Field("keepOnEdge", &MinimapMarker::keepOnEdge);
    t.Method("Hide", &MinimapMarker::Hide);
    t.Method("Show", &MinimapMarker::Show);
}

void MinimapMarker::OnEnable() {
    // An icon already set wins over the named asset, and it is filled before the marker is listed.
    if (!icon && iconAsset) icon = iconAsset.shared();
    s_registry.Add(this, m_slot.value);
}

void MinimapMarker::OnDisable() {
    s_registry.Remove(m_slot.value);
}

}  // namespace tf
