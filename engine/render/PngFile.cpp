#include "engine/render/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

namespace tf {
namespace {

struct ReadState {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    if (s->pos + n > s->size) png_error(png, "truncated data");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

void ErrorFn(png_structp png, png_const_charp msg) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = msg;
    png_longjmp(png, 1);
}
void WarnFn(png_structp, png_const_charp) {}

// Reading keeps the last warning: libpng says what is wrong with a header in a warning and then
// fails with a general "Invalid IHDR data".
struct ReadMessages {
    std::string error, warning;
};
void ReadErrorFn(png_structp png, png_const_charp msg) {
    auto* m = static_cast<ReadMessages*>(png_get_error_ptr(png));
    if (m) m->error = m->warning.empty() ? std::string(msg) : std::string(msg) + ": " + m->warning;
    png_longjmp(png, 1);
}
void ReadWarnFn(png_structp png, png_const_charp msg) {
    if (auto* m = static_cast<ReadMessages*>(png_get_error_ptr(png))) m->warning = msg;
}

// Chunks that carry text, profiles or metadata are never needed to draw the picture, and the
// compressed ones can inflate to megabytes each: they are skipped unread.
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0',
                                       'i', 'T', 'X', 't', '\0', 'i', 'C', 'C', 'P', '\0',
                                       's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0'};
constexpr size_t kMaxChunkBytes = size_t(256) << 10;  // any ancillary chunk libpng still reads
constexpr png_uint_32 kMaxCachedChunks = 32;

}  // namespace

