/*
 * Ties an object's mesh, materials and cached world box together and lists the renderer in a
 * shared registry while it is enabled. OnEnable fills empty materials and an empty mesh from the
 * scene's asset references before registering. Tinting goes through material(), which swaps the
 * shared first material for a private copy.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace tf {

MeshRenderer& MeshRenderer::operator=(const MeshRenderer& o) {
    Behaviour::operator=(o);
    materials = o.materials;
    materialAssets = o.materialAssets;
    castShadows = o.castShadows;
    receiveShadows = o.receiveShadows;
    // The pointers are now shared with `o`, so the next material() call must clone before anything
    // is tinted.
    m_ownMaterial = false;
    return *this;
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
    if (materials.empty()) materials.resize(1);
    materials[0] = std::move(m);
    m_ownMaterial = false;
}

MaterialPtr MeshRenderer::material() {
    if (materials.empty()) materials.push_back(std::make_shared<Material>());
    // Later calls return the same clone until SetSharedMaterial or an assignment clears the flag.
    if (!m_ownMaterial) {
        materials[0] =
            materials[0] ? std::make_shared<Material>(*materials[0]) : std::make_shared<Material>();
        m_ownMaterial = true;
    }
    return materials[0];
}

MeshFilter* MeshRenderer::filter() const {
    if (MeshFilter* f = m_filter.get()) return f;
    // Looked up again only while the object has no filter (or its filter was removed).
    MeshFilter* f = GetComponent<MeshFilter>();
    m_filter = f;
    return f;
}

const MeshPtr& MeshRenderer::mesh() const {
    static const MeshPtr kNone;
    const MeshFilter* f = filter();
    return f ? f->mesh : kNone;
}

Bounds MeshRenderer::bounds() const {
    const MeshPtr& m = mesh();
    const Transform* t = transform();
    if (!m) return {Vector3(t->localToWorldMatrix()[3]), Vector3(0)};
    // The pointer is compared too, because two different meshes can carry equal versions. A stored
    // transform version of 0 forces a rebuild, as 0 is also the field's initial value.
    if (m.get() != m_boundsMesh || m->version() != m_boundsMeshVersion ||
        t->version() != m_boundsTransformVersion || m_boundsTransformVersion == 0) {
        m_worldBounds = m->bounds().Transformed(t->localToWorldMatrix());
        m_boundsMesh = m.get();
        m_boundsMeshVersion = m->version();
        m_boundsTransformVersion = t->version();
    }
    return m_worldBounds;
}

void MeshRenderer::SetAnimatedColor(const Color& color) {
    material()->color = color;
}

Color MeshRenderer::GetAnimatedColor() const {
    // Reads without cloning, so sampling a colour leaves the material shared.
    MaterialPtr m = sharedMaterial();
    return m ? m->color : Color{};
}

void MeshRenderer::OnEnable() {
    if (materials.empty())
        for (const auto& m : materialAssets) materials.push_back(m.shared());
    if (MeshFilter* f = filter(); f && !f->mesh) f->mesh = f->meshAsset.shared();
    s_registry.Add(this, m_slot);
}
void MeshRenderer::OnDisable() {
    s_registry.Remove(m_slot);
}

}  // namespace tf
