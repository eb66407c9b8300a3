#include "engine/nav/NavMeshSurface.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"

namespace tf {

void NavMeshSurface::Awake() {
    const NavMeshSource source = NavMesh::GatherStaticGeometry(World::Current(), layerMask);
    NavMeshBuildSettings settings;
    settings.cellSize = cellSize;
    settings.agentRadius = agentRadius;
    std::string error;
    m_mesh = NavMeshData::Bake(source, settings, &error);
    if (!m_mesh) {
        Log::Error("NavMeshSurface on '", gameObject()->name, "': ", error);
        return;
    }
    NavMesh::SetCurrent(m_mesh);
}

void NavMeshSurface::OnDestroy() {
    if (m_mesh && NavMesh::current() == m_mesh) NavMesh::SetCurrent(nullptr);
    m_mesh.reset();
}

}  // namespace tf
