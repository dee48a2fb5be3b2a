#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/gui/glyph_cache.h"
#include "foundation/contracts/surface_interface.h"
#include "platform/text/host_font.h"

namespace win32only {

// A fixed-pitch font for the developer tools' text (see
// platform/text/host_font.h). The owner fills the members, then calls Create.
class CFont {
public:
    CFont() = default;
    virtual ~CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Releases the font it holds and makes one of m_size pixels with the
    // face (its first 31 bytes), weight, underline and strike-out. False when
    // none can be made.
    bool Create();
    bool IsCreated() const { return m_font && m_font->IsOpen(); }
    // Draws Shift-JIS text at (x, y) on a 32-bit surface in `rgb`
    // (0xRRGGBB); returns its width in pixels, 0 without a font.
    int TextOut(ISurface& surface, int x, int y, std::string_view text, std::uint32_t rgb);
    int MeasureText(std::string_view text);
    // Draws Shift-JIS text cell by cell, as the tools lay out their rows:
    // each byte takes a cell m_size / 2 pixels wide (a lead byte and its
    // trail one character of two cells; a lead byte at the end stands alone)
    // and m_size rows high. Each cell is first filled with `background`
    // (0xRRGGBB; the opaque background of the text), then the character's
    // cached mask is blended in `rgb`. Alpha is left alone; clipped to the
    // surface. Returns the width of the cells, 0 without a font.
    int TextOutCells(ISurface& surface, int x, int y, std::string_view text, std::uint32_t rgb,
                     std::uint32_t background);
    // Glyphs rendered by TextOutCells since the font was made.
    int RenderedGlyphCount() const { return m_glyphs.RenderedCount(); }

    std::unique_ptr<platform::text::CHostFont> m_font;
    int m_size = 12;
    std::string m_faceName;  // Shift-JIS, at most 31 bytes are used
    int m_weight = 400;
    bool m_underline = false;
    bool m_strikeOut = false;

private:
    CGlyphCache m_glyphs;
};

}  // namespace win32only
