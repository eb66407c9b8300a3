// OldMaterialChanger with a second group of renderers (`Rend2`) that takes the entry of
// `materials2` at the index picked for `materials`, so that paired parts match.
#pragma once

#include <vector>

#include "game/player/OldMaterialChanger.h"

namespace game {

class MaterialChanger : public OldMaterialChanger {
    TF_COMPONENT(MaterialChanger)
public:
    std::vector<tf::Ref<tf::MeshRenderer>> Rend2;
    std::vector<tf::AssetRef<tf::Material>> materials2;  // paired with `materials` by index

    void Start() override;

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
