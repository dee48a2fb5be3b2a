#pragma once

#include <cstdint>

#include "foundation/gui/dib_surface.h"
#include "platform/handles.h"

// Drawing and scrolling helpers the kit's panes share. Their back buffers are 32-bit
// surfaces (blue, green, red, 255) in the colours the panes were designed in.
namespace dpanalysis {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
    // 0xRRGGBB, as the fonts take it.
    std::uint32_t Packed() const { return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b; }
};

// A colour of the desktop's scheme (platform::window::syscolor).
Rgb SysColor(int index);

// Fills the rectangle row by row, clipped to the surface; nothing on a
// surface without pixels.
void FillRect24(win32only::CDIBSurface& surface, int x, int y, int width, int height, Rgb colour);
// The colour of one pixel (black outside the surface), for tests and checks.
Rgb PixelAt(win32only::CDIBSurface& surface, int x, int y);
// Copies the surface (its width x height) to (x, y) of the window's client
// area in the tool window's canvas. Nothing for a surface without pixels.
void PaintSurface(platform::WindowHandle window, win32only::CDIBSurface& surface, int x = 0, int y = 0);
// Moves the window's bar (vertical or horizontal) by the scroll code in the
// low word of `first`: one unit for a line, the bar's page for a page, the
// tracked place for a thumb track; kept from the minimum up to, not
// reaching, the maximum. The caller redraws.
void StepScrollBar(platform::WindowHandle window, int bar, std::uintptr_t first);

}  // namespace dpanalysis
