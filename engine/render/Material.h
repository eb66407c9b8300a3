// Surface description shared by renderers: colour, a list of main textures (one per look; a skin
// selects one by index), lit or unlit, blending, tiling and an emissive glow for accents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace tf {

enum class BlendMode { Opaque, Alpha, Additive };

class Material {
public:
    static constexpr const char* kAssetKind = "material";
    Material() = default;
    explicit Material(const Color& c, bool isLit = true) : color(c), lit(isLit) {}

    std::string name;
    Color color{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};  // added after lighting; rgb used
    bool lit = true;             // sun + ambient + shadows; false: colour as is (fog still applies)
    BlendMode blend = BlendMode::Opaque;
    Vector2 tiling{1, 1};

    // Main textures by look; an empty list or empty slot draws untextured (white).
    std::vector<TexturePtr> textures;
    int textureIndex() const { return m_textureIndex; }
    // Selects the look; out-of-range indices are refused with a warning and change nothing.
    bool SetTextureIndex(int index);
    // The texture of the current look, or null.
    TexturePtr mainTexture() const;
    // Replaces the texture of the current look (adds slots as needed).
    void SetMainTexture(TexturePtr texture);

    static std::shared_ptr<Material> Create(const Color& c, bool lit = true);

private:
    int m_textureIndex = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace tf
