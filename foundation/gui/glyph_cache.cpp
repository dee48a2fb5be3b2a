/*
 * Renders a character into a coverage mask on first use and hands out the stored mask afterwards.
 * Get finds it by a key of the character's bytes and length, and renders again when the cell size
 * differs. The font is not part of the key, so Clear has to come between two fonts.
 */
#include "foundation/gui/glyph_cache.h"

#include <algorithm>

namespace win32only {

void CGlyphCache::Clear() {
    m_masks.clear();
    m_rendered = 0;
}

const CGlyphCache::Mask& CGlyphCache::Get(platform::text::CHostFont& font, std::string_view character,
                                          int cellWidth, int rowHeight) {
    std::uint32_t key = 0;
    for (unsigned char byte : character)
        key = key << 8 | byte;
    // The length keeps one and two bytes apart: 0x41 gives 0x00010041, while 0x82 0xA0 gives
    // 0x000282A0.
    key |= static_cast<std::uint32_t>(character.size()) << 16;
    // A mask made for other cells is made again.
    auto it = m_masks.find(key);
    if (it != m_masks.end() && it->second.width == cellWidth * static_cast<int>(character.size()) &&
        it->second.height == rowHeight)
        return it->second;
    Mask mask;
    mask.width = std::max(0, cellWidth * static_cast<int>(character.size()));
    mask.height = std::max(0, rowHeight);
    if (mask.width > 0 && mask.height > 0) {
        // White drawn on black: each channel is the coverage.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(mask.width) * mask.height * 4, 0);
        font.DrawText(pixels.data(), mask.width * 4, mask.width, mask.height, 0, 0, character, 0xFFFFFF);
        mask.coverage.resize(static_cast<std::size_t>(mask.width) * mask.height);
        for (std::size_t i = 0; i < mask.coverage.size(); ++i)
            mask.coverage[i] = pixels[i * 4 + 1];
    }
    ++m_rendered;
    // A remade mask overwrites the old one in place; references to other masks stay valid when the
    // map grows.
    Mask& stored = m_masks[key];
    stored = std::move(mask);
    return stored;
}

}  // namespace win32only
