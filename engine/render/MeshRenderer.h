// The mesh an object shows (MeshFilter) and how it is drawn (MeshRenderer): materials, shadows,
// enabled flag, world bounds. Renderers with the same mesh and texture are drawn together as one
// instanced batch, so thousands of city parts cost a handful of draw calls.
#pragma once

#include <vector>

#include "engine/anim/ColorTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Registry.h"
#include "engine/scene/AssetRef.h"

namespace tf {

class TypeInfo;

class MeshFilter final : public Component {
    TF_COMPONENT(MeshFilter)
public:
    static void Reflect(TypeInfo& t);
    MeshPtr mesh;
    // The mesh named in scene data; the renderer's OnEnable fills `mesh` from it when empty.
    AssetRef<Mesh> meshAsset;
};

class MeshRenderer final : public Behaviour, public ColorTarget {
    TF_COMPONENT(MeshRenderer)
public:
    static void Reflect(TypeInfo& t);
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o) : Behaviour(o) { *this = o; }
    // Copies settings; the copy shares the original's materials (an own instance made by
    // material() is shared too, as the copy's starting point).
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    MeshRenderer& operator=(const MeshRenderer& o);

    std::vector<MaterialPtr> materials;  // the first is drawn; more are kept for sub-meshes
    // Materials named in scene data (shared by name); OnEnable fills an empty `materials`.
    std::vector<AssetRef<Material>> materialAssets;
    bool castShadows = true;
    bool receiveShadows = true;

    // The first material as shared with other renderers.
    MaterialPtr sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
    void SetSharedMaterial(MaterialPtr m);
    // This renderer's own copy of its first material, made on first use, so that tinting one
    // object leaves the others alone.
    MaterialPtr material();

    // World-space box of the mesh; empty box at the object's position without a mesh. Kept
    // until the transform or the mesh changes, so a still city costs nothing here per frame.
    Bounds bounds() const;
    // The mesh of the object's MeshFilter (null without one). The filter is remembered, not
    // looked up per call; a removed filter is noticed through its handle.
    const MeshPtr& mesh() const;
    bool isVisible() const { return m_visibleFrame >= 0 && m_visibleFrame == m_lastFrame; }

    // Clip colour curves tint this renderer's own material.
    void SetAnimatedColor(const Color& color) override;
    Color GetAnimatedColor() const override;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<MeshRenderer*>& all() { return s_registry.items(); }

private:
    friend class RenderSystem;
    static inline Registry<MeshRenderer> s_registry;
    MeshFilter* filter() const;

    int64_t m_slot = -1;
    mutable Ref<MeshFilter> m_filter;
    // World bounds as of the transform version and mesh (pointer and version) they were made for.
    mutable Bounds m_worldBounds;
    mutable const Mesh* m_boundsMesh = nullptr;
    mutable uint64_t m_boundsMeshVersion = 0;
    mutable uint32_t m_boundsTransformVersion = 0;
    bool m_ownMaterial = false;
    long m_visibleFrame = -1;  // last frame a camera drew it
    long m_lastFrame = -1;     // last frame rendered
};

}  // namespace tf
