#pragma once

#include "foundation/maths/vector_math.h"

namespace sealengine {

// Degrees to radians the way every angle of the engine is turned, in single
// precision: degrees * 3.1415927 * 0.0055555557.
inline float DegreesToRadians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

// Rotations about one axis by radians, in the row-vector layout (a point is
// the row (x, y, z, 1) times the matrix).
math::Matrix RotationX(float radians);
math::Matrix RotationY(float radians);
math::Matrix RotationZ(float radians);
math::Matrix IdentityMatrix();

}  // namespace sealengine
