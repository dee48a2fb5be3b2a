#include "parts/sprites/h_gauge_sprite.h"

namespace partsengine {

CRect CHGaugeSprite::GetFilledRect(const CRect& v, float filled, float denominator, int* filledWidth,
                                   int* filledHeight) const {
    *filledWidth = filled == denominator
                       ? v.m_width
                       : static_cast<int>(static_cast<float>(v.m_width) * filled / denominator);
    *filledHeight = v.m_height;
    return CRect(v.m_x, v.m_y, *filledWidth, v.m_height);
}

CRect CHGaugeSprite::GetEmptyRect(const CRect& v) const {
    return CRect(v.m_x, v.m_y, 0, v.m_height);
}

}  // namespace partsengine
