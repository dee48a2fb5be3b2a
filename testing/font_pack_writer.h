#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes font packs ("FNA" files) for the tests: fonts of size records of
// 1-bit glyphs. The program only reads them.
namespace testsupport {

struct FontPackGlyph {
    int code = 0;   // Shift-JIS code; its glyph index places the record
    int width = 0;  // advance width in samples
    // key rows of `width` samples, top row first: '#' set, anything else clear.
    std::vector<std::string> rows;
    // Stored as given instead of compressed from `rows` when not empty.
    std::vector<std::uint8_t> rawData;
    bool omitData = false;  // a record of offset 0, length 0
};

struct FontPackSize {
    std::uint32_t key = 0;  // cell height in samples
    // Glyph records are written up to the highest index used (others empty)
    // or up to `glyphCount` when that is larger.
    int glyphCount = 0;
    std::vector<FontPackGlyph> glyphs;
};

struct FontPackFont {
    std::vector<FontPackSize> sizes;
};

struct FontPackImage {
    std::vector<std::uint8_t> bytes;
    std::uint32_t indexOffset = 16;  // where the index starts
    std::uint32_t indexLength = 0;
};

// The pack's bytes: header, index, then each glyph's zlib stream of its rows
// packed bottom row first.
FontPackImage BuildFontPack(const std::vector<FontPackFont>& fonts);
// A glyph of `key` rows, `width` samples wide, every sample set.
FontPackGlyph SolidGlyph(int code, int width, int key);

}  // namespace testsupport
