// A picture or a plain colour over its rectangle; "filled" images show only part of it
// (horizontal, vertical or radial around the centre), for bars and cool-down dials.
#pragma once

#include "engine/scene/AssetRef.h"
#include "engine/ui/Graphic.h"

namespace tf {

class TypeInfo;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    TF_COMPONENT(Image)
public:
    static void Reflect(TypeInfo& t);
    TexturePtr sprite;              // null: plain colour
    AssetRef<Texture> spriteAsset;  // named in scene data; fills an empty `sprite` on enable
    Vector4 uvRect{0, 0, 1, 1};     // part of the texture shown: x, y, width, height (0..1)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top,
    // 3 left (where the fill starts).
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;  // 0..1

    void Populate(UiMesh& out) const override;
    void OnEnable() override;
};

}  // namespace tf
