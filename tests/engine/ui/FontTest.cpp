// A damaged font file is an error naming the file and what is wrong, never a crash inside the
// TrueType parser; a damaged bundled font falls back, with a warning, to the game's own copy.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "engine/core/Log.h"
#include "engine/scene/ContentRoot.h"
#include "engine/ui/Font.h"

namespace tf {
namespace {

// The fallback test compares this string with the path the loaded font reports, so its exact
// spelling matters, not only the file it names.
const std::string kBundledPath = std::string(TRIFORM_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";

// Reads the file once, on the first call. A file that can't be opened gives an empty string rather
// than an error, so a caller that needs real bytes has to check the size.
const std::string& Bundled() {
    static const std::string bytes = [] {
        std::ifstream in(kBundledPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// Font files store numbers with the high byte first. Each char goes through uint8_t because a
// signed char such as 0xFF would otherwise spread its sign over the upper bits. Nothing checks the
// range: at + 3 must lie inside the string.
uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}
uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}
// Overwrites two bytes in place, high byte first, so the file keeps its length and the other
// tables keep their offsets.
void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xFF);
}
void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}

// Where the directory record of `tag` is.
size_t Record(const std::string& b, const char* tag) {
    // The table count is at byte 4. Records follow the 12-byte header and take 16 bytes each, so
    // the third one starts at 12 + 16 * 2 = 44.
    for (size_t i = 0, n = U16(b, 4); i < n; ++i)
        if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    // The failure is recorded, but the caller carries on with offset 0, which is the file header
    // and not a record.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
size_t TableAt(const std::string& b, const char* tag) {
    // A record holds tag, checksum, offset and length, four bytes each, so the table's offset is 8
    // bytes in.
    return U32(b, Record(b, tag) + 8);
}

// Calls `edit(glyfOffsetOfGlyph, glyphIndex)` for every glyph with an outline.
void ForEachGlyph(std::string& b, const std::function<void(size_t, uint16_t)>& edit) {
    const bool longLoca = U16(b, TableAt(b, "head") + 50) == 1;
    const size_t loca = TableAt(b, "loca"), glyf = TableAt(b, "glyf");
    const uint16_t glyphs = U16(b, TableAt(b, "maxp") + 4);
    // Short entries take two bytes and hold half the real offset: a stored 300 means byte 600.
    // Long entries hold the offset itself.
    auto at = [&](size_t g) -> size_t {
        return longLoca ? U32(b, loca + 4 * g) : size_t(U16(b, loca + 2 * g)) * 2;
    };
    // A glyph's size is the distance to the next entry; the table has one entry more than there
    // are glyphs, so at(g + 1) also works for the last. Glyphs under 16 bytes are skipped, which
    // keeps edits that write up to byte 13 inside their own glyph.
    for (uint16_t g = 0; g < glyphs; ++g)
        if (at(g + 1) - at(g) >= 16) edit(glyf + at(g), g);
}

struct DamageCase {
    const char* label;
    // Takes the font by value, so a case edits its own copy and the shared bytes stay intact for
    // the next one.
    std::function<std::string(std::string)> damage;
    const char* says;  // the start of the reason
};

TEST(Font, DamagedFilesAreRefusedWithTheFileAndWhy) {
    // Stops here if the font could not be read, because the edits below index into its tables.
    ASSERT_GT(Bundled().size(), 100000u) << kBundledPath;
    const DamageCase cases[] = {
        {"empty", [](std::string) { return std::string(); },
         "too short for a TrueType font (0 bytes)"},
        {"eleven bytes", [](std::string b) { return b.substr(0, 11); },
         "too short for a TrueType font (11 bytes)"},
        {"cut inside the table directory", [](std::string b) { return b.substr(0, 100); },
         "table directory runs past the end of the file"},
        {"cut after 2000 bytes", [](std::string b) { return b.substr(0, 2000); },
         "table 'GPOS' runs past the end of the file (offset 1020, length 40586, file 2000 "
         "bytes)"},
        {"cut in half", [](std::string b) { return b.substr(0, b.size() / 2); },
         "table 'glyf' runs past the end of the file"},
        {"last byte missing", [](std::string b) { return b.substr(0, b.size() - 1); },
         "table 'prep' runs past the end of the file"},
        {"random bytes",
         [](std::string b) {
             // The fixed seed gives the same bytes on every run, so the expected reason is stable.
             std::mt19937 rng(3);
             for (char& c : b) c = char(rng());
             return b;
         },
         "not a TrueType font (unknown signature)"},
        {"a table moved past the end",
         [](std::string b) {
             // The table now starts eight bytes before the end of the file: the offset alone is
             // still valid, and only offset plus length shows the damage.
             Put32(b, Record(b, "hmtx") + 8, uint32_t(b.size()) - 8);
             return b;
         },
         "table 'hmtx' runs past the end of the file"},
        {"no line height",
         [](std::string b) {
             // Ascent is at byte 4 and descent at byte 6, normally negative. With both equal,
             // ascent minus descent is 0.
             const size_t hhea = TableAt(b, "hhea");
             Put16(b, hhea + 6, U16(b, hhea + 4));  // descent = ascent
             return b;
         },
         "table 'hhea' gives no line height"},
        {"character map pointing outside its table",
         [](std::string b) {
             Put32(b, TableAt(b, "cmap") + 8, 0x7FFFFFF0);  // first encoding record's offset
             return b;
         },
         "a character map lies outside table 'cmap'"},
        {"glyph locations out of order",
         [](std::string b) {
             // Entry 40 is where glyph 40 starts and entry 41 where it ends, so raising only the
             // first puts the start past the end. The start becomes 16777215 with long entries, or
             // 0xFFFF * 2 = 131070 with short ones.
             const size_t loca = TableAt(b, "loca");
             const bool longLoca = U16(b, TableAt(b, "head") + 50) == 1;
             longLoca ? Put32(b, loca + 4 * 40, 0xFFFFFF) : Put16(b, loca + 2 * 40, 0xFFFF);
             return b;
         },
         "glyph 40 lies outside table 'glyf'"},
        {"outlines claiming more contours than they hold",
         [](std::string b) {
             // A glyph begins with its contour count. 32767 contours would need 65534 bytes for
             // their end points alone.
             ForEachGlyph(b, [&](size_t at, uint16_t) { Put16(b, at, 0x7FFF); });
             return b;
         },
         "glyph 4 is cut short"},
        {"composite glyphs made of themselves",
         [](std::string b) {
             // The glyph header is 10 bytes, then come the component's flags and glyph index. The
             // flag for further components is clear, so the list ends after one, and only the
             // reference to itself can keep a parser going.
             ForEachGlyph(b, [&](size_t at, uint16_t g) {
                 Put16(b, at, 0xFFFF);       // composite
                 Put16(b, at + 10, 0x0002);  // one component placed by byte offsets
                 Put16(b, at + 12, g);       // ... which is the glyph itself
             });
             return b;
         },
         "glyph 4 nests composite glyphs too deeply"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(Font::FromBytes(c.damage(Bundled()), "fonts/Bad.ttf", &error));
        const std::string prefix = "fonts/Bad.ttf: not a usable TrueType font: ";
        // rfind with position 0 matches only at the very start, so this is a prefix test; a case
        // may leave out the numbers that end a message.
        EXPECT_EQ(error.rfind(prefix + c.says, 0), 0u) << error;
    }
    std::string error;
    // The undamaged font must load, or a loader that refuses everything would pass the loop above.
    EXPECT_TRUE(Font::FromBytes(Bundled(), "fonts/DejaVuSans.ttf", &error)) << error;
}

TEST(Font, SingleByteDamageNeverCrashesTheParser) {
    // Bytes flipped where the parser follows offsets and counts (the table directory, the
    // headers, the character map) and anywhere else; each font is refused or bakes whole. (Run
    // by hand with 20,000 flips in the address-sanitizer build: no fault.)
    std::mt19937 rng(11);
    const std::string& good = Bundled();
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        std::string b = good;
        // Odd rounds hit the first 4096 bytes, where the directory is; even rounds hit any byte of
        // the file.
        const size_t at = i % 2 ? rng() % 4096 : rng() % b.size();
        // The mask is 1 to 255 and never 0, so the byte really changes.
        b[at] = char(uint8_t(b[at]) ^ uint8_t(1 + rng() % 255));
        std::string error;
        auto f = Font::FromBytes(std::move(b), "flip.ttf", &error);
        if (!f) {
            ++refused;
            EXPECT_EQ(error.rfind("flip.ttf: not a usable TrueType font: ", 0), 0u) << error;
            continue;
        }
        const Glyph g = f->GetGlyph('A', 12);  // bakes the 12 px atlas
        EXPECT_TRUE(std::isfinite(g.advance) && std::isfinite(g.x0) && std::isfinite(g.y1));
    }
    // With no refusal at all, the check of the error text above would never have run.
    EXPECT_GT(refused, 0);
}

TEST(Font, ADamagedBundledFontIsReportedAndTheGamesOwnCopyUsed) {
    // 5000 bytes keep the whole directory but not the tables: GPOS, at 1020 and 40586 long, would
    // need 41606. That is why the expected reason starts with "table '".
    ContentRoot::Set(MemoryContent({{"fonts/DejaVuSans.ttf", Bundled().substr(0, 5000)}}));
    LogCapture log;
    const auto font = Font::LoadDefault();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->path(), kBundledPath);
    const auto errors = log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("UI font: memory/fonts/DejaVuSans.ttf: not a usable TrueType font: "
                              "table '",
                              0),
              0u)
        << errors[0];
    EXPECT_TRUE(
        log.Has("UI font: memory/fonts/DejaVuSans.ttf is not usable; texts use " + kBundledPath));

    // The game's own copy, served by the content root, loads without a word.
    ContentRoot::SetDirectory(TRIFORM_CONTENT_DIR);
    LogCapture quiet;
    ASSERT_TRUE(Font::LoadDefault());
    EXPECT_EQ(quiet.CountAtLeast(LogLevel::Warning), 0);
    // The root is shared by the whole program, so it is cleared for the tests that run afterwards.
    ContentRoot::Set(nullptr);
}

}  // namespace
}  // namespace tf
