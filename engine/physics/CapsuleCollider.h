// A capsule collider: `height` is the total length including both caps, along the local axis
// `direction` (0 = X, 1 = Y, 2 = Z).
#pragma once

#include "engine/physics/Collider.h"

namespace tf {

class TypeInfo;

class CapsuleCollider final : public Collider {
    TF_COMPONENT(CapsuleCollider)
public:
    static void Reflect(TypeInfo& t);
    float radius() const { return m_radius; }
    float height() const { return m_height; }
    int direction() const { return m_direction; }
    void SetRadius(float r) {
        m_radius = r > 0 ? r : 0;
        MarkShapeDirty();
    }
    void SetHeight(float h) {
        m_height = h > 0 ? h : 0;
        MarkShapeDirty();
    }
    void SetDirection(int axis) {
        m_direction = axis < 0 || axis > 2 ? 1 : axis;
        MarkShapeDirty();
    }
    ColliderKind kind() const override { return ColliderKind::Capsule; }

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

}  // namespace tf
