// The navigation mesh of a scene: bakes the static walkable geometry that exists when it wakes
// (place it after the generators that build that geometry) and installs the result as the
// current mesh; takes it down again when it goes.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;
class NavMeshData;

class NavMeshSurface final : public Behaviour {
    TF_COMPONENT(NavMeshSurface)
public:
    static void Reflect(TypeInfo& t);
    float cellSize = 0.5f;     // horizontal cell of the bake, metres: coarser bakes faster
    float agentRadius = 0.6f;  // the mesh keeps this far from walls
    int layerMask = -1;        // layers whose static colliders are walked on

    void Awake() override;
    void OnDestroy() override;
    const std::shared_ptr<NavMeshData>& mesh() const { return m_mesh; }

private:
    std::shared_ptr<NavMeshData> m_mesh;
};

}  // namespace tf
