/*
 * Recolours the inherited group first, then uses the index that Recolour returns to choose the
 * second group's material.
 */
#include "game/player/MaterialChanger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"

namespace game {

void MaterialChanger::Reflect(tf::TypeInfo& t) {
    t.Base<OldMaterialChanger>();
    t.Field("Rend2", &MaterialChanger::Rend2);
    t.Field("materials2", &MaterialChanger::materials2);
}

void MaterialChanger::Start() {
    const int a = Recolour();
    // A negative index means `materials` was empty, so there is no pick to match.
    if (a < 0 || Rend2.empty()) return;
    // Checked because the index was drawn from the size of `materials`, not `materials2`.
    if (size_t(a) >= materials2.size()) {
        tf::Log::Warning("MaterialChanger on '", gameObject()->name, "': materials2 has ",
                         materials2.size(), " entries, entry ", a, " is missing");
        return;
    }
    for (const tf::Ref<tf::MeshRenderer>& r : Rend2)
        if (r) r->SetSharedMaterial(materials2[size_t(a)].shared());
}

}  // namespace game
