// Helpers shared by the generator components: the "__generated" marker that makes generation
// happen once per object (a copy made by Instantiate already carries its children), a small
// seeded random stream that gives the same numbers on every platform, and part construction.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/kits/GeneratedColliders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tf::gen {

inline constexpr const char* kGeneratedName = "__generated";

// The live (not destroy-queued) child named "__generated" of `go`, or null.
Transform* GeneratedMarker(const GameObject& go);
// Renames the marker so it no longer counts and destroys it (deferred).
void DiscardMarker(GameObject& go);

// splitmix64-seeded xorshift; independent of the standard library's distributions.
class Rng {
public:
    explicit Rng(uint64_t seed);
    uint32_t Next();
    float Value();                         // [0, 1)
    float Range(float min, float max);     // [min, max)
    int Range(int min, int maxExclusive);  // [min, maxExclusive)
    bool Chance(float p) { return Value() < p; }

private:
    uint64_t m_state;
};

// A child object of `parent` at a local pose, optionally showing `mesh` with `material`.
GameObject* Part(Transform* parent, const std::string& name, const Vector3& localPosition,
                 const Vector3& localEuler = Vector3(0), const Vector3& localScale = Vector3(1));
GameObject* MeshPart(Transform* parent, const std::string& name, const MeshPtr& mesh,
                     const MaterialPtr& material, const Vector3& localPosition,
                     const Vector3& localEuler = Vector3(0),
                     const Vector3& localScale = Vector3(1));

// Every vertex of `mesh` gets colour `c` (for merged multi-colour meshes).
MeshPtr Tinted(MeshPtr mesh, const Color& c);
Color Hex(const char* rrggbb);

}  // namespace tf::gen
