#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine3d/groundwork/keyframe.h"

namespace sealengine {

// The one rule by which an emitter's path and angle tracks follow their
// keys. A key whose interpolation is None holds its value up to the next
// key; otherwise keys run in Bézier groups of four (a curve's last key the
// next group's first), a last group of three is a quadratic curve and a
// last pair a straight line. A curve is a function of its parameter, not of
// the frame: the parameter for a frame is found by eight bisection steps,
// then the point is interpolated linearly between the two ends of the
// bracket. Value types add, subtract and scale with `Add`, `Subtract` and
// `Scale`.
namespace beziertrack {

template <class Key, class Value>
void EvaluateCurve(const std::vector<Key>& k, std::size_t first, int count, float t, Value& point, float& frame) {
    static constexpr int kFactorial[4] = {1, 1, 2, 6};
    const int n = count - 1;
    point = Value();
    frame = 0.0f;
    for (int j = 0; j <= n; ++j) {
        const float weight = static_cast<float>(kFactorial[n] / (kFactorial[j] * kFactorial[n - j])) *
                             std::pow(t, static_cast<float>(j)) * std::pow(1.0f - t, static_cast<float>(n - j));
        const Key& key = k[first + static_cast<std::size_t>(j)];
        point = Add(point, Scale(key.value, weight));
        frame += weight * static_cast<float>(key.frame);
    }
}

template <class Key>
auto SolveAtFrame(const std::vector<Key>& k, std::size_t first, int count, float x) {
    using Value = decltype(Key::value);
    float lo = 0.0f, hi = 1.0f, loFrame = 0.0f, hiFrame = 0.0f;
    Value loPoint, hiPoint;
    EvaluateCurve(k, first, count, lo, loPoint, loFrame);
    EvaluateCurve(k, first, count, hi, hiPoint, hiFrame);
    for (int step = 0; step < 8; ++step) {
        const float mid = (lo + hi) * 0.5f;
        Value midPoint;
        float midFrame = 0.0f;
        EvaluateCurve(k, first, count, mid, midPoint, midFrame);
        if (midFrame > x) {
            hi = mid;
            hiPoint = midPoint;
            hiFrame = midFrame;
        } else {
            lo = mid;
            loPoint = midPoint;
            loFrame = midFrame;
        }
    }
    if (hiFrame != loFrame)
        return Add(loPoint, Scale(Subtract(loPoint, hiPoint), (x - loFrame) / (hiFrame - loFrame)));
    return loPoint;
}

}  // namespace beziertrack

// The track's value at frame x; the keys must not be empty. Before the
// first key the first key's value, after the last the last's.
template <class Key>
auto BezierTrackValue(const std::vector<Key>& k, float x) -> decltype(Key::value) {
    const std::size_t n = k.size();
    std::size_t i = 0;
    for (;;) {
        if (static_cast<float>(k[i].frame) > x)
            return k[0].value;
        if (i + 1 == n)
            return k[i].value;
        if (k[i].interpolation == InterpolationType::None) {
            if (x < static_cast<float>(k[i + 1].frame))
                return k[i].value;
            ++i;
            continue;
        }
        const std::size_t remaining = n - i;
        if (remaining == 2) {
            if (x >= static_cast<float>(k[i + 1].frame))
                return k[i + 1].value;
            const double width = static_cast<double>(k[i + 1].frame) - k[i].frame;
            const float t = static_cast<float>((static_cast<double>(x) - k[i].frame) / width);
            return Add(k[i].value, Scale(Subtract(k[i].value, k[i + 1].value), t));
        }
        if (remaining == 3) {
            if (x >= static_cast<float>(k[i + 2].frame))
                return k[i + 2].value;
            return beziertrack::SolveAtFrame(k, i, 3, x);
        }
        if (x < static_cast<float>(k[i + 3].frame))
            return beziertrack::SolveAtFrame(k, i, 4, x);
        i += 3;
    }
}

}  // namespace sealengine
