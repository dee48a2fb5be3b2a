#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/window/window.h"

// What the self-drawn common controls (status bar, tool bar) draw with.
namespace platform::window::detail {

// A system colour (0x00BBGGRR) as an opaque BGRA pixel.
inline std::uint32_t Bgra(int index) {
    const std::uint32_t c = GetSysColor(index);
    return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// A control's picture, BGRA rows, before it goes onto its window's canvas.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;
    // Fills the rectangle's part inside the picture.
    void Fill(int x, int y, int w, int h, std::uint32_t colour) {
        for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
            for (int column = std::max(0, x); column < std::min(width, x + w); ++column)
                data[static_cast<std::size_t>(row) * width + column] = colour;
    }
    // A one-pixel frame: top and left in one colour, bottom and right in the other.
    void Frame(const Rect& r, std::uint32_t topLeft, std::uint32_t bottomRight) {
        Fill(r.left, r.top, r.Width(), 1, topLeft);
        Fill(r.left, r.top, 1, r.Height(), topLeft);
        Fill(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
        Fill(r.right - 1, r.top, 1, r.Height(), bottomRight);
    }
};

}  // namespace platform::window::detail
