/*
 * Wraps one float as a keyframe value with the sum, difference and scaling needed to blend two
 * keys: sizes 2 and 6 at t 0.25 give 2 + (6 - 2) * 0.25 = 3.
 */
#pragma once

#include "engine3d/groundwork/keyframe.h"

namespace sealengine {

// A keyframe value of the size tracks; an empty track gives 1.
class CEmitterSize {
public:
    CEmitterSize() = default;
    explicit CEmitterSize(float value) : size(value) {}
    virtual ~CEmitterSize() = default;
    CEmitterSize(const CEmitterSize&) = default;
    CEmitterSize& operator=(const CEmitterSize&) = default;

    // Exact float comparison, with no tolerance.
    bool operator==(const CEmitterSize& o) const { return size == o.size; }

    float size = 1.0f;
};

inline CEmitterSize Add(const CEmitterSize& a, const CEmitterSize& b) {
    return CEmitterSize(a.size + b.size);
}
// to - from.
inline CEmitterSize Subtract(const CEmitterSize& from, const CEmitterSize& to) {
    return CEmitterSize(to.size - from.size);
}
inline CEmitterSize Scale(const CEmitterSize& v, float t) {
    return CEmitterSize(v.size * t);
}

using EmitterSizeKey = FrameKey<CEmitterSize>;

}  // namespace sealengine
