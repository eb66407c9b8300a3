/*
 * Checks a font's bytes before stb_truetype parses them, and returns the first problem as text or
 * an empty string. The stages run in a fixed order, since each reads places that earlier ones
 * showed to be inside the file: header, table directory, metrics, glyph locations, character maps.
 * Then each requested code point is mapped by the parser itself, and its outline is decoded here
 * and compared with its box. The readers U16, S16 and U32 check no bounds, so their callers must.
 */
#include "engine/ui/TrueTypeCheck.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <map>

namespace tf {
namespace {

constexpr uint32_t Tag(const char* t) {
    // Packs four characters in the file's big-endian order, so a tag compares directly with U32():
    // "head" is 0x68656164. The casts to uint8_t stop a negative char from spreading its sign
    // bits. The string needs at least four characters.
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

std::string TagName(uint32_t tag) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((tag >> shift) & 0xFF);
        // The tag comes from the file and ends up in an error message, so bytes outside printable
        // ASCII are shown as '?'.
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

struct Table {
    // 64 bits hold any sum of 32-bit file offsets and lengths without wrapping.
    uint64_t offset = 0, length = 0;
};

struct Point {
    int16_t x, y;
};

// Composite glyphs nest rarely more than twice; the limits keep a hostile cycle or fan-out from
// recursing for ever in the parser.
constexpr int kMaxCompositeDepth = 8;
// Counts the components of one code point over all nesting levels, not per glyph.
constexpr int kMaxComponents = 512;

// Holds a borrowed pointer to the font bytes, which must outlive it, and is meant for one Run():
// the tables and the error from a run stay in the members.
class Checker {
public:
    Checker(const unsigned char* data, size_t size) : m_d(data), m_n(size) {}

    std::string Run(const std::vector<CodepointRange>& ranges) {
        // The order matters: Metrics() sets m_glyphs and m_locFormat, which Locations() needs, and
        // all of them look up tables that Directory() collected.
        if (!Header() || !Directory() || !Metrics() || !Locations() || !CharacterMap())
            return m_error;
        stbtt_fontinfo info;
        // The parser must start from the same font offset that Header() found, or the checks would
        // have covered another font. It is given no buffer size, which is why it runs only after
        // them.
        if (stbtt_GetFontOffsetForIndex(m_d, 0) != int(m_font) ||
            !stbtt_InitFont(&info, m_d, int(m_font)))
            return "not a font the TrueType parser accepts";
        // Every glyph the atlases bake (and the '?' shown for the rest) must be whole.
        for (const CodepointRange& r : ranges)
            for (uint32_t cp = r.first; cp < r.first + r.count; ++cp)
                if (!Codepoint(info, cp)) return m_error;
        // The '?' is checked even when no requested range contains it.
        if (!Codepoint(info, '?')) return m_error;
        return {};
    }

private:
    // Written with a subtraction so that off + len cannot overflow: with 100 bytes, offset 90 and
    // length 20, 20 <= 10 fails. The first test keeps the subtraction from going below zero.
    bool Has(uint64_t off, uint64_t len) const { return off <= m_n && len <= m_n - off; }
    uint16_t U16(uint64_t off) const { return uint16_t(m_d[off] << 8 | m_d[off + 1]); }
    int16_t S16(uint64_t off) const { return int16_t(U16(off)); }
    uint32_t U32(uint64_t off) const { return uint32_t(U16(off)) << 16 | U16(off + 2); }
    // Always returns false, so that a check can record its message and stop in one statement.
    bool Fail(std::string why) {
        m_error = std::move(why);
        return false;
    }

    bool Header() {
        if (m_n < 12)
            return Fail("too short for a TrueType font (" + std::to_string(m_n) + " bytes)");
        m_font = 0;
        if (U32(0) == Tag("ttcf")) {
            // A collection's header holds its tag, version, font count and then the first font's
            // offset at byte 12, hence at least 16 bytes and a count above zero. Only that first
            // font is checked.
            if (m_n < 16 || (U32(4) != 0x00010000 && U32(4) != 0x00020000) || U32(8) == 0)
                return Fail("damaged font collection header");
            m_font = U32(12);
            // The 12 bytes are the font's own header, read here and at the start of Directory().
            if (!Has(m_font, 12)) return Fail("first font of the collection lies past the end");
        }
        const uint32_t version = U32(m_font);
        if (version == Tag("OTTO")) return Fail("CFF outlines are not supported, only TrueType");
        if (version != 0x00010000 && version != Tag("true") && version != 0x31000000)
            return Fail("not a TrueType font (unknown signature)");
        return true;
    }

    bool Directory() {
        const uint32_t count = U16(m_font + 4);
        // Each directory record takes 16 bytes: tag, checksum, offset and length. The checksum is
        // not read.
        if (!Has(m_font + 12, uint64_t(count) * 16))
            return Fail("table directory runs past the end of the file (" + std::to_string(count) +
                        " tables, " + std::to_string(m_n) + " bytes)");
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t rec = m_font + 12 + uint64_t(i) * 16;
            const uint32_t tag = U32(rec);
            const Table t{U32(rec + 8), U32(rec + 12)};
            // Table offsets count from the start of the file, even for a font inside a collection,
            // so m_font is not added.
            if (!Has(t.offset, t.length))
                return Fail("table '" + TagName(tag) + "' runs past the end of the file (offset " +
                            std::to_string(t.offset) + ", length " + std::to_string(t.length) +
                            ", file " + std::to_string(m_n) + " bytes)");
            m_tables.emplace(tag, t);  // the parser uses the first of a tag
        }
        for (const char* name : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
            const uint32_t tag = Tag(name);
            if (!m_tables.count(tag)) {
                // Looks for the other outline format first, to report the real reason instead of a
                // missing table.
                if (tag == Tag("glyf") && m_tables.count(Tag("CFF ")))
                    return Fail("CFF outlines are not supported, only TrueType");
                return Fail(std::string("no '") + name + "' table");
            }
        }
        return true;
    }

    // at() throws on an absent tag, so this is for the seven tables that Directory() requires.
    const Table& Get(const char* tag) const { return m_tables.at(Tag(tag)); }

    bool Metrics() {
        const Table &head = Get("head"), &maxp = Get("maxp"), &hhea = Get("hhea"),
                    &hmtx = Get("hmtx");
        // These minimum lengths cover the fields read below: the last one in 'hhea' is at byte 34
        // and takes two bytes, so 36 are needed.
        if (head.length < 54) return Fail("table 'head' is too short");
        if (maxp.length < 6) return Fail("table 'maxp' is too short");
        if (hhea.length < 36) return Fail("table 'hhea' is too short");
        m_locFormat = U16(head.offset + 50);
        if (m_locFormat > 1) return Fail("unknown 'loca' format " + std::to_string(m_locFormat));
        m_glyphs = U16(maxp.offset + 4);
        if (m_glyphs == 0) return Fail("the font has no glyphs");
        // Sizes are scaled by the line height (ascent - descent); none would scale by infinity.
        if (S16(hhea.offset + 4) - S16(hhea.offset + 6) <= 0)
            return Fail("table 'hhea' gives no line height");
        const uint32_t longMetrics = U16(hhea.offset + 34);
        if (longMetrics == 0) return Fail("table 'hhea' gives no horizontal metrics");
        // The first longMetrics glyphs take four bytes each, advance and bearing; the rest take
        // two, a bearing only. 100 glyphs with 90 long metrics need 360 + 20 = 380 bytes.
        const uint64_t need =
            uint64_t(longMetrics) * 4 + (m_glyphs > longMetrics ? (m_glyphs - longMetrics) * 2 : 0);
        if (hmtx.length < need) return Fail("table 'hmtx' is shorter than its glyphs need");
        return true;
    }

    uint64_t GlyphOffset(uint32_t glyph) const {
        const Table& loca = Get("loca");
        // The short format stores half the offset, so a stored 500 means byte 1000. A glyph equal
        // to m_glyphs is allowed and gives the end of the last one.
        return m_locFormat == 0 ? uint64_t(U16(loca.offset + uint64_t(glyph) * 2)) * 2
                                : U32(loca.offset + uint64_t(glyph) * 4);
    }

    bool Locations() {
        const Table& loca = Get("loca");
        // The table has one entry more than there are glyphs, because a glyph ends where the next
        // begins.
        if (loca.length < (uint64_t(m_glyphs) + 1) * (m_locFormat == 0 ? 2 : 4))
            return Fail("table 'loca' is shorter than its glyphs need");
        const uint64_t glyfLength = Get("glyf").length;
        uint64_t previous = 0;
        for (uint32_t g = 0; g <= m_glyphs; ++g) {
            const uint64_t at = GlyphOffset(g);
            // Offsets may repeat, which marks an empty glyph, but never fall. Glyph() relies on
            // this when it subtracts the begin from the end.
            if (at < previous || at > glyfLength)
                return Fail("glyph " + std::to_string(g) + " lies outside table 'glyf'");
            previous = at;
        }
        return true;
    }

    bool CharacterMap() {
        const Table& cmap = Get("cmap");
        if (cmap.length < 4) return Fail("table 'cmap' is too short");
        const uint32_t count = U16(cmap.offset + 2);
        // Four bytes of header, then eight per record: platform, encoding and a 32-bit offset from
        // the start of 'cmap'.
        if (cmap.length < 4 + uint64_t(count) * 8)
            return Fail("table 'cmap' is shorter than its encoding records");
        bool any = false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t rec = cmap.offset + 4 + uint64_t(i) * 8;
            const uint16_t platform = U16(rec), encoding = U16(rec + 2);
            // The encodings the parser picks from: Unicode, and Microsoft's Unicode ones.
            if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10))) continue;
            any = true;
            // Each usable map is checked, since the choice among them is left to the parser.
            if (!Subtable(cmap, U32(rec + 4))) return false;
        }
        if (!any) return Fail("no Unicode character map");
        return true;
    }

    bool Subtable(const Table& cmap, uint64_t at) {
        // The offset is compared first so that the subtraction cannot wrap. Four bytes cover the
        // format and the 16-bit field after it.
        if (at > cmap.length || cmap.length - at < 4)
            return Fail("a character map lies outside table 'cmap'");
        const uint64_t s = cmap.offset + at, room = cmap.length - at;
        const uint16_t format = U16(s);
        const auto fail = [&] {
            return Fail("character map (format " + std::to_string(format) +
                        ") runs past table 'cmap'");
        };
        switch (format) {
            case 0:
                // The parser limits its lookups in this format by the declared length, so that
                // length must fit.
                return U16(s + 2) <= room ? true : fail();
            case 6:
                // A 10-byte header followed by one 16-bit glyph index per character, with their
                // count at byte 8.
                return room >= 10 && room >= 10 + uint64_t(U16(s + 8)) * 2 ? true : fail();
            case 12:
            case 13:
                // Groups of 12 bytes follow a 16-byte header. Their count is a full 32-bit number,
                // so the product is taken in 64 bits.
                return room >= 16 && room >= 16 + uint64_t(U32(s + 12)) * 12 ? true : fail();
            case 4:
                // Format4() can fail with or without its own message; the general one fills in
                // only when none was set.
                return Format4(s, room) ? true : (m_error.empty() ? fail() : false);
            default:
                return Fail("character map format " + std::to_string(format) + " is not supported");
        }
    }

    bool Format4(uint64_t s, uint64_t room) {
        if (room < 14) return false;
        const uint32_t segments = U16(s + 6) >> 1;
        // The field holds twice the segment count. Four 16-bit arrays make eight bytes per
        // segment, and the 14-byte header plus two bytes of padding make the 16.
        if (segments == 0 || room < 16 + uint64_t(segments) * 8) return false;
        // The parser's binary search trusts the search fields; follow its furthest path.
        uint32_t range = U16(s + 8) >> 1, selector = U16(s + 10), shift = U16(s + 12) >> 1;
        if (shift >= segments) return Fail("character map search fields are damaged");
        // Mirrors the search: an optional jump by `shift`, one step back, then halving steps, all
        // taken here. With 5 segments, range 4, selector 2 and shift 1, the index goes 0, 2, 3,
        // and the final step forward lands on 4, the last segment.
        int64_t index = int64_t(shift) - 1;
        for (; selector > 0 && range > 0; --selector) {
            range >>= 1;
            if (index + range >= segments) return Fail("character map search fields are damaged");
            index += range;
        }
        if (index + 1 >= int64_t(segments)) return Fail("character map search fields are damaged");
        for (uint32_t i = 0; i < segments; ++i) {
            // The end codes start at byte 14; the start codes follow them after two bytes of
            // padding.
            const uint32_t end = U16(s + 14 + 2 * i), start = U16(s + 16 + 2 * segments + 2 * i);
            const uint64_t rangeAt = 16 + 6 * uint64_t(segments) + 2 * i;  // within the subtable
            const uint32_t rangeOffset = U16(s + rangeAt);
            // A zero offset means that the glyph is computed from the code point and a delta, with
            // no array to read. An inverted segment holds no characters.
            if (rangeOffset == 0 || start > end) continue;
            // The offset counts from its own position in the table. At position 40 with offset 8
            // and ten characters, the last entry ends at 40 + 8 + 18 + 2 = 68, which must not
            // exceed the room.
            if (rangeAt + rangeOffset + uint64_t(end - start) * 2 + 2 > room)
                return Fail("character map segment " + std::to_string(i) +
                            " points past table 'cmap'");
        }
        return true;
    }

    bool Codepoint(const stbtt_fontinfo& info, uint32_t cp) {
        // A character the font lacks maps to glyph 0, which is then checked like any other.
        const int glyph = stbtt_FindGlyphIndex(&info, int(cp));
        if (glyph < 0 || uint32_t(glyph) >= m_glyphs) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            return Fail(std::string("character ") + hex + " maps to glyph " +
                        std::to_string(glyph) + ", beyond the font's " + std::to_string(m_glyphs));
        }
        int components = 0;
        std::vector<Point> points;
        // The box is compared only for the outermost glyph, once its components have been
        // transformed and gathered. Without points there is nothing to compare, and an empty glyph
        // has no header to read.
        return Glyph(uint32_t(glyph), 0, components, points) &&
               (points.empty() || WithinBox(uint32_t(glyph), points));
    }

    // The outline's points as the parser will compute them (16-bit, components transformed),
    // after checking that every byte it reads lies within the glyph.
    bool Glyph(uint32_t glyph, int depth, int& components, std::vector<Point>& points) {
        const uint64_t glyf = Get("glyf").offset;
        // Reading entry glyph + 1 is valid because Locations() required the extra one.
        const uint64_t begin = GlyphOffset(glyph), end = GlyphOffset(glyph + 1);
        if (begin == end) return true;  // no outline (a space)
        const uint64_t g = glyf + begin, size = end - begin;
        const std::string which = "glyph " + std::to_string(glyph);
        // The header is ten bytes: the contour count and the four sides of the box.
        if (size < 10) return Fail(which + " is too short");
        const int16_t contours = S16(g);
        if (contours > 0) return Simple(g, size, uint32_t(contours), which, points);
        // Zero contours leave nothing to draw; a negative count marks a composite glyph, handled
        // below.
        if (contours == 0) return true;
        if (depth >= kMaxCompositeDepth) return Fail(which + " nests composite glyphs too deeply");
        uint64_t p = 10;
        for (bool more = true; more;) {
            // The counter is shared through the recursion, so wide nesting is stopped even when
            // its depth is within the limit.
            if (++components > kMaxComponents) return Fail(which + " has too many components");
            if (p + 4 > size) return Fail(which + " is cut short");
            const uint16_t flags = U16(g + p), part = U16(g + p + 2);
            p += 4;
            // Without this flag the two arguments would be point numbers to align, not x and y
            // offsets.
            if (!(flags & 2)) return Fail(which + " places a component by point numbers");
            const uint64_t argsAt = p;
            p += (flags & 1) ? 4 : 2;
            const uint64_t scaleAt = p;
            // The flags select one scale, separate x and y scales, or a full 2x2 matrix, at two
            // bytes a number. The tests below must keep the same precedence, or they would read a
            // different number of values than was skipped here.
            p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            // Comes before the arguments and scales are read, and so covers both.
            if (p > size) return Fail(which + " is cut short");
            if (part >= m_glyphs || part >= 0x8000)
                return Fail(which + " uses glyph " + std::to_string(part) + ", beyond the font");
            std::vector<Point> partPoints;
            // A part's points arrive with its own inner transforms applied; this level's transform
            // is added on top. A glyph that contains itself ends at the depth limit.
            if (!Glyph(part, depth + 1, components, partPoints)) return false;
            // The same transform, in the same float arithmetic, as the parser.
            float mtx[6] = {1, 0, 0, 1, 0, 0};
            if (flags & 1) {
                mtx[4] = S16(g + argsAt), mtx[5] = S16(g + argsAt + 2);
            } else {
                mtx[4] = int8_t(m_d[g + argsAt]), mtx[5] = int8_t(m_d[g + argsAt + 1]);
            }
            // Fixed point with 14 fraction bits: 16384 is 1.0 and 8192 is 0.5.
            const auto f2dot14 = [&](uint64_t at) { return S16(g + scaleAt + at) / 16384.0f; };
            if (flags & 8) {
                mtx[0] = mtx[3] = f2dot14(0);
                mtx[1] = mtx[2] = 0;
            } else if (flags & 64) {
                mtx[0] = f2dot14(0), mtx[1] = mtx[2] = 0, mtx[3] = f2dot14(2);
            } else if (flags & 128) {
                mtx[0] = f2dot14(0), mtx[1] = f2dot14(2), mtx[2] = f2dot14(4), mtx[3] = f2dot14(6);
            }
            const float m = std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]);
            const float n = std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]);
            for (const Point& q : partPoints) {
                // The lengths m and n multiply the whole sum, offset included: scale 0.5, x 100
                // and offset 20 give 0.5 * (50 + 20) = 35. Keep this form, since the box test is
                // only useful on the points the parser will produce.
                const float x = m * (mtx[0] * q.x + mtx[2] * q.y + mtx[4]);
                const float y = n * (mtx[1] * q.x + mtx[3] * q.y + mtx[5]);
                // Must precede the casts: converting a float outside the range of int16_t is
                // undefined.
                if (!(x >= -32768.f && x <= 32767.f && y >= -32768.f && y <= 32767.f))
                    return Fail(which + " moves a component out of range");
                points.push_back({int16_t(x), int16_t(y)});
            }
            more = (flags & 32) != 0;
        }
        return true;
    }

    bool Simple(uint64_t g, uint64_t size, uint32_t contours, const std::string& which,
                std::vector<Point>& out) {
        uint64_t p = 10 + uint64_t(contours) * 2;
        if (p + 2 > size) return Fail(which + " is cut short");
        // The last contour's end index is also the last point's index. With two contours p is 14,
        // the final index sits at byte 12, and a value of 7 means eight points.
        const uint32_t count = uint32_t(U16(g + p - 2)) + 1;
        // May move p past the end of the glyph; the next read tests p before using it.
        p += 2 + U16(g + p);  // instructions
        std::vector<uint8_t> flags(count);
        uint8_t flag = 0, repeat = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (repeat == 0) {
                if (p + 1 > size) return Fail(which + " is cut short");
                flag = m_d[g + p++];
                // Bit 8 says that a repeat count follows: a flag byte and then a 3 describe four
                // points in two bytes.
                if (flag & 8) {
                    if (p + 1 > size) return Fail(which + " is cut short");
                    repeat = m_d[g + p++];
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // Coordinates are deltas, summed in 32 bits and kept in 16 as the parser does.
        std::vector<int32_t> xs(count), ys(count);
        // All x values are stored before all y values, so p carries on from the first pass into
        // the second.
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            int32_t v = 0;
            for (uint32_t i = 0; i < count; ++i) {
                if (flags[i] & shortBit) {
                    if (p + 1 > size) return Fail(which + " is cut short");
                    const int32_t d = m_d[g + p++];
                    // For a one-byte delta the second bit is the sign: set adds, clear subtracts.
                    v += (flags[i] & sameBit) ? d : -d;
                } else if (!(flags[i] & sameBit)) {
                    if (p + 2 > size) return Fail(which + " is cut short");
                    v += S16(g + p);
                    p += 2;
                }
                (axis == 0 ? xs : ys)[i] = v;
            }
        }
        for (uint32_t i = 0; i < count; ++i) out.push_back({int16_t(xs[i]), int16_t(ys[i])});
        return true;
    }

    // The parser sizes a glyph's bitmap from the box in its header and its rasterizer fails on
    // outlines that leave that box, so every point must lie within it.
    bool WithinBox(uint32_t glyph, const std::vector<Point>& points) {
        // Needs a glyph with a header, which having points implies. The edges of the box count as
        // inside.
        const uint64_t g = Get("glyf").offset + GlyphOffset(glyph);
        const int16_t x0 = S16(g + 2), y0 = S16(g + 4), x1 = S16(g + 6), y1 = S16(g + 8);
        for (const Point& q : points)
            if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1)
                return Fail("glyph " + std::to_string(glyph) + " has a point (" +
                            std::to_string(q.x) + ", " + std::to_string(q.y) + ") outside its box");
        return true;
    }

    const unsigned char* m_d;
    // Kept in 64 bits to match the offset arithmetic in Has().
    uint64_t m_n;
    uint64_t m_font = 0;
    std::map<uint32_t, Table> m_tables;
    uint32_t m_locFormat = 0, m_glyphs = 0;
    // Holds the first failure, since every check stops the run at once.
    std::string m_error;
};

}  // namespace

std::string CheckTrueType(const unsigned char* data, size_t size,
                          const std::vector<CodepointRange>& ranges) {
    // The checker lives only for this call and the message is returned by value, so nothing refers
    // to `data` afterwards.
    return Checker(data, size).Run(ranges);
}

}  // namespace tf
