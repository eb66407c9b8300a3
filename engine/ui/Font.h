// TrueType fonts rasterised with stb_truetype into glyph atlases, one per size bucket, covering
// Latin (Basic, Latin-1, Extended-A) and common punctuation. The default font is the bundled
// DejaVu Sans (content/fonts/). Characters outside the atlas show as '?'.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace tf {

struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, Y down
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

struct GlyphAtlas {
    float pixelSize = 0;  // size baked
    TexturePtr texture;   // white, coverage in alpha
    std::unordered_map<uint32_t, Glyph> glyphs;
    float ascent = 0, descent = 0, lineGap = 0;  // at pixelSize
};

class Font {
public:
    static constexpr const char* kAssetKind = "font";
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error);
    // A font from the bytes of a TrueType file, checked before the parser reads it (a truncated
    // or damaged file is an error, never a crash); `origin` names it in messages and path().
    static std::shared_ptr<Font> FromBytes(std::string bytes, const std::string& origin,
                                           std::string* error);
    // The bundled font, loaded once (LoadDefault).
    static std::shared_ptr<Font> Default();
    // fonts/DejaVuSans.ttf through the content root. A missing or damaged one is logged as an
    // error with its path; then, with a warning, the copy in the game's source content folder is
    // used. Null, logged, when neither is usable.
    static std::shared_ptr<Font> LoadDefault();

    ~Font();
    // The atlas baked for the size bucket nearest above `pixelSize`.
    const GlyphAtlas& AtlasFor(float pixelSize);
    // Glyph scaled to `pixelSize` (falls back to '?').
    Glyph GetGlyph(uint32_t codepoint, float pixelSize);
    float LineHeight(float pixelSize);
    float Ascent(float pixelSize);
    const std::string& path() const { return m_path; }

private:
    Font() = default;
    std::string m_path;
    std::vector<unsigned char> m_data;
    struct Info;
    std::unique_ptr<Info> m_info;
    std::map<int, GlyphAtlas> m_atlases;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace tf
