// The cross-promotion pictures on disk: a cache folder under the data folder, file names made
// safe (they come from downloaded addresses), pictures stored as PNG whatever their source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"

namespace game {

struct PromoCache {
    static constexpr size_t kMaxNameLength = 100;
    static constexpr int kMaxPictureSide = 2048;

    // <data folder>/promo_cache.
    static std::string Folder();
    // Letters, digits, '.', '-', '_'; not starting with '.'; 1..100 characters.
    static bool IsSafeName(std::string_view name);
    // The last path segment of `imageUrl` when it is a safe name, else "promo_<position>.png".
    static std::string NameFor(const std::string& imageUrl, int position);
    // Decodes a downloaded picture (PNG or JPEG); null with `error` set when it is neither.
    static tf::TexturePtr Decode(const std::string& bytes, std::string* error);
};

}  // namespace game
