#include "parts/sprites/v_gauge_sprite.h"

namespace partsengine {

CRect CVGaugeSprite::GetFilledRect(const CRect& v, float filled, float denominator, int* filledWidth,
                                   int* filledHeight) const {
    *filledWidth = v.m_width;
    *filledHeight = filled == denominator
                        ? v.m_height
                        : static_cast<int>(static_cast<float>(v.m_height) * filled / denominator);
    return CRect(v.m_x, v.m_y + v.m_height - *filledHeight, v.m_width, *filledHeight);
}

CRect CVGaugeSprite::GetEmptyRect(const CRect& v) const {
    return CRect(v.m_x, v.m_y, v.m_width, 0);
}

}  // namespace partsengine
