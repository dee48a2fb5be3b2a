#pragma once

#include "foundation/maths/vector_math.h"

// Rotation matrices about one axis (row-vector convention, angles in degrees
// turned into radians as degrees * 3.1415927 * 0.0055555557), shared by the
// part geometry and the particle views.
namespace math {

Matrix MatrixRotationX(float degrees);
Matrix MatrixRotationY(float degrees);
Matrix MatrixRotationZ(float degrees);

}  // namespace math
