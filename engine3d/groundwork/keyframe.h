#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/groundwork/frame_add_color.h"
#include "engine3d/groundwork/frame_index.h"
#include "engine3d/groundwork/frame_mul_alpha.h"
#include "engine3d/groundwork/frame_mul_color.h"

namespace sealengine {

// How the segment from a key to the next is filled. Files may hold any
// value; every value but Linear and SphericalLinear holds the key's value.
enum class InterpolationType : std::int32_t {
    None = 0,
    Linear = 1,
    SphericalLinear = 2,
};

// One key of a track: the value holds exactly at frame.
template <class Value>
struct FrameKey {
    std::int32_t frame = 0;
    InterpolationType interpolation = InterpolationType::None;
    Value value{};
    // A mark on the key (the running effect's debug display); never in files.
    bool flag = false;
};

using MulColorKey = FrameKey<CFrameMulColor>;
using AddColorKey = FrameKey<CFrameAddColor>;
using MulAlphaKey = FrameKey<CFrameMulAlpha>;
using IndexKey = FrameKey<CFrameIndex>;

inline bool Interpolates(InterpolationType kind) {
    return kind == InterpolationType::Linear || kind == InterpolationType::SphericalLinear;
}

// a + (b - a) * t for kinds 1 and 2 (for colours and alpha the spherical
// kind is the same straight blend); a copy of a for any other kind.
template <class Value>
Value Interpolate(InterpolationType kind, const Value& a, const Value& b, float t) {
    if (!Interpolates(kind))
        return a;
    return Add(a, Scale(Subtract(a, b), t));
}

// The one rule of every track, keys assumed in ascending frames: the first
// key p with p.frame <= x that is the last key, or whose next key lies beyond
// x, gives its segment at x; before every key the first key's value holds.
// blend(p, next, t) makes the value of a segment.
template <class Key, class Blend>
auto EvaluateTrack(const std::vector<Key>& keys, float x, Blend blend) -> decltype(keys.front().value) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key& p = keys[i];
        if (static_cast<float>(p.frame) > x)
            continue;
        if (i + 1 == keys.size())
            return p.value;
        const Key& next = keys[i + 1];
        if (x >= static_cast<float>(next.frame))
            continue;
        // In double: the frames are whole 32-bit numbers, so the width is exact.
        const float t = Interpolates(p.interpolation)
                            ? static_cast<float>((static_cast<double>(x) - p.frame) /
                                                 (static_cast<double>(next.frame) - p.frame))
                            : 0.0f;
        return blend(p, next, t);
    }
    return keys.front().value;
}

template <class Value>
Value InterpolateTrack(const std::vector<FrameKey<Value>>& keys, float x) {
    if (keys.empty())
        return Value();
    return EvaluateTrack(keys, x, [](const FrameKey<Value>& p, const FrameKey<Value>& next, float t) {
        return Interpolate(p.interpolation, p.value, next.value, t);
    });
}

inline CFrameMulColor InterpolateMulColor(const std::vector<MulColorKey>& keys, float x) {
    return InterpolateTrack(keys, x);
}
inline CFrameAddColor InterpolateAddColor(const std::vector<AddColorKey>& keys, float x) {
    return InterpolateTrack(keys, x);
}
inline CFrameMulAlpha InterpolateMulAlpha(const std::vector<MulAlphaKey>& keys, float x) {
    return InterpolateTrack(keys, x);
}
// A step track: the index of the segment's key, never blended.
inline CFrameIndex InterpolateIndex(const std::vector<IndexKey>& keys, float x) {
    if (keys.empty())
        return CFrameIndex();
    return EvaluateTrack(keys, x, [](const IndexKey& p, const IndexKey&, float) { return p.value; });
}

}  // namespace sealengine
