/*
 * Holds an opacity factor and the arithmetic that Interpolate in keyframe.h combines as Add(a,
 * Scale(Subtract(a, b), t)). From 1 to 0.5 at t = 0.5 this gives 1 + (-0.5 * 0.5) = 0.75.
 */
#pragma once

namespace sealengine {

// A keyframe value: a factor multiplied into opacity; an empty track gives 1.
class CFrameMulAlpha {
public:
    CFrameMulAlpha() = default;
    explicit CFrameMulAlpha(float value) : alpha(value) {}
    virtual ~CFrameMulAlpha() = default;
    CFrameMulAlpha(const CFrameMulAlpha&) = default;
    CFrameMulAlpha& operator=(const CFrameMulAlpha&) = default;

    bool operator==(const CFrameMulAlpha& other) const { return alpha == other.alpha; }

    float alpha = 1.0f;
};

// Nothing here clamps, so a sum may leave the range 0 to 1.
inline CFrameMulAlpha Add(const CFrameMulAlpha& x, const CFrameMulAlpha& y) {
    return CFrameMulAlpha(x.alpha + y.alpha);
}
// to - from.
inline CFrameMulAlpha Subtract(const CFrameMulAlpha& from, const CFrameMulAlpha& to) {
    return CFrameMulAlpha(to.alpha - from.alpha);
}
inline CFrameMulAlpha Scale(const CFrameMulAlpha& v, float t) {
    return CFrameMulAlpha(v.alpha * t);
}

}  // namespace sealengine
