// A scene object's mark on the minimap. Markers register with the scene's minimaps while they
// are enabled on an active object; a marker is drawn only while it is also active (`isActive`)
// and not hidden. Its icon is a picture, or a shape in `color` without one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Registry.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetRef.h"

namespace tf {

class TypeInfo;

enum class MarkerShape { Circle, Square, Diamond, Triangle };

class MinimapMarker : public Behaviour {
    TF_COMPONENT(MinimapMarker)
public:
    static void Reflect(TypeInfo& t);
    TexturePtr icon;                     // the picture shown; null: `shape` in `color`
    AssetRef<Texture> iconAsset;         // named in scene data; fills an empty `icon` on enable
    Color color{0.9f, 0.15f, 0.12f, 1};  // the shape's colour, or the picture's tint
    MarkerShape shape = MarkerShape::Circle;
    float size = 26;          // across, in canvas units
    bool isActive = true;     // cleared: the marker is not drawn
    bool keepOnEdge = false;  // beyond the map's range: drawn on its rim (else left out)

    // Takes the marker off the map until Show().
    void Hide() { m_hidden = true; }
    void Show() { m_hidden = false; }
    bool hidden() const { return m_hidden; }
    // Whether a map draws it: registered, active and not hidden.
    bool shown() const { return m_slot.value >= 0 && isActive && !m_hidden; }

    // The markers registered now: enabled, on active objects.
    static const std::vector<MinimapMarker*>& registered() { return s_registry.items(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    // A copy (instantiation, recycling) starts unregistered, whatever its source was.
    struct Slot {
        int64_t value = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    static inline Registry<MinimapMarker> s_registry;
    Slot m_slot;
    bool m_hidden = false;
};

}  // namespace tf
