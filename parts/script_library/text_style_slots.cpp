/*
 * Converts a text style between ten consecutive script slots and a CCharSpriteProperty, in both
 * directions. The slot order is fixed here, so reading and writing must change together.
 */
#include "parts/script_library/text_style_slots.h"

#include "parts/sprites/char_sprite_property.h"

namespace partsengine {

CCharSpriteProperty MakeTextStyle(int fontType, int size, int r, int g, int b, float bold, int edgeR,
                                  int edgeG, int edgeB, float edgeWidth) {
    // The constructor takes the edge width before the edge colour, while the script order ends
    // with it.
    return CCharSpriteProperty(fontType, size, r, g, b, bold, edgeWidth, edgeR, edgeG, edgeB);
}

CCharSpriteProperty StyleFromSlots(const kolm3vm::CLibraryCall& call, int first) {
    // With first = 1, the floats come from slots 6 and 10.
    return MakeTextStyle(call.Int(first), call.Int(first + 1), call.Int(first + 2), call.Int(first + 3),
                         call.Int(first + 4), call.Float(first + 5), call.Int(first + 6), call.Int(first + 7),
                         call.Int(first + 8), call.Float(first + 9));
}

void StyleToRefs(const CCharSpriteProperty& style, const kolm3vm::CLibraryCall& call) {
    // All ten are checked before the first write, so a null in slot 4 leaves slots 1 to 3
    // unwritten too.
    for (int slot = 1; slot <= 10; ++slot)
        if (call.IsNull(slot))
            return;
    call.SetRefInt(1, style.m_fontType);
    call.SetRefInt(2, style.m_fontSize);
    call.SetRefInt(3, style.m_color.r);
    call.SetRefInt(4, style.m_color.g);
    call.SetRefInt(5, style.m_color.b);
    call.SetRefFloat(6, style.m_boldWeight);
    call.SetRefInt(7, style.m_edgeColor.r);
    call.SetRefInt(8, style.m_edgeColor.g);
    call.SetRefInt(9, style.m_edgeColor.b);
    call.SetRefFloat(10, style.m_edgeWidth);
}

}  // namespace partsengine
