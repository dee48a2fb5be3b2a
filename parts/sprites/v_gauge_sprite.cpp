/*
 * Cuts a gauge's visible rectangle into a filled part anchored at the bottom.
 */
#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine {

CPixelRect CVGaugeSprite::GetFilledRect(const CPixelRect& v, float filled, float denominator, int* filledWidth,
                                   int* filledHeight) const {
    *filledWidth = v.m_width;
    *filledHeight = filled == denominator
                        ? v.m_height
                        : static_cast<int>(static_cast<float>(v.m_height) * filled / denominator);
    // Moving the top down keeps the bottom edge fixed: y 10, height 50 and 3 of 4 filled give 37
    // rows from y 23.
    return CPixelRect(v.m_x, v.m_y + v.m_height - *filledHeight, v.m_width, *filledHeight);
}

CPixelRect CVGaugeSprite::GetEmptyRect(const CPixelRect& v) const {
    return CPixelRect(v.m_x, v.m_y, v.m_width, 0);
}

}  // namespace partsengine
