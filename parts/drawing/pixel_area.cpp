/*
 * Clips requested areas to a surface and grays pixels in place; GrayscaleArea does no bounds
 * checks, so its area must already be clipped.
 */
#include "parts/drawing/pixel_area.h"

#include "foundation/contracts/surface_interface.h"

#include <cstdint>

namespace partsengine {

bool NormaliseArea(int surfaceWidth, int surfaceHeight, int x, int y, int width, int height, CPixelRect* area) {
    // 64-bit edges: a script's x + width may pass the int range.
    const std::int64_t x2 = std::int64_t{x} + width;
    const std::int64_t y2 = std::int64_t{y} + height;
    const auto clampTo = [](std::int64_t v, int limit) {
        // Raising a negative limit to 0 keeps the bounds ordered, as std::clamp requires.
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::max(limit, 0)));
    };
    // With x = 10 and width = -4, x2 is 6, so the area covers columns 6 to 9.
    const int left = clampTo(std::min<std::int64_t>(x, x2), surfaceWidth);
    const int right = clampTo(std::max<std::int64_t>(x, x2), surfaceWidth);
    const int top = clampTo(std::min<std::int64_t>(y, y2), surfaceHeight);
    const int bottom = clampTo(std::max<std::int64_t>(y, y2), surfaceHeight);
    *area = CPixelRect(left, top, right - left, bottom - top);
    return area->m_width > 0 && area->m_height > 0;
}

void GrayscaleArea(ISurface* surface, const CPixelRect& area) {
    for (int y = area.m_y; y < area.m_y + area.m_height; ++y) {
        std::uint8_t* p = surface->GetPixelAddress(area.m_x, y);
        for (int x = 0; x < area.m_width; ++x, p += 4) {
            // The weights add up to 1024, so the shift by 10 keeps white at 255 and the result
            // always fits a byte.
            const auto gray = static_cast<std::uint8_t>((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
            p[0] = gray;
            p[1] = gray;
            p[2] = gray;
        }
    }
}

}  // namespace partsengine
