/*
 * Limits red, green and blue to 0..255 and sets alpha to 255: (-5, 300, 128) becomes (0, 255, 128,
 * 255).
 */
#include "parts/sprites/make_clamped_color.h"

#include <algorithm>

namespace partsengine {

CColor& MakeClampedColor(int r, int g, int b, CColor& out) {
    out.r = std::clamp(r, 0, 255);
    out.g = std::clamp(g, 0, 255);
    out.b = std::clamp(b, 0, 255);
    out.a = 255;
    return out;
}

CColor MakeClampedColor(int r, int g, int b) {
    CColor color;
    return MakeClampedColor(r, g, b, color);
}

}  // namespace partsengine
