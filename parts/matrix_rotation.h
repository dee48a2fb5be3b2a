#pragma once

#include "foundation/vector_math.h"

// Rotation matrices of the parts (row-vector convention, angles in degrees
// turned into radians the way the part geometry always has).
namespace math {

Matrix MatrixRotationX(float degrees);
Matrix MatrixRotationY(float degrees);
Matrix MatrixRotationZ(float degrees);

}  // namespace math
