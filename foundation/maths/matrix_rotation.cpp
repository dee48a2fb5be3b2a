/*
 * Builds rotation matrices about one coordinate axis by starting from the identity and overwriting
 * the four entries of the plane that turns, so the axis itself and the last row and column stay
 * untouched.
 */
#include "foundation/maths/matrix_rotation.h"

#include <cmath>

namespace math {

namespace {

float Radians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

Matrix Identity() {
    Matrix m{};
    for (int i = 0; i < 4; ++i) {
        m.m[i][i] = 1.0f;
    }
    return m;
}

}  // namespace

Matrix MatrixRotationX(float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    Matrix m = Identity();
    m.m[1][1] = c;
    // With row vectors, +90 degrees takes (0, 1, 0) to row 1, which is (0, 0, 1).
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

Matrix MatrixRotationY(float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    Matrix m = Identity();
    m.m[0][0] = c;
    // A positive angle turns z towards x, so the minus sign sits above the diagonal here.
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

Matrix MatrixRotationZ(float degrees) {
    const float c = std::cos(Radians(degrees));
    const float s = std::sin(Radians(degrees));
    Matrix m = Identity();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

}  // namespace math
