/*
 * Turns a string into textured quads in screen pixels. LayoutLines() decodes the text and breaks
 * it into lines by glyph advances at the scaled font size; Populate() aligns those lines in the
 * screen rectangle and emits a quad for each visible glyph, with outline copies before the face.
 * Both obtain the font through ResolveFont(), so they measure and draw with the same one.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace tf {

void Text::OnEnable() {
    // A font already set in code takes precedence over the asset named in the scene.
    if (!font && fontAsset) font = fontAsset.shared();
}

Font* Text::ResolveFont() const {
    if (font) return font.get();
    // Created on first need and then shared by all labels. The static keeps ownership, so the raw
    // pointer returned stays valid after the call.
    static std::shared_ptr<Font> fallback = Font::Default();
    return fallback.get();
}

std::vector<TextLine> Text::LayoutLines(float* pixelSizeOut) const {
    std::vector<TextLine> lines;
    Font* f = ResolveFont();
    RectTransform* rt = rectTransform();
    if (!f || !rt) return lines;
    // Glyphs are measured at their final pixel size: font size 32 at scale 1.5 is laid out at 48.
    // The floor keeps a tiny scale from asking for a zero size.
    const float px = std::max(1.0f, fontSize * rt->scaleFactor());
    if (pixelSizeOut) *pixelSizeOut = px;
    const float maxWidth = rt->screenRect().width;
    const std::vector<uint32_t> cps = DecodeUtf8(text);
    TextLine line;
    size_t lastSpace = std::string::npos;  // index in line.codepoints
    auto advance = [&](uint32_t cp) { return f->GetGlyph(cp, px).advance; };
    auto measure = [&](const std::vector<uint32_t>& v, size_t n) {
        float w = 0;
        for (size_t i = 0; i < n; ++i) w += advance(v[i]);
        return w;
    };
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            // An empty line is pushed too, so consecutive newlines keep their blank lines.
            lines.push_back(std::move(line));
            line = {};
            lastSpace = std::string::npos;
            continue;
        }
        if (cp == '\r') continue;
        const float a = advance(cp);
        // A space never starts a new line; it may hang over the edge and is trimmed at the end.
        // The check for an empty line gives each line at least one character, even in a rectangle
        // narrower than a glyph.
        if (wrap && line.width + a > maxWidth && !line.codepoints.empty() && cp != ' ') {
            if (lastSpace != std::string::npos) {
                // Break at the last space: the word so far moves to the next line.
                TextLine next;
                next.codepoints.assign(line.codepoints.begin() + long(lastSpace) + 1,
                                       line.codepoints.end());
                // The space itself is dropped. If "ab cd" overflows at 'd', lastSpace is 2: this
                // line keeps "ab", the next starts with "c", and 'd' is added to it below.
                line.codepoints.resize(lastSpace);
                line.width = measure(line.codepoints, line.codepoints.size());
                next.width = measure(next.codepoints, next.codepoints.size());
                lines.push_back(std::move(line));
                line = std::move(next);
            } else {
                // A word longer than the line has no space to break at, so it is split before this
                // character.
                lines.push_back(std::move(line));
                line = {};
            }
            // The index referred to the old line. The word carried over holds no space, so none is
            // known yet.
            lastSpace = std::string::npos;
        }
        if (cp == ' ') lastSpace = line.codepoints.size();
        line.codepoints.push_back(cp);
        line.width += a;
    }
    // The last line is always pushed, so empty text yields one empty line.
    lines.push_back(std::move(line));
    // Trailing spaces take no room for alignment.
    for (TextLine& l : lines)
        while (!l.codepoints.empty() && l.codepoints.back() == ' ') {
            l.width -= advance(' ');
            l.codepoints.pop_back();
        }
    return lines;
}

void Text::Populate(UiMesh& out) const {
    Font* f = ResolveFont();
    RectTransform* rt = rectTransform();
    if (!f || !rt || text.empty()) return;
    float px = 0;
    // LayoutLines() returns early only on a missing font or rectangle, both ruled out above, so px
    // is set here.
    const std::vector<TextLine> lines = LayoutLines(&px);
    const GlyphAtlas& atlas = f->AtlasFor(px);
    out.texture = atlas.texture;
    const Rect r = rt->screenRect();
    const float lineH = f->LineHeight(px) * lineSpacing;
    const float blockH = lineH * float(lines.size());
    // Relies on TextAnchor listing three columns for each of three rows: MiddleRight is 5, giving
    // column 2 and row 1.
    const int col = int(alignment) % 3, row = int(alignment) / 3;
    float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - blockH) * 0.5f : r.yMax() - blockH;
    const Color c = color * tint();
    const float od = outline ? outlineDistance * rt->scaleFactor() : 0;
    // Eight directions around the glyph; 0.7 on the diagonals makes them about as long as the
    // straight ones. Pass 8 is the face, and the only pass when the outline is off.
    const Vector2 offsets[8] = {{-1, 0},        {1, 0},        {0, -1},       {0, 1},
                                {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
    // Outline passes first so the face draws over them.
    for (int pass = outline ? 0 : 8; pass <= 8; ++pass) {
        const Vector2 off = pass < 8 ? offsets[pass] * od : Vector2(0);
        const Color pc =
            pass < 8 ? Color{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * c.a}
                     : c;
        float ly = y;
        for (const TextLine& l : lines) {
            float x = col == 0   ? r.x
                      : col == 1 ? r.x + (r.width - l.width) * 0.5f
                                 : r.xMax() - l.width;
            // Extra line spacing is split above and below: a line height of 40 at spacing 1.5
            // gives 60, so the text starts 10 pixels down.
            const float baseline = ly + (lineH - f->LineHeight(px)) * 0.5f + f->Ascent(px);
            for (uint32_t cp : l.codepoints) {
                const Glyph g = f->GetGlyph(cp, px);
                // Glyphs without width, such as spaces, need no quad but still advance x.
                if (g.x1 > g.x0) {
                    out.AddQuad({x + g.x0 + off.x, baseline + g.y0 + off.y},
                                {x + g.x1 + off.x, baseline + g.y1 + off.y}, {g.u0, g.v0},
                                {g.u1, g.v1}, pc);
                }
                x += g.advance;
            }
            ly += lineH;
        }
    }
}

}  // namespace tf
