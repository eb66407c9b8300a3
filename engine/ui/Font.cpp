/*
 * Turns TrueType bytes into glyph quads, line metrics and atlas textures for text. Loading reads
 * and checks the bytes, then sets up stb_truetype over a copy the font keeps. No glyph is
 * rasterised at that point: the first request for a size bucket bakes its atlas, which then stays
 * in the font. Glyph and metric queries go through the same lookup and scale the baked values to
 * the requested size, so any of them may trigger a bake.
 */
#include "engine/ui/Font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/scene/ContentRoot.h"
#include "engine/ui/TrueTypeCheck.h"

#ifndef TRIFORM_SOURCE_CONTENT_DIR
#define TRIFORM_SOURCE_CONTENT_DIR "content"
#endif

namespace tf {
namespace {

struct Range {
    int first, count;
};
// Basic Latin, Latin-1 supplement, Latin Extended-A, general punctuation, euro sign.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {256, 128}, {0x2010, 0x28}, {0x20AC, 1}};

// The baked ranges in the form the font check takes, built once from kRanges so that the check and
// the bake cover the same characters.
const std::vector<CodepointRange>& Ranges() {
    static const std::vector<CodepointRange> ranges = [] {
        std::vector<CodepointRange> out;
        for (const Range& r : kRanges) out.push_back({uint32_t(r.first), uint32_t(r.count)});
        return out;
    }();
    return ranges;
}
// Must stay in ascending order: AtlasFor takes the first bucket that is large enough, and the last
// one serves every larger size.
constexpr int kBuckets[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};

}  // namespace

struct Font::Info {
    stbtt_fontinfo info;
};

// Defined here because destroying m_info needs the complete Info, which the header only declares.
Font::~Font() = default;

// Each malformed position yields one U+FFFD and advances a single byte, so decoding picks up again
// at the next valid lead byte.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one. Example: E2 82 AC has length 3, starts with 2, then becomes 2 * 64 + 2 = 130 and
        // 130 * 64 + 44 = 8364, the euro sign.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test comes before the continuation bytes are read, so a sequence cut off by
        // the end of the string never reads past it.
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::string bytes, why;
    if (ReadRegularFile(path, ContentSource::kMaxFontBytes, bytes, &why) != FileReadStatus::Ok) {
        if (error) *error = path + ": cannot read font: " + why;
        return nullptr;
    }
    return FromBytes(std::move(bytes), path, error);
}

std::shared_ptr<Font> Font::FromBytes(std::string bytes, const std::string& origin,
                                      std::string* error) {
    // The parser trusts the file's offsets; check them first so a damaged font is an error.
    const std::string why =
        CheckTrueType(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), Ranges());
    if (!why.empty()) {
        if (error) *error = origin + ": not a usable TrueType font: " + why;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->m_path = origin;
    // stb_truetype keeps a pointer into these bytes instead of copying them, so m_data has to be
    // filled before the init call and left unchanged while the font lives.
    font->m_data.assign(bytes.begin(), bytes.end());
    font->m_info = std::make_unique<Info>();
    const int offset = stbtt_GetFontOffsetForIndex(font->m_data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->m_info->info, font->m_data.data(), offset)) {
        if (error) *error = origin + ": not a usable TrueType font";
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::LoadDefault() {
    const std::string rel = "fonts/DejaVuSans.ttf";
    const auto content = ContentRoot::Get();
    const std::string path = content->DisplayPath(rel);
    std::string bytes, error;
    // A failed read and a failed parse both leave their reason in `error` and fall through to the
    // source folder's copy.
    if (content->Read(rel, bytes, error))
        if (auto f = FromBytes(std::move(bytes), path, &error)) return f;
    Log::Error("UI font: ", error);
    // The same font as it ships in the game's own content folder.
    const std::string fallback = std::string(TRIFORM_SOURCE_CONTENT_DIR) + "/" + rel;
    std::error_code ec;
    // Skips a second attempt when both paths name the same file. If the comparison itself fails,
    // for instance because a file is missing, it returns false and the fallback is still tried.
    if (!std::filesystem::equivalent(path, fallback, ec)) {
        if (auto f = Load(fallback, &error)) {
            Log::Warning("UI font: ", path, " is not usable; texts use ", fallback);
            return f;
        }
    }
    Log::Error("UI font: no usable font (", error, "); texts are not drawn");
    return nullptr;
}

// A null result is kept too, so a failed load is not repeated on later calls.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = LoadDefault();
    return font;
}

