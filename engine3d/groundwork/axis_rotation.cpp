/*
 * Builds single-axis rotation matrices by overwriting four cells of an identity matrix, leaving
 * the chosen axis and the translation row untouched.
 */
#include "engine3d/groundwork/axis_rotation.h"

#include <cmath>

namespace sealengine {

math::Matrix IdentityMatrix() {
    math::Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// At 90 degrees the point (0, 1, 0) picks up row 1 and becomes (0, 0, 1).
math::Matrix RotationX(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    math::Matrix m = IdentityMatrix();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

// The sine signs are mirrored compared with X and Z, so that 90 degrees turns +Z to +X.
math::Matrix RotationY(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    math::Matrix m = IdentityMatrix();
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

// At 90 degrees +X turns to +Y.
math::Matrix RotationZ(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    math::Matrix m = IdentityMatrix();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

}  // namespace sealengine
