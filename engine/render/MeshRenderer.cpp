#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace tf {

MeshRenderer& MeshRenderer::operator=(const MeshRenderer& o) {
    Behaviour::operator=(o);
    materials = o.materials;
    materialAssets = o.materialAssets;
    castShadows = o.castShadows;
    receiveShadows = o.receiveShadows;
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
    if (!m_ownMaterial) {
        materials[0] =
            materials[0] ? std::make_shared<Material>(*materials[0]) : std::make_shared<Material>();
        m_ownMaterial = true;
    }
    return materials[0];
}

MeshPtr MeshRenderer::mesh() const {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->mesh : nullptr;
}

Bounds MeshRenderer::bounds() const {
    MeshPtr m = mesh();
    const Matrix4& w = transform()->localToWorldMatrix();
    if (!m) return {Vector3(w[3]), Vector3(0)};
    return m->bounds().Transformed(w);
}

void MeshRenderer::SetAnimatedColor(const Color& color) {
    material()->color = color;
}

Color MeshRenderer::GetAnimatedColor() const {
    MaterialPtr m = sharedMaterial();
    return m ? m->color : Color{};
}

void MeshRenderer::OnEnable() {
    if (materials.empty())
        for (const auto& m : materialAssets) materials.push_back(m.shared());
    if (auto* f = GetComponent<MeshFilter>(); f && !f->mesh) f->mesh = f->meshAsset.shared();
    s_registry.Add(this, m_slot);
}
void MeshRenderer::OnDisable() {
    s_registry.Remove(m_slot);
}

}  // namespace tf
