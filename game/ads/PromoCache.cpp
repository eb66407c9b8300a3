/*
 * Decides what a downloaded promotion picture is called on disk and turns its bytes into a
 * texture. Names pass a whitelist of characters, and the picture format is taken from the leading
 * bytes, not from the name or address.
 */
#include "game/ads/PromoCache.h"

#include "engine/platform/DataFolder.h"
#include "engine/render/PngFile.h"
#include "game/ads/JpegPicture.h"

namespace game {

std::string PromoCache::Folder() {
    return tf::DataFolder::Path() + "/promo_cache";
}

bool PromoCache::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string PromoCache::NameFor(const std::string& imageUrl, int position) {
    const size_t slash = imageUrl.rfind('/');
    const std::string last = slash == std::string::npos ? imageUrl : imageUrl.substr(slash + 1);
    // An address ending in "pic.png" keeps that name; one ending in "pic.png?v=2" or in a slash
    // fails the test, so position 2 gives "promo_2.png".
    return IsSafeName(last) ? last : "promo_" + std::to_string(position) + ".png";
}

tf::TexturePtr PromoCache::Decode(const std::string& bytes, std::string* error) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test comes first, so a body shorter than the signature is not read past its end.
    if (bytes.size() >= sizeof kPng && std::equal(kPng, kPng + sizeof kPng, data))
        return tf::PngFile::Decode(data, bytes.size(), "promotion picture", error, kMaxPictureSide);
    if (JpegPicture::LooksLikeJpeg(bytes))
        return JpegPicture::Decode(bytes, kMaxPictureSide, error);
    if (error) *error = "not a PNG or JPEG picture";
    return nullptr;
}

}  // namespace game
