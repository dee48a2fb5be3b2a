/*
 * Helpers for panes that draw into a 32-bit back buffer and then copy it to their window, plus the
 * shared handling of scroll messages. The drawing functions check that the surface has pixels
 * before they touch it.
 */
#include "tools/script_tool_kit/kit_drawing.h"

#include <algorithm>

#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"

namespace dpanalysis {

// The system colour holds red in its lowest byte: 0x00C08040 becomes r 0x40, g 0x80, b 0xC0.
Rgb SysColor(int index) {
    const std::uint32_t c = platform::window::GetSysColor(index);
    return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
            static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}

void FillRect24(win32only::CDIBSurface& surface, int x, int y, int width, int height, Rgb colour) {
    if (!surface.IsCreated())
        return;
    // Clipping both ends keeps a partly hidden rectangle in place: x = -3 with width 10 fills
    // columns 0 to 6.
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(surface.GetWidth(), x + width);
    const int bottom = std::min(surface.GetHeight(), y + height);
    for (int row = top; row < bottom; ++row) {
        std::uint8_t* p = surface.GetPixelAddress(left, row);
        for (int column = left; column < right; ++column, p += 4) {
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = 255;
        }
    }
}

Rgb PixelAt(win32only::CDIBSurface& surface, int x, int y) {
    if (!surface.IsCreated() || x < 0 || y < 0 || x >= surface.GetWidth() || y >= surface.GetHeight())
        return {};
    const std::uint8_t* p = surface.GetPixelAddress(x, y);
    return {p[2], p[1], p[0]};
}

void PaintSurface(platform::WindowHandle window, win32only::CDIBSurface& surface, int x, int y) {
    if (!surface.IsCreated())
        return;
    platform::window::CopyToWindowCanvas(window, surface.GetPixelAddress(0, 0), surface.GetPitch(),
                                         surface.GetWidth(), surface.GetHeight(), x, y);
}

void StepScrollBar(platform::WindowHandle window, int bar, std::uintptr_t first) {
    namespace pw = platform::window;
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kAll;
    pw::GetScrollInfo(window, bar, info);
    int position = info.pos;
    switch (pw::LowWord(first)) {
        case pw::scroll::kLineUp:
            position -= 1;
            break;
        case pw::scroll::kLineDown:
            position += 1;
            break;
        case pw::scroll::kPageUp:
            position -= static_cast<int>(info.page);
            break;
        case pw::scroll::kPageDown:
            position += static_cast<int>(info.page);
            break;
        case pw::scroll::kThumbTrack:
            // Read from the bar's info, since the message itself carries only 16 bits of the
            // position.
            position = info.trackPos;
            break;
        // Other codes keep the current position, which is still limited and written back below.
        default:
            break;
    }
    position = std::max(position, info.min);
    // The maximum itself is out of reach: with a range of 0 to 100 and a page of 10, a page down
    // from 95 gives 105 and ends at 99.
    if (position >= info.max)
        position = info.max - 1;
    pw::SetScrollPos(window, bar, position);
}

}  // namespace dpanalysis
