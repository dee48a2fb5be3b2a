#pragma once

#include "engine3d/groundwork/keyframe.h"

namespace sealengine {

// A point of an emitter's path, with the radius and angle (degrees) that
// place particle births around it on the horizontal plane.
class CEmitterPos {
public:
    CEmitterPos() = default;
    CEmitterPos(float px, float py, float pz, float r, float a) : x(px), y(py), z(pz), radius(r), angle(a) {}
    virtual ~CEmitterPos() = default;
    CEmitterPos(const CEmitterPos&) = default;
    CEmitterPos& operator=(const CEmitterPos&) = default;

    bool operator==(const CEmitterPos& o) const {
        return x == o.x && y == o.y && z == o.z && radius == o.radius && angle == o.angle;
    }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    float angle = 0.0f;
};

inline CEmitterPos Add(const CEmitterPos& a, const CEmitterPos& b) {
    return CEmitterPos(a.x + b.x, a.y + b.y, a.z + b.z, a.radius + b.radius, a.angle + b.angle);
}
// to - from.
inline CEmitterPos Subtract(const CEmitterPos& from, const CEmitterPos& to) {
    return CEmitterPos(to.x - from.x, to.y - from.y, to.z - from.z, to.radius - from.radius,
                       to.angle - from.angle);
}
inline CEmitterPos Scale(const CEmitterPos& v, float t) {
    return CEmitterPos(v.x * t, v.y * t, v.z * t, v.radius * t, v.angle * t);
}

using EmitterPosKey = FrameKey<CEmitterPos>;

}  // namespace sealengine
