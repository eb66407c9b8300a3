#include "game/ads/JpegPicture.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <vector>

namespace game {
namespace {

// A progressive file may hold any number of scans, and each one is a pass over the whole
// picture: more than this many is taken as an attack on decoding time (a normal progressive
// file has about ten).
constexpr int kMaxScans = 100;
// What libjpeg may allocate for one picture besides the pixels handed back (the coefficients
// of a progressive picture at the largest side, with room to spare).
constexpr long kMaxDecoderBytes = 64L << 20;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr info, const char* why) {
    auto* e = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(e->message, sizeof e->message, "%s", why);
    std::longjmp(e->jump, 1);
}

void OnError(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

// A warning means damaged data (cut short, corrupt, scans out of order): libjpeg would go on and
// fill the rest with grey, and the damaged picture would be cached for good, so it ends the
// decode with the warning as its error. Trace messages (level above 0) are ignored.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) OnError(info);
}

void OnProgress(j_common_ptr info) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) Fail(info, "more scans than a picture needs");
}

struct DecodeState {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string error;
    tf::TextureBudget::Share share;
};

bool TakeBudget(DecodeState* s, size_t bytes) {
    auto share = tf::TextureBudget::Take(bytes);
    if (!share) return false;
    s->share = std::move(*share);
    return true;
}

// Text is built outside the frame that calls setjmp: a string's locals there could be clobbered
// by the long jump.
[[gnu::noinline]] void SetError(DecodeState* s, const char* message) {
    s->error = message;
}
[[gnu::noinline]] void SetSizeError(DecodeState* s, unsigned width, unsigned height, int limit) {
    s->error = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is over the limit of " + std::to_string(limit);
}

// Only `s` is touched after the long jump, so no local of this frame is read in an
// indeterminate state, and this frame holds no object with a destructor to skip.
bool DecodeInto(const std::string& bytes, int maxDimension, DecodeState* s) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    if (setjmp(err.jump)) {
        SetError(s, err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    info.mem->max_memory_to_use = kMaxDecoderBytes;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (int(info.image_width) > maxDimension || int(info.image_height) > maxDimension ||
        info.image_width == 0 || info.image_height == 0) {
        SetSizeError(s, info.image_width, info.image_height, maxDimension);
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t bytesNeeded = size_t(info.image_width) * info.image_height * 4;
    if (!TakeBudget(s, bytesNeeded)) {
        SetError(s, "picture does not fit in the texture memory budget");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    s->width = int(info.output_width);
    s->height = int(info.output_height);
    s->pixels.resize(size_t(s->width) * s->height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = s->pixels.data() + size_t(info.output_scanline) * s->width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

bool JpegPicture::LooksLikeJpeg(const std::string& bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

tf::TexturePtr JpegPicture::Decode(const std::string& bytes, int maxDimension, std::string* error) {
    DecodeState s;
    if (!DecodeInto(bytes, maxDimension, &s)) {
        if (error) *error = "JPEG: " + s.error;
        return nullptr;
    }
    auto t = std::make_shared<tf::Texture>();
    t->SetPixels(s.width, s.height, std::move(s.pixels));
    t->HoldBudgetShare(std::move(s.share));
    return t;
}

}  // namespace game
