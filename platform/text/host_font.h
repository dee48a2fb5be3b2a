#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A font of the host for drawing text into 32-bit pixel buffers: found by
// fontconfig (fixed pitch, Japanese; fonts-ipafont-gothic when nothing
// matches) and rasterised by FreeType. Texts are Shift-JIS. One thread at a
// time. In a face that follows JIS X 0201 Roman (IPAGothic) the backslash
// and the tilde are drawn as those characters, not as its yen sign and
// overline.
namespace platform::text {

struct FontRequest {
    std::string face;      // Shift-JIS family name; fontconfig substitutes a near one
    int pixelHeight = 16;  // character height in pixels
    int weight = 400;      // 400 normal, 700 bold
    bool underline = false;
    bool strikeOut = false;
};

class CHostFont {
public:
    CHostFont() = default;
    ~CHostFont();
    CHostFont(const CHostFont&) = delete;
    CHostFont& operator=(const CHostFont&) = delete;

    // Closes an open font and opens the best match. False for a height below
    // 1 or above 1024, or when no font file loads.
    bool Open(const FontRequest& request);
    void Close();
    bool IsOpen() const { return m_face != nullptr; }
    // The font file in use (a host path).
    const std::string& FilePath() const { return m_file; }

    // Draws the text with its top-left at (x, y) into a buffer of 4-byte
    // pixels (blue, green, red, alpha), blending `rgb` (0xRRGGBB) by each
    // glyph's coverage and leaving alpha alone; clipped to the buffer.
    // Returns the text's advance in pixels.
    int DrawText(std::uint8_t* pixels, int pitch, int width, int height, int x, int y, std::string_view sjis,
                 std::uint32_t rgb);
    int MeasureText(std::string_view sjis);

private:
    // How a character is drawn when the face's own glyph would misread it.
    struct Stand {
        std::uint32_t code = 0;  // the glyph drawn instead; 0: the character's own
        bool mirrored = false;   // left and right swapped
        bool halfWidth = false;  // squeezed to half its width
        int advance = 0;         // the cell's advance; 0: the glyph's
    };
    // A face of the JIS X 0201 Roman set draws '\' as a yen sign and '~' as
    // an overline; text of the tools (script sources, paths) means the
    // backslash and the tilde. They are drawn as the face's '/' mirrored and
    // its full-width tilde at half its width, in the cells of the face's own
    // '\' and '~'. Other characters, and other faces, draw as they are.
    Stand StandIn(std::uint32_t code) const;
    bool LoadGlyph(std::uint32_t code, const Stand& stand);
    void NoteJisRoman();

    void* m_library = nullptr;  // FT_Library
    void* m_face = nullptr;     // FT_Face
    std::string m_file;
    int m_ascender = 0;
    int m_pixelHeight = 0;
    bool m_bold = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    bool m_jisRoman = false;      // the face's backslash is its yen sign
    bool m_tildeStandIn = false;  // its full-width tilde fills two half-width cells
    int m_backslashAdvance = 0;
    int m_tildeAdvance = 0;
};

}  // namespace platform::text
