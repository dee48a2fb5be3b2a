#pragma once

namespace partsengine {

// An RGBA colour as the parts keep it: four ints, each 0..255 once clamped.
struct CColor {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;

    bool operator==(const CColor&) const = default;
};

// Colours handed in by scripts and save images: each of r, g, b clamped to
// 0..255, alpha 255. Fills out and answers it.
CColor& MakeClampedColor(int r, int g, int b, CColor& out);
CColor MakeClampedColor(int r, int g, int b);

}  // namespace partsengine
