/*
 * Gives a scene its navigation mesh on waking and withdraws it on destruction. The gathered
 * triangles and settings are hashed into a file name; a file of that name is tried first, and a
 * bake from the same triangles covers a missing or unreadable one. Only a mesh that was actually
 * obtained is made current.
 */
#include "engine/nav/NavMeshSurface.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshData.h"
#include "engine/scene/ContentRoot.h"

namespace tf {

NavMeshBuildSettings NavMeshSurface::BuildSettings() const {
    // Settings not exposed on the component keep their NavMeshBuildSettings defaults.
    NavMeshBuildSettings settings;
    settings.cellSize = cellSize;
    settings.agentRadius = agentRadius;
    return settings;
}

std::string NavMeshSurface::BakedFileFor(const NavMeshSource& source,
                                         const NavMeshBuildSettings& settings) {
    char name[32];
    // Zero padding keeps the name at 16 digits: key 0x2a gives "nav/000000000000002a.navmesh".
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(NavMeshData::BakeKey(source, settings)));
    return std::string("nav/") + name + ".navmesh";
}

void NavMeshSurface::Awake() {
    const NavMeshSource source = NavMesh::GatherStaticGeometry(World::Current(), layerMask);
    const NavMeshBuildSettings settings = BuildSettings();
    m_bakedFile = BakedFileFor(source, settings);
    m_loadedBaked = false;
    std::string error;
    const auto content = ContentRoot::Get();
    if (content->Exists(m_bakedFile)) {
        std::string bytes;
        if (content->Read(m_bakedFile, bytes, error)) {
            m_mesh = NavMeshData::FromFileBytes(bytes, &error);
            if (!m_mesh) error = content->DisplayPath(m_bakedFile) + ": " + error;
        }
        if (m_mesh)
            m_loadedBaked = true;
        else
            Log::Warning("NavMeshSurface on '", gameObject()->name, "': ", error, "; baking");
    }
    if (!m_mesh) m_mesh = NavMeshData::Bake(source, settings, &error);
    if (!m_mesh) {
        Log::Error("NavMeshSurface on '", gameObject()->name, "': ", error);
        return;
    }
    NavMesh::SetCurrent(m_mesh);
}

void NavMeshSurface::OnDestroy() {
    // Another surface may have installed its mesh since, and that one must stay current.
    if (m_mesh && NavMesh::current() == m_mesh) NavMesh::SetCurrent(nullptr);
    m_mesh.reset();
}

}  // namespace tf
