// Textures generated from a small descriptor, so that looks (skins) are data. Text form:
//   "<kind> key=value ...", kinds: solid, stripes, checks, noise, camo
//   size=N (pixels, square, 1..2048, default 64)   a=#rrggbb b=#rrggbb c=#rrggbb (colours)
//   count=N (stripes / checks across)   vertical=0|1 (stripes)   scale=F (noise feature size
//   in pixels)   seed=N
// e.g. "camo a=#3b4a2a b=#6b7b3a c=#1f2616 scale=12 seed=7".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace tf {

struct TextureDescriptor {
    enum class Kind { Solid, Stripes, Checks, Noise, Camo };
    Kind kind = Kind::Solid;
    int size = 64;
    Color a{1, 1, 1, 1};
    Color b{0, 0, 0, 1};
    Color c{0.5f, 0.5f, 0.5f, 1};
    int count = 8;
    bool vertical = false;
    float scale = 8;
    uint32_t seed = 1;

    static std::optional<TextureDescriptor> Parse(const std::string& text, std::string* error);
};

class ProceduralTexture {
public:
    static TexturePtr Generate(const TextureDescriptor& d);
    // Parses and generates; null with `error` set on a bad descriptor.
    static TexturePtr FromText(const std::string& text, std::string* error);
    // "#rrggbb" or "#rrggbbaa".
    static std::optional<Color> ParseColor(const std::string& text);
};

}  // namespace tf
