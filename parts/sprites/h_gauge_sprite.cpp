/*
 * Cuts the visible rectangle to a width in proportion to the fill, keeping its left edge and full
 * height.
 */
#include "parts/sprites/h_gauge_sprite.h"

namespace partsengine {

// Full is answered exactly, free of float rounding. Otherwise the width is cut down to whole
// pixels: 25 of 100 on 50 pixels gives 12.
CPixelRect CHGaugeSprite::GetFilledRect(const CPixelRect& v, float filled, float denominator, int* filledWidth,
                                   int* filledHeight) const {
    *filledWidth = filled == denominator
                       ? v.m_width
                       : static_cast<int>(static_cast<float>(v.m_width) * filled / denominator);
    *filledHeight = v.m_height;
    return CPixelRect(v.m_x, v.m_y, *filledWidth, v.m_height);
}

CPixelRect CHGaugeSprite::GetEmptyRect(const CPixelRect& v) const {
    return CPixelRect(v.m_x, v.m_y, 0, v.m_height);
}

}  // namespace partsengine
