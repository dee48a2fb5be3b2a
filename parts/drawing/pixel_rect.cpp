#include "parts/drawing/pixel_rect.h"

#include <cstdint>

namespace partsengine {

bool CPixelRect::Equals(const CPixelRect& other) const {
    return m_x == other.m_x && m_y == other.m_y && m_width == other.m_width && m_height == other.m_height;
}

bool CPixelRect::Contains(int px, int py) const {
    // 64-bit sums: a rectangle near the int range must not wrap around.
    return m_x <= px && px < std::int64_t{m_x} + m_width && m_y <= py && py < std::int64_t{m_y} + m_height;
}

}  // namespace partsengine
