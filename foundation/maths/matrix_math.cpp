/*
 * Builds, multiplies and inverts 4 x 4 float matrices for row vectors: a point multiplies from the
 * left, so translation sits in the fourth row and the left factor of a product applies first. The
 * builders return their matrix by value, while the products and the inverse write through a
 * pointer.
 */
#include <cmath>

#include "foundation/maths/vector_math.h"

namespace math {

namespace {

Matrix Identity() {
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Signed cofactor of element (row, col): the determinant of the 3 x 3 minor
// left after removing that row and column.
float Cofactor(const Matrix& m, int row, int col) {
    float minor[3][3];
    for (int r = 0, mr = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0, mc = 0; c < 4; ++c) {
            if (c == col)
                continue;
            // mr and mc advance only past kept elements, which packs the nine that remain into a 3
            // x 3 block.
            minor[mr][mc++] = m.m[r][c];
        }
        ++mr;
    }
    const float det = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                      minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                      minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
    // Signs alternate like a chessboard: (0, 0) keeps its sign, (0, 1) is negated.
    return ((row + col) % 2 == 0) ? det : -det;
}

}  // namespace

// The product is built in a local, so out may point at a or b. Translations by (1, 2, 3) and (10,
// 0, 0) give one by (11, 2, 3).
void MatrixMultiply(const Matrix& a, const Matrix& b, Matrix* out) {
    const auto& x = a.m;
    const auto& y = b.m;
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        r.m[i][0] = x[i][0] * y[0][0] + x[i][1] * y[1][0] + x[i][2] * y[2][0] + x[i][3] * y[3][0];
        r.m[i][1] = x[i][0] * y[0][1] + x[i][1] * y[1][1] + x[i][2] * y[2][1] + x[i][3] * y[3][1];
        r.m[i][2] = x[i][0] * y[0][2] + x[i][1] * y[1][2] + x[i][2] * y[2][2] + x[i][3] * y[3][2];
        r.m[i][3] = x[i][0] * y[0][3] + x[i][1] * y[1][3] + x[i][2] * y[2][3] + x[i][3] * y[3][3];
    }
    *out = r;
}

void MatrixMultiplyInPlace(Matrix* a, const Matrix& b) {
    const Matrix old = *a;
    MatrixMultiply(old, b, a);
}

Matrix MatrixTranslation(const Vector3& t) {
    Matrix m = Identity();
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
    return m;
}

// The view axes become the columns, with z pointing from the eye to the target, and the last row
// moves the eye to the origin. With the eye at (0, 0, -5), the target at the origin and up (0, 1,
// 0), the axes stay as they are and the last row is (0, 0, 5, 1), so the target lies at depth 5.
// The up vector must not be parallel to the viewing direction, or its cross product with z is
// zero.
Matrix MatrixLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 z{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    Vec3NormalizeInPlace(&z);
    Vector3 x = Cross(up, z);
    Vec3NormalizeInPlace(&x);
    // Needs no normalising: z and x are perpendicular unit vectors.
    const Vector3 y = Cross(z, x);
    return Matrix{{{x.x, y.x, z.x, 0.0f},
                   {x.y, y.y, z.y, 0.0f},
                   {x.z, y.z, z.z, 0.0f},
                   {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1.0f}}};
}

bool MatrixInverse(const Matrix& m, Matrix* out) {
    float cofactors[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            cofactors[r][c] = Cofactor(m, r, c);
    }
    float det = 0.0f;
    for (int c = 0; c < 4; ++c)
        det += m.m[0][c] * cofactors[0][c];
    // A determinant of 1e-40 is not zero, yet its reciprocal overflows a float, so the finite test
    // is needed too; it also catches NaN. On false, out is left unwritten.
    const float scale = 1.0f / det;
    // Singular: dividing would fill the result with infinities or NaN.
    if (det == 0.0f || !std::isfinite(scale))
        return false;
    Matrix inverse;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            inverse.m[r][c] = cofactors[c][r] * scale;  // adjugate
    }
    *out = inverse;
    return true;
}

// Expects a unit quaternion; another length would scale or skew the result. A quarter turn about z
// has z = w = 0.7071, so row 0 becomes (0, 1, 0): the x axis turns onto y.
Matrix MatrixFromQuaternion(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return Matrix{{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f},
                   {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f},
                   {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

}  // namespace math
