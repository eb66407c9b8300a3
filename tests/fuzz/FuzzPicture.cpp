// libFuzzer entry for downloaded pictures: any bytes through the PNG and the JPEG decoder must
// give a clean error or a texture of the size the limit allows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/PngFile.h"
#include "game/ads/JpegPicture.h"

namespace {

// The limit the ad pictures use: small enough that a huge header is refused quickly.
constexpr int kMaxSide = 2048;

void Check(const char* what, const tf::TexturePtr& texture, const std::string& error) {
    if (!texture) {
        if (!error.empty()) return;
        std::fprintf(stderr, "fuzz_picture: %s refused without a reason\n", what);
        std::abort();
    }
    if (texture->width() < 1 || texture->height() < 1 || texture->width() > kMaxSide ||
        texture->height() > kMaxSide) {
        std::fprintf(stderr, "fuzz_picture: %s decoded to %d x %d\n", what, texture->width(),
                     texture->height());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        tf::Log::SetConsoleEnabled(std::getenv("FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)init;
    std::string error;
    Check("a PNG file", tf::PngFile::Decode(data, size, "fuzz.png", &error, kMaxSide), error);
    error.clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check("a JPEG file", game::JpegPicture::Decode(bytes, kMaxSide, &error), error);
    return 0;
}
