// PNG decoding and encoding (libpng). Decoding checks the header against size limits before
// allocating anything, so a hostile or broken file gives an error, never a giant allocation;
// text, profile and metadata chunks are skipped unread, and image data that inflates past the
// picture's size is refused before libpng spends time inflating it.
// Decoded pixels are paid from the TextureBudget: a picture that does not fit is refused with a
// warning and an 8x8 placeholder is returned in its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace tf {

class PngFile {
public:
    static constexpr int kMaxDimension = 8192;
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;  // what Load reads

    static TexturePtr Decode(const uint8_t* data, size_t size, const std::string& origin,
                             std::string* error, int maxDimension = kMaxDimension);
    static TexturePtr Load(const std::string& path, std::string* error,
                           int maxDimension = kMaxDimension);
    // RGBA rows from the top; `flipRows` writes the bottom row first (GL read-backs).
    static bool Write(const std::string& path, int width, int height, const uint8_t* rgba,
                      bool flipRows, std::string* error);
    static bool Write(const std::string& path, const Texture& texture, std::string* error);
};

}  // namespace tf
