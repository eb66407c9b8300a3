// JPEG decoding for downloaded promotion pictures (libjpeg-turbo). The header's dimensions are
// checked against a cap and the picture memory budget before any pixel is decoded; damaged data
// (any decoder warning), too many scans or too much decoder memory end the decode.
#pragma once

#include <string>

#include "engine/render/Texture.h"

namespace game {

struct JpegPicture {
    static bool LooksLikeJpeg(const std::string& bytes);
    // RGBA pixels of the picture; null with `error` set for a broken, oversized or unaffordable
    // picture.
    static tf::TexturePtr Decode(const std::string& bytes, int maxDimension, std::string* error);
};

}  // namespace game