// The returned reference stays valid while other buckets are added, because std::map does not move
// its elements. Example: 18 px uses the 20 px bucket, and 200 px uses the 128 px one, enlarged.
const GlyphAtlas& Font::AtlasFor(float pixelSize) {
    int bucket = kBuckets[std::size(kBuckets) - 1];
    for (int b : kBuckets)
        if (float(b) >= pixelSize) {
            bucket = b;
            break;
        }
    auto it = m_atlases.find(bucket);
    if (it != m_atlases.end()) return it->second;

    GlyphAtlas& a = m_atlases[bucket];
    a.pixelSize = float(bucket);
    const int dim = bucket <= 24 ? 512 : bucket <= 64 ? 1024 : 2048;
    std::vector<unsigned char> coverage(size_t(dim) * size_t(dim), 0);
    stbtt_pack_context pc;
    std::vector<std::vector<stbtt_packedchar>> packed(std::size(kRanges));
    std::vector<stbtt_pack_range> ranges(std::size(kRanges));
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        // Sized before its address is handed to the packer. The new records are zeroed, which the
        // glyph loop below relies on to recognise entries that were never filled.
        packed[i].resize(size_t(kRanges[i].count));
        ranges[i] = {};
        ranges[i].font_size = float(bucket);
        ranges[i].first_unicode_codepoint_in_range = kRanges[i].first;
        ranges[i].num_chars = kRanges[i].count;
        ranges[i].chardata_for_range = packed[i].data();
    }
    // Stride 0 means tightly packed rows; the padding of 1 keeps a texel between glyphs so
    // filtering does not pick up a neighbour.
    if (stbtt_PackBegin(&pc, coverage.data(), dim, dim, 0, 1, nullptr)) {
        stbtt_PackSetOversampling(&pc, 1, 1);
        if (!stbtt_PackFontRanges(&pc, m_data.data(), 0, ranges.data(), int(ranges.size())))
            Log::Warning("UI font ", m_path, ": some glyphs did not fit the ", bucket, " px atlas");
        stbtt_PackEnd(&pc);
    }
    // The packer fills rows from the top: the atlas keeps only the rows it used (a texture held
    // in memory and by the GPU for the rest of the run).
    int rows = 1;
    for (const auto& range : packed)
        for (const stbtt_packedchar& p : range) rows = std::max(rows, int(p.y1) + 1);
    // Rounds up to a multiple of 4 without exceeding the packed height: a lowest edge at 301 gives
    // 302 rows, then 304.
    rows = std::min(dim, (rows + 3) / 4 * 4);
    for (size_t i = 0; i < std::size(kRanges); ++i)
        for (int k = 0; k < kRanges[i].count; ++k) {
            const stbtt_packedchar& p = packed[i][size_t(k)];
            // Both fields are tested because a space has no ink but still needs its advance.
            // Skipped characters get no entry, so GetGlyph substitutes '?'.
            if (p.x1 == 0 && p.xadvance == 0) continue;  // not in the font
            Glyph g;
            g.x0 = p.xoff, g.y0 = p.yoff, g.x1 = p.xoff2, g.y1 = p.yoff2;
            // v is divided by the trimmed row count, not by `dim`, since the texture is only that
            // tall.
            g.u0 = float(p.x0) / float(dim), g.v0 = float(p.y0) / float(rows);
            g.u1 = float(p.x1) / float(dim), g.v1 = float(p.y1) / float(rows);
            g.advance = p.xadvance;
            a.glyphs[uint32_t(kRanges[i].first + k)] = g;
        }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&m_info->info, &asc, &desc, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&m_info->info, float(bucket));
    a.ascent = float(asc) * scale, a.descent = float(desc) * scale, a.lineGap = float(gap) * scale;

    a.texture = std::make_shared<Texture>(dim, rows);
    a.texture->name = m_path + "@" + std::to_string(bucket);
    a.texture->wrap = TextureWrap::Clamp;
    auto& px = a.texture->EditPixels();
    // The coverage and the texture share the width `dim`, so one index fits both, and the unused
    // rows at the bottom are simply not copied.
    for (size_t i = 0; i < size_t(dim) * size_t(rows); ++i) px[i * 4 + 3] = coverage[i];
    // Baked once: the glyphs never change, so the window's renderer may keep the only copy.
    a.texture->drawnOnly = true;
    return a;
}

// Only the quad and the advance are scaled; the UVs still address the baked texels. At 18 px from
// the 20 px bucket the factor is 0.9, so an advance of 10 becomes 9. If even '?' is absent, the
// result is an empty glyph with no advance.
Glyph Font::GetGlyph(uint32_t cp, float pixelSize) {
    const GlyphAtlas& a = AtlasFor(pixelSize);
    auto it = a.glyphs.find(cp);
    if (it == a.glyphs.end()) it = a.glyphs.find('?');
    if (it == a.glyphs.end()) return {};
    Glyph g = it->second;
    const float s = pixelSize / a.pixelSize;
    g.x0 *= s, g.y0 *= s, g.x1 *= s, g.y1 *= s, g.advance *= s;
    return g;
}

// The descent is negative below the baseline, so subtracting it adds its depth to the line.
float Font::LineHeight(float pixelSize) {
    const GlyphAtlas& a = AtlasFor(pixelSize);
    return (a.ascent - a.descent + a.lineGap) * pixelSize / a.pixelSize;
}

float Font::Ascent(float pixelSize) {
    const GlyphAtlas& a = AtlasFor(pixelSize);
    return a.ascent * pixelSize / a.pixelSize;
}

}  // namespace tf
