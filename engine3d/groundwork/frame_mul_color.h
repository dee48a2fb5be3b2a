/*
 * Holds four colour factors and the per-channel Add, Subtract and Scale that the Interpolate
 * template in keyframe.h picks by overload. Alpha is treated like the other three channels.
 */
#pragma once

namespace sealengine {

// A keyframe value: factors multiplied into a colour; an empty track gives 1, 1, 1, 1.
class CFrameMulColor {
public:
    CFrameMulColor() = default;
    CFrameMulColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    virtual ~CFrameMulColor() = default;
    CFrameMulColor(const CFrameMulColor&) = default;
    CFrameMulColor& operator=(const CFrameMulColor&) = default;

    // Exact float comparison: a NaN in a channel makes a value unequal even to itself.
    bool operator==(const CFrameMulColor& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }

    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// Channels are not clamped: 0.8 + 0.5 stays 1.3.
inline CFrameMulColor Add(const CFrameMulColor& x, const CFrameMulColor& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
// to - from.
inline CFrameMulColor Subtract(const CFrameMulColor& from, const CFrameMulColor& to) {
    return {to.r - from.r, to.g - from.g, to.b - from.b, to.a - from.a};
}
inline CFrameMulColor Scale(const CFrameMulColor& v, float t) {
    return {v.r * t, v.g * t, v.b * t, v.a * t};
}

}  // namespace sealengine
