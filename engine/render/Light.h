// The sun: one directional light shining along its object's forward axis, with a shadow map or
// blob shadows under shadow casters. The first enabled directional light is the sun.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Registry.h"

namespace tf {

class TypeInfo;

enum class LightShadows { None, Blob, Soft };

class Light final : public Behaviour {
    TF_COMPONENT(Light)
public:
    static void Reflect(TypeInfo& t);
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.6f;
    float shadowDistance = 120;  // metres around the camera's view covered by the shadow map

    static Light* sun();
    Vector3 direction() const;  // unit, the way the light travels

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline Registry<Light> s_registry;
    int64_t m_slot = -1;
};

}  // namespace tf
