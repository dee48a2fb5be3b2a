/*
 * Holds four colour terms with the component-wise arithmetic needed to blend between keyframes. No
 * result is clamped, so terms may be negative or above 1.
 */
#pragma once

namespace sealengine {

// A keyframe value: terms added to a colour; an empty track gives 0, 0, 0, 0.
class CFrameAddColor {
public:
    CFrameAddColor() = default;
    CFrameAddColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    virtual ~CFrameAddColor() = default;
    CFrameAddColor(const CFrameAddColor&) = default;
    CFrameAddColor& operator=(const CFrameAddColor&) = default;

    // Compares exactly, without tolerance; a NaN component makes a value unequal even to itself.
    bool operator==(const CFrameAddColor& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

inline CFrameAddColor Add(const CFrameAddColor& x, const CFrameAddColor& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
// to - from.
inline CFrameAddColor Subtract(const CFrameAddColor& from, const CFrameAddColor& to) {
    // The start comes first. From red 0.2 to 0.6 the difference is 0.4; scaled by 0.5 and added to
    // the start it gives 0.4.
    return {to.r - from.r, to.g - from.g, to.b - from.b, to.a - from.a};
}
inline CFrameAddColor Scale(const CFrameAddColor& v, float t) {
    return {v.r * t, v.g * t, v.b * t, v.a * t};
}

}  // namespace sealengine