namespace {

struct DecodeState {
    ReadState input{};
    int maxDimension = 0;
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    ReadMessages messages;
    TextureBudget::Share share;  // paid before the pixels are allocated
    bool overBudget = false;
};

// The bytes the image data inflates to for this header: a filter byte and the packed pixels of
// every row, of each of the seven passes when interlaced.
uint64_t ImageDataBytes(png_uint_32 width, png_uint_32 height, int depth, int type,
                        bool interlaced) {
    const int channels = type == PNG_COLOR_TYPE_RGB          ? 3
                         : type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                             : 1;
    const auto rows = [&](uint64_t w, uint64_t h) {
        return w && h ? h * (1 + (w * uint64_t(channels * depth) + 7) / 8) : 0;
    };
    if (!interlaced) return rows(width, height);
    static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : kPasses) {
        const uint64_t w = width > png_uint_32(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t h = height > png_uint_32(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total += rows(w, h);
    }
    return total;
}

uint32_t Be32At(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether the image data stream ends within `needed` inflated bytes. libpng inflates every
// byte of the stream, wanted or not, so a few kilobytes of extra data inflating to gigabytes of
// zeros would cost seconds; a stream longer than its picture is refused instead, found by
// inflating into a small scratch buffer that stops one byte past the picture. Damaged or
// missing data is left for libpng to report.
bool ImageDataFits(const ReadState& in, uint64_t needed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return true;
    std::vector<Bytef> scratch(64 << 10);
    bool fits = true, ended = false;
    for (size_t pos = 8; !ended && fits && pos + 12 <= in.size;) {
        const uint32_t length = Be32At(in.data + pos);
        if (length > in.size - pos - 12) break;
        const uint8_t* type = in.data + pos + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            z.next_in = const_cast<Bytef*>(in.data + pos + 8);
            z.avail_in = length;
            while (z.avail_in > 0 && !ended) {
                z.next_out = scratch.data();
                z.avail_out = uInt(scratch.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (z.total_out > needed) {
                    fits = false;
                    break;
                }
                if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
                    ended = true;
                else if (rc == Z_BUF_ERROR && z.avail_out != 0)
                    break;
            }
        }
        pos += 12 + size_t(length);
    }
    inflateEnd(&z);
    return fits;
}

// Only `s` (never modified here) is touched after a longjmp, so no local of this frame is read
// in an indeterminate state.
bool DecodeInto(DecodeState* s) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &s->messages, ReadErrorFn, ReadWarnFn);
    if (!png) {
        s->messages.error = "cannot create PNG reader";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The header's size is checked as IHDR is read, before anything is allocated for it.
    png_set_user_limits(png, png_uint_32(s->maxDimension), png_uint_32(s->maxDimension));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                int(sizeof kSkippedChunks / 5));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_read_fn(png, &s->input, ReadFn);
    png_read_info(png, info);
    s->width = png_get_image_width(png, info);
    s->height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (trns) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (!ImageDataFits(s->input, ImageDataBytes(s->width, s->height, depth, type, interlaced))) {
        s->messages.error = "the image data inflates past the picture's size";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t bytes = size_t(s->width) * s->height * 4;
    auto share = TextureBudget::Take(bytes);
    if (!share) {
        s->overBudget = true;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    s->share = std::move(*share);
    s->pixels.assign(bytes, 0);
    s->rows.resize(s->height);
    for (png_uint_32 y = 0; y < s->height; ++y)
        s->rows[y] = s->pixels.data() + size_t(y) * s->width * 4;
    png_read_image(png, s->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

constexpr size_t kMiB = size_t(1) << 20;

// A picture refused for the budget is still drawn, as a small magenta and black checkerboard that
// is plainly not the picture.
TexturePtr OverBudget(const std::string& origin, png_uint_32 width, png_uint_32 height) {
    const size_t bytes = size_t(width) * height * 4;
    Log::Warning("textures: ", origin, " (", width, "x", height, ", ", (bytes + kMiB - 1) / kMiB,
                 " MiB) is over the texture budget (", TextureBudget::Used() / kMiB, " of ",
                 TextureBudget::Limit() / kMiB, " MiB in use); drawn with a placeholder");
    auto tex = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex->SetPixel(x, y, ((x / 2 + y / 2) % 2) ? Color{0, 0, 0, 1} : Color{1, 0, 1, 1});
    tex->filter = TextureFilter::Nearest;
    tex->name = origin;
    return tex;
}

}  // namespace

TexturePtr PngFile::Decode(const uint8_t* data, size_t size, const std::string& origin,
                           std::string* error, int maxDimension) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        if (error) *error = origin + ": not a PNG file";
        return nullptr;
    }
    DecodeState s;
    s.input = {data, size, 0};
    s.maxDimension = maxDimension;
    if (!DecodeInto(&s)) {
        if (s.overBudget) return OverBudget(origin, s.width, s.height);
        if (error) *error = origin + ": bad PNG data: " + s.messages.error;
        return nullptr;
    }
    auto tex = std::make_shared<Texture>();
    tex->SetPixels(int(s.width), int(s.height), std::move(s.pixels));
    tex->HoldBudgetShare(std::move(s.share));
    tex->name = origin;
    tex->drawnOnly = true;
    return tex;
}

TexturePtr PngFile::Load(const std::string& path, std::string* error, int maxDimension) {
    std::string bytes, why;
    if (ReadRegularFile(path, kMaxFileBytes, bytes, &why) != FileReadStatus::Ok) {
        if (error) *error = path + ": cannot read picture: " + why;
        return nullptr;
    }
    return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, error,
                  maxDimension);
}

namespace {

struct EncodeState {
    std::string out;  // the encoded file
    int width = 0, height = 0;
    const uint8_t* rgba = nullptr;
    bool flipRows = false;
    std::string error;
};

// As for decoding: the frame that holds the jump buffer has no C++ object of its own, and only
// `s` is touched after a longjmp.
bool EncodeInto(EncodeState* s) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s->error, ErrorFn, WarnFn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        s->error = "cannot create PNG writer";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, &s->out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(s->width), png_uint_32(s->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s->height; ++y) {
        const int row = s->flipRows ? s->height - 1 - y : y;
        png_write_row(png, const_cast<png_bytep>(s->rgba + size_t(row) * size_t(s->width) * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PngFile::Write(const std::string& path, int width, int height, const uint8_t* rgba,
                    bool flipRows, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = path + ": nothing to write (empty picture)";
        return false;
    }
    EncodeState s;
    s.width = width;
    s.height = height;
    s.rgba = rgba;
    s.flipRows = flipRows;
    if (!EncodeInto(&s)) {
        if (error) *error = path + ": PNG write failed: " + s.error;
        return false;
    }
    // Encoded whole first, then replaced atomically: a failed write leaves the old picture.
    std::string why;
    if (!WriteFileAtomically(path, s.out, &why)) {
        if (error) *error = path + ": cannot write picture: " + why;
        return false;
    }
    return true;
}

bool PngFile::Write(const std::string& path, const Texture& t, std::string* error) {
    if (t.pixelsReleased()) {
        if (error) *error = path + ": the picture's pixels were released after upload";
        return false;
    }
    return Write(path, t.width(), t.height(), t.pixels().data(), false, error);
}

}  // namespace tf
