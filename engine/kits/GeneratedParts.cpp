/*
 * Builds the pieces that generators share: a marker child looked up by name, a repeatable random
 * stream, and objects with a pose, mesh and material. MeshPart goes through Part, so both place
 * and layer objects the same way.
 */
#include "engine/kits/GeneratedParts.h"

#include <optional>

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTexture.h"

namespace tf::gen {

Transform* GeneratedMarker(const GameObject& go) {
    for (Transform* child : go.transform()->children()) {
        GameObject* g = child->gameObject();
        if (g->name == kGeneratedName) return child;
    }
    return nullptr;
}

void DiscardMarker(GameObject& go) {
    if (Transform* marker = GeneratedMarker(go)) {
        // Destruction is deferred, so without the new name GeneratedMarker would still find this
        // child and a rebuild in the same frame would be skipped.
        marker->gameObject()->name = "__discarded";
        World::Current().Destroy(marker->gameObject());
    }
}

Rng::Rng(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // Setting the low bit keeps the state from being zero, a value xorshift can never leave.
    m_state = (z ^ (z >> 31)) | 1u;
}

uint32_t Rng::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return uint32_t(m_state >> 32);
}

float Rng::Value() {
    // Keeps 24 bits, which a float holds exactly; the largest result is 16777215/16777216, still
    // below 1.
    return float(Next() >> 8) * (1.0f / 16777216.0f);
}

float Rng::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Rng::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // For 2 and 5 the remainder is 0 to 2, giving 2 to 4.
    return min + int(Next() % uint32_t(maxExclusive - min));
}

GameObject* Part(Transform* parent, const std::string& name, const Vector3& localPosition,
                 const Vector3& localEuler, const Vector3& localScale) {
    GameObject* g = GameObject::Create(name);
    if (parent) {
        g->layer = parent->gameObject()->layer;
        g->transform()->SetParent(parent, false);
    }
    g->transform()->SetLocalPosition(localPosition);
    g->transform()->SetLocalEulerAngles(localEuler);
    g->transform()->SetLocalScale(localScale);
    return g;
}

GameObject* MeshPart(Transform* parent, const std::string& name, const MeshPtr& mesh,
                     const MaterialPtr& material, const Vector3& localPosition,
                     const Vector3& localEuler, const Vector3& localScale) {
    GameObject* g = Part(parent, name, localPosition, localEuler, localScale);
    g->AddComponent<MeshFilter>()->mesh = mesh;
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return g;
}

MeshPtr Tinted(MeshPtr mesh, const Color& c) {
    // Changes the mesh passed in, so do not pass a shared one.
    mesh->colors.assign(mesh->positions.size(), c);
    mesh->MarkChanged();
    return mesh;
}

Color Hex(const char* rrggbb) {
    std::optional<Color> c = ProceduralTexture::ParseColor(rrggbb);
    // Unreadable text gives magenta.
    return c ? *c : Color{1, 0, 1, 1};
}

}  // namespace tf::gen
