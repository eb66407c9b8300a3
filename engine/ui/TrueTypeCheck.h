// Checks a TrueType file before stb_truetype reads it. The parser trusts every offset and count
// it finds, so a truncated or damaged font would make it read far outside the file; this check
// walks the same structures the parser will read (table directory, the tables it uses, the
// character map and the outlines of the glyphs the atlases bake) and names the first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tf {

struct CodepointRange {
    uint32_t first, count;
};

// Empty when stb_truetype may load the font at offset 0 and bake `ranges` from it; else what is
// wrong ("table 'glyf' runs past the end of the file").
std::string CheckTrueType(const unsigned char* data, size_t size,
                          const std::vector<CodepointRange>& ranges);

}  // namespace tf
