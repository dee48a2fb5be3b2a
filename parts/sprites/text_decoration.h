#pragma once

#include "parts/sprites/char_sprite_property.h"

namespace partsengine {

// How a piece of text is drawn: its style and the pixels added after each
// glyph and between lines.
class CTextDecoration {
public:
    CTextDecoration() = default;
    virtual ~CTextDecoration() = default;
    CTextDecoration(const CTextDecoration&) = default;
    CTextDecoration& operator=(const CTextDecoration&) = default;

    CCharSpriteProperty m_style;
    int m_characterSpacing = 0;
    int m_lineSpacing = 0;
};

}  // namespace partsengine
