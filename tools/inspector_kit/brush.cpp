/*
 * Keeps a colour as three plain integers and packs them into an opaque pixel on demand.
 */
#include "tools/inspector_kit/brush.h"

namespace inspectorkit {

bool CBrush::Create(int red, int green, int blue) {
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_created = true;
    return true;
}

std::uint32_t CBrush::Pixel() const {
    // Masking keeps an oversized component out of its neighbour: green 256 becomes 0 instead of
    // raising red by one. (255, 128, 0) packs to 0xFFFF8000.
    const std::uint32_t r = static_cast<std::uint32_t>(m_red) & 0xFFu;
    const std::uint32_t g = static_cast<std::uint32_t>(m_green) & 0xFFu;
    const std::uint32_t b = static_cast<std::uint32_t>(m_blue) & 0xFFu;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace inspectorkit
