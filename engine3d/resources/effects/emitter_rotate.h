#pragma once

#include "engine3d/groundwork/keyframe.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// Angles in degrees about the three axes.
class CEmitterRotate {
public:
    CEmitterRotate() = default;
    CEmitterRotate(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    virtual ~CEmitterRotate() = default;
    CEmitterRotate(const CEmitterRotate&) = default;
    CEmitterRotate& operator=(const CEmitterRotate&) = default;

    bool operator==(const CEmitterRotate& o) const { return x == o.x && y == o.y && z == o.z; }

    // Ry(y) * Rx(x) * Rz(z), row vectors: a point turns about Y first.
    math::Matrix ToMatrix() const;
    // Called on the end key's value: kind 1 blends the angles, kind 2 slerps
    // the two keys' quaternions, any other kind gives the start's quaternion.
    math::Quaternion Interpolate(const CEmitterRotate& start, float t, int kind) const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline CEmitterRotate Add(const CEmitterRotate& a, const CEmitterRotate& b) {
    return CEmitterRotate(a.x + b.x, a.y + b.y, a.z + b.z);
}
// to - from.
inline CEmitterRotate Subtract(const CEmitterRotate& from, const CEmitterRotate& to) {
    return CEmitterRotate(to.x - from.x, to.y - from.y, to.z - from.z);
}
inline CEmitterRotate Scale(const CEmitterRotate& v, float t) {
    return CEmitterRotate(v.x * t, v.y * t, v.z * t);
}

using EmitterRotateKey = FrameKey<CEmitterRotate>;

}  // namespace sealengine
