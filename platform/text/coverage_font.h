#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A font of the host that draws a character's coverage into an 8-bit buffer
// without anti-aliasing (samples 0 or 255), for the text sprites that average
// the samples down themselves. The Windows face names of the games resolve by
// an explicit mapping: a mincho name to IPAMincho, anything else to IPAGothic.
namespace platform::text {

// Finds the faces' files and opens the gothic face, which the first Open
// would otherwise do; the program calls it on a thread of its own at
// start-up. Any thread, any time.
void PrepareCoverageFonts();

class CCoverageFont {
public:
    CCoverageFont() = default;
    ~CCoverageFont();
    CCoverageFont(const CCoverageFont&) = delete;
    CCoverageFont& operator=(const CCoverageFont&) = delete;

    // Opens the face for the Shift-JIS face name at `pixelHeight` (the em
    // height). False for a height below 1 or above 4096, or when no file loads.
    bool Open(std::string_view sjisFace, int pixelHeight);
    void Close();
    bool IsOpen() const { return m_face != nullptr; }
    const std::string& FilePath() const { return m_file; }
    // True when the face name asks for a mincho (serif) face.
    static bool IsMinchoFace(std::string_view sjisFace);

    // Draws the Shift-JIS text with its cell's top-left at (0, 0): the
    // baseline lies the face's ascent below the top; every covered sample of
    // the width x height buffer becomes 255, the rest is left alone.
    void TextOutCoverage(std::uint8_t* samples, int pitch, int width, int height, std::string_view sjis);
    // The same coverage as bits: in each of the `height` rows of `pitch`
    // bytes, bit x (eight columns a byte, the first in the top bit, as in
    // FreeType's monochrome bitmaps) is set for each covered sample x below
    // `width`; the rest is left alone. Each row's bytes have 8 bytes on
    // either side that belong to the buffer (`rows` points 8 bytes into it,
    // `pitch` counts them): a glyph's columns outside the width may land
    // there or in the row's bits past the width.
    void TextOutCoverageBits(std::uint8_t* rows, int pitch, int width, int height, std::string_view sjis);

private:
    // The Shift-JIS text's characters into m_codes; a byte that does not
    // decode becomes '?' and decoding resumes one byte later.
    void Decode(std::string_view sjis);

    void* m_library = nullptr;  // FT_Library
    void* m_face = nullptr;     // FT_Face, this font's alone until it closes
    void* m_size = nullptr;     // FT_Size, the face's active size while open
    std::string m_file;
    int m_ascender = 0;
    void* m_decoder = nullptr;  // iconv_t, opened on first use: opening costs more than a small glyph
    std::vector<std::uint32_t> m_codes;
    std::vector<std::uint8_t> m_scratch;  // one glyph's bits, kept between calls
};

}  // namespace platform::text
