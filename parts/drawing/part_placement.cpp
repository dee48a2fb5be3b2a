/*
 * Decides whether a part picture can skip the matrix path, and builds the scale and rotation
 * matrix for when it can't.
 */
#include "parts/drawing/part_placement.h"

#include "parts/drawing/matrix_rotation.h"
#include "parts/drawing/sprite_geometry.h"

namespace partsengine {

bool IsAxisAlignedPlacement(float scaleX, float scaleY, float rotX, float rotY, float rotZ) {
    // Scales are compared exactly, so even a mirroring -1 needs the matrix.
    return scaleX == 1.0f && scaleY == 1.0f && !IsNonTrivialAngle(rotX) && !IsNonTrivialAngle(rotY) &&
           !IsNonTrivialAngle(rotZ);
}

math::Matrix MakePlacementMatrix(float scaleX, float scaleY, float rotX, float rotY, float rotZ,
                                 bool skipWholeTurns) {
    auto applies = [skipWholeTurns](float angle) {
        return skipWholeTurns ? IsNonTrivialAngle(angle) : angle != 0.0f;
    };
    math::Matrix m{};
    m.m[0][0] = scaleX;
    m.m[1][1] = scaleY;
    m.m[2][2] = 1.0f;
    m.m[3][3] = 1.0f;
    // The order Y, X, Z matters because matrix products don't commute. Row 3 stays (0, 0, 0, 1),
    // so the result carries no position.
    if (applies(rotY)) {
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationY(-rotY));
    }
    if (applies(rotX)) {
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationX(-rotX));
    }
    if (applies(rotZ)) {
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationZ(-rotZ));
    }
    return m;
}

}  // namespace partsengine
