#pragma once

#include <vector>

#include "testing/sprite_pixel_model.h"

namespace chipmunk {
class CSpriteList;
}

// The frame the sprite renderer should draw for a scene, from the CPU model
// of the sprite shaders: sprites in draw order (depth, y, x) over the cleared
// target, with clip rectangles, multiply and add colours, the four draw
// types, alpha and alpha clippers. It models sprites at integral positions
// drawn texel for pixel; pixels it cannot say (other sprites, quad sprites
// that are not an axis-aligned w = 1 rectangle) are marked unknown.
namespace testsupport {

struct ReferenceFrame {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // top row first
    std::vector<bool> known;

    Pixel At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool IsKnown(int x, int y) const { return known[static_cast<std::size_t>(y) * width + x]; }
};

// `clear` is the colour the renderer clears the target to (0xAARRGGBB).
ReferenceFrame RenderReferenceScene(const chipmunk::CSpriteList& sprites, int offsetX, int offsetY, int width,
                                    int height, std::uint32_t clear = 0xFF000000u);

}  // namespace testsupport
