#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/file.h"

namespace chipmunk {

// One glyph record of the pack's index.
class CExternalCompressedFont {
public:
    virtual ~CExternalCompressedFont() = default;
    int m_width = 0;  // advance width in samples
    std::uint32_t m_offset = 0;
    std::uint32_t m_length = 0;
};

// The glyphs of one cell height (the key, in samples), indexed by character code.
class CExternalFontBySize {
public:
    virtual ~CExternalFontBySize() = default;
    std::uint32_t m_key = 0;
    std::vector<CExternalCompressedFont> m_glyphs;
};

class CExternalFont {
public:
    virtual ~CExternalFont() = default;
    std::vector<CExternalFontBySize> m_sizes;
};

// A game's bitmap fonts ("<code name>Font.fnl"): 1-bit glyphs drawn at four
// times the pixel size, each one zlib stream, found by font number, cell key
// and Shift-JIS code. The index is read once; glyphs are read on request.
class CExternalFontPack {
public:
    CExternalFontPack() = default;
    virtual ~CExternalFontPack();
    CExternalFontPack(const CExternalFontPack&) = delete;
    CExternalFontPack& operator=(const CExternalFontPack&) = delete;

    // (Re)opens the pack. A failure after the file opened leaves it open with
    // the fonts parsed so far, so that the pack is not tried again.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_file.IsOpen(); }

    bool GetGlyphWidth(int font, std::uint32_t key, int code, int& width);
    // The inflated bitmap (key rows of `GlyphStride(width)` bytes, bottom row
    // first, most significant bit leftmost) and the advance width.
    bool ReadGlyph(int font, std::uint32_t key, int code, int& width, std::vector<std::uint8_t>& bitmap);

    // The dense glyph index of a character code, or -1 when it has none.
    static int GlyphIndex(int code);
    // Bytes of one bitmap row for a glyph `width` samples wide.
    static std::int64_t GlyphStride(int width) { return ((std::int64_t{width} + 7) / 8 + 3) / 4 * 4; }

    const std::vector<CExternalFont>& Fonts() const { return m_fonts; }

private:
    void Close();
    bool ParseIndex(const std::vector<std::uint8_t>& index);
    const CExternalCompressedFont* FindGlyph(int font, std::uint32_t key, int code,
                                             std::uint32_t* foundKey) const;

    filesystem::CFile m_file;
    std::vector<CExternalFont> m_fonts;
};

}  // namespace chipmunk
