// A box collider: `size` along the object's local axes around `center`.
#pragma once

#include "engine/physics/Collider.h"

namespace tf {

class TypeInfo;

class BoxCollider final : public Collider {
    TF_COMPONENT(BoxCollider)
public:
    static void Reflect(TypeInfo& t);
    Vector3 size() const { return m_size; }
    void SetSize(const Vector3& s) {
        m_size = glm::max(s, Vector3(0));
        MarkShapeDirty();
    }
    ColliderKind kind() const override { return ColliderKind::Box; }

private:
    Vector3 m_size{1, 1, 1};
};

}  // namespace tf
