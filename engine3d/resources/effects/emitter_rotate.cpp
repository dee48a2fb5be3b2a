/*
 * Turns an emitter's three angles into a rotation matrix, and blends two such rotations into a
 * quaternion. Each branch of Interpolate goes through ToMatrix, so the axis order is set in one
 * place.
 */
#include "engine3d/resources/effects/emitter_rotate.h"

#include <cmath>

namespace sealengine {

namespace {

constexpr float kPi = 3.1415927f;

math::Matrix Identity() {
    math::Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

}  // namespace

math::Matrix CEmitterRotate::ToMatrix() const {
    const float rx = x * kPi / 180.0f;
    const float ry = y * kPi / 180.0f;
    const float rz = z * kPi / 180.0f;
    math::Matrix mx = Identity();
    mx.m[1][1] = std::cos(rx);
    mx.m[1][2] = std::sin(rx);
    mx.m[2][1] = -std::sin(rx);
    mx.m[2][2] = std::cos(rx);
    math::Matrix my = Identity();
    my.m[0][0] = std::cos(ry);
    my.m[0][2] = -std::sin(ry);
    my.m[2][0] = std::sin(ry);
    my.m[2][2] = std::cos(ry);
    math::Matrix mz = Identity();
    mz.m[0][0] = std::cos(rz);
    mz.m[0][1] = std::sin(rz);
    mz.m[1][0] = -std::sin(rz);
    mz.m[1][1] = std::cos(rz);
    math::Matrix out;
    // The product order sets the turn order; swapping factors would change every rotation with
    // more than one nonzero angle.
    math::MatrixMultiply(my, mx, &out);
    math::MatrixMultiplyInPlace(&out, mz);
    return out;
}

math::Quaternion CEmitterRotate::Interpolate(const CEmitterRotate& start, float t, int kind) const {
    if (kind == 1) {
        // Angles are blended as plain numbers without wrapping: from 350 to 10 at t = 0.5 gives
        // 180, not 0.
        const CEmitterRotate blended(start.x + (x - start.x) * t, start.y + (y - start.y) * t,
                                     start.z + (z - start.z) * t);
        return math::QuaternionFromMatrix(blended.ToMatrix());
    }
    if (kind == 2)
        return math::QuaternionSlerp(math::QuaternionFromMatrix(start.ToMatrix()),
                                     math::QuaternionFromMatrix(ToMatrix()), t);
    // Holds the start key's rotation; t has no effect.
    return math::QuaternionFromMatrix(start.ToMatrix());
}

}  // namespace sealengine
