#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/host_font.h"

namespace win32only {

// Coverage masks of one font's characters, made once per character: a tool
// that redraws the same rows at every tick renders no glyph again. A mask
// covers the character's cells (one or two, each `cellWidth` wide) and
// `rowHeight` rows; a byte is the glyph's coverage of that pixel (0 to 255).
class CGlyphCache {
public:
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };

    // Forgets every mask and the count (the font changed).
    void Clear();
    // The mask of one character (one Shift-JIS byte, or a lead and a trail
    // byte), rendered with `font` on its first use.
    const Mask& Get(platform::text::CHostFont& font, std::string_view character, int cellWidth,
                    int rowHeight);
    // Glyphs rendered since the last Clear (a cached one counts once).
    int RenderedCount() const { return m_rendered; }

private:
    std::unordered_map<std::uint32_t, Mask> m_masks;
    int m_rendered = 0;
};

}  // namespace win32only
