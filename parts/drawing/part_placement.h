#pragma once

#include "foundation/maths/vector_math.h"

// The placement of a rotatable part picture: whether it is drawn (or tested)
// axis-aligned, and the model matrix that scales and turns it otherwise.
namespace partsengine {

// Scale 1 on both axes and every rotation a whole number of turns.
bool IsAxisAlignedPlacement(float scaleX, float scaleY, float rotX, float rotY, float rotZ);

// diag(scaleX, scaleY, 1, 1), then the rotations about Y, X and Z by their
// negated angles. A rotation is left out when it is 0, or, with
// skipWholeTurns, when it is a whole number of turns.
math::Matrix MakePlacementMatrix(float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                 bool skipWholeTurns = false);

}  // namespace partsengine
