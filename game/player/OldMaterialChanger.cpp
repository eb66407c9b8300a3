/*
 * Draws one random index and applies that material to the whole group, returning the index so that
 * a derived class can match it.
 */
#include "game/player/OldMaterialChanger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void OldMaterialChanger::Reflect(tf::TypeInfo& t) {
    t.Field("Rend", &OldMaterialChanger::Rend);
    t.Field("materials", &OldMaterialChanger::materials);
}

void OldMaterialChanger::Start() {
    Recolour();
}

int OldMaterialChanger::Recolour() {
    if (materials.empty()) return -1;
    // The collected renderers stay in `Rend`, so a later call reuses them instead of searching
    // again.
    if (Rend.empty())
        for (tf::MeshRenderer* r : gameObject()->GetComponentsInChildren<tf::MeshRenderer>())
            Rend.emplace_back(r);
    const int a = tf::Random::Range(0, int(materials.size()));
    for (const tf::Ref<tf::MeshRenderer>& r : Rend)
        if (r) r->SetSharedMaterial(materials[size_t(a)].shared());
    return a;
}

}  // namespace game
