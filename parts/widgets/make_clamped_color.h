#pragma once

namespace partsengine {

// A text-style colour: red, green, blue and alpha, 0 to 255 each.
struct CTextColor {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    bool operator==(const CTextColor&) const = default;
};

// The colour with each of r, g, b clamped to 0..255 and alpha 255.
CTextColor MakeClampedColor(int r, int g, int b);

}  // namespace partsengine
