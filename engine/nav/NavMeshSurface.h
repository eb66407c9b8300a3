// The navigation mesh of a scene: bakes the static walkable geometry that exists when it wakes
// (place it after the generators that build that geometry) and installs the result as the
// current mesh; takes it down again when it goes.
//
// A mesh baked ahead of time for exactly that geometry and these settings (content file
// "nav/<key>.navmesh", see BakedFileFor; tools/navbake writes them) is loaded instead: the bake's
// working memory, tens of megabytes for a city, then never appears at run time. Any other
// geometry, or no such file, bakes as before.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/nav/NavTypes.h"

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

    // The content file that holds this surface's mesh baked ahead of time (set on Awake).
    const std::string& bakedFile() const { return m_bakedFile; }
    // True when Awake loaded bakedFile() rather than baking.
    bool loadedBaked() const { return m_loadedBaked; }

    NavMeshBuildSettings BuildSettings() const;
    // "nav/<16 hex digits>.navmesh": named by NavMeshData::BakeKey of the input.
    static std::string BakedFileFor(const NavMeshSource& source,
                                    const NavMeshBuildSettings& settings);

private:
    std::shared_ptr<NavMeshData> m_mesh;
    std::string m_bakedFile;
    bool m_loadedBaked = false;
};

}  // namespace tf
