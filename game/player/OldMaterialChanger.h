// Gives a group of renderers one material picked at random from a list on the first frame, so
// that copies of a form or a prop vary. MaterialChanger also recolours a second group with the
// paired entry of a second list.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/AssetRef.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class OldMaterialChanger : public tf::Behaviour {
    TF_COMPONENT(OldMaterialChanger)
public:
    std::vector<tf::Ref<tf::MeshRenderer>> Rend;  // empty: every renderer under the object
    std::vector<tf::AssetRef<tf::Material>> materials;

    void Start() override;

    static void Reflect(tf::TypeInfo& t);

protected:
    // Picks the entry and recolours `Rend`; the entry picked, or -1 when `materials` is empty.
    int Recolour();
};

}  // namespace game
