// A static triangle-mesh collider (level geometry). The triangles are shared, immutable data in
// the object's local space; a mesh collider never moves with a dynamic rigid body.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace tf {

class TypeInfo;

struct TriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

class MeshCollider final : public Collider {
    TF_COMPONENT(MeshCollider)
public:
    static void Reflect(TypeInfo& t);
    const std::shared_ptr<const TriangleMesh>& mesh() const { return m_mesh; }
    void SetMesh(std::shared_ptr<const TriangleMesh> mesh) {
        m_mesh = std::move(mesh);
        MarkShapeDirty();
    }
    ColliderKind kind() const override { return ColliderKind::Mesh; }

private:
    std::shared_ptr<const TriangleMesh> m_mesh;
};

}  // namespace tf
