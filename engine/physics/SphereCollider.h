// A sphere collider; its radius may change at run time (growing blast volumes, pickups).
#pragma once

#include "engine/physics/Collider.h"

namespace tf {

class TypeInfo;

class SphereCollider final : public Collider {
    TF_COMPONENT(SphereCollider)
public:
    static void Reflect(TypeInfo& t);
    float radius() const { return m_radius; }
    void SetRadius(float r) {
        m_radius = r > 0 ? r : 0;
        MarkShapeDirty();
    }
    ColliderKind kind() const override { return ColliderKind::Sphere; }

private:
    float m_radius = 0.5f;
};

}  // namespace tf
