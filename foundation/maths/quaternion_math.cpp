/*
 * Converts rotations between quaternions, matrices, axis and angle, and Euler degrees, and blends
 * two quaternions. Both Euler conversions pass through a matrix: one multiplies three axis
 * rotations and extracts the quaternion, the other expands the quaternion and reads the angles
 * back from the entries. They rely on the same x, y, z order, so a change to one must be matched
 * in the other.
 */
#include <algorithm>
#include <cmath>

#include "foundation/maths/vector_math.h"

namespace math {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kOneOver180 = 0.0055555557f;
constexpr float kOneOverPi = 0.31830987f;

float ToRadians(float degrees) {
    return degrees * kPi * kOneOver180;
}
float ToDegrees(float radians) {
    return radians * 180.0f * kOneOverPi;
}

Matrix RotationAboutX(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return Matrix{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Matrix RotationAboutY(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return Matrix{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

Matrix RotationAboutZ(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return Matrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

}  // namespace

Quaternion QuaternionFromMatrix(const Matrix& matrix) {
    const auto& m = matrix.m;
    // For a pure rotation m[3][3] is 1, which makes this sum 4 * w * w. The branch below therefore
    // runs when |w| is at least 0.5 and its divisor s = 4 * |w| is well away from zero; the
    // identity gives trace 4, s 4 and w 1.
    const float trace = m[0][0] + m[1][1] + m[2][2] + m[3][3];
    if (trace >= 1.0f) {
        const float s = 2.0f * std::sqrt(trace);
        return {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, s / 4.0f};
    }
    // The largest diagonal element; ties keep the earlier choice.
    int i = m[0][0] > m[1][1] ? 0 : 1;
    if (m[2][2] > m[i][i])
        i = 2;
    // j and k follow i cyclically, which keeps the sign of the w difference right for each choice
    // of i.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // The root holds 4 * q[i] * q[i], so s is 4 * |q[i]|. A half turn about x has the diagonal (1,
    // -1, -1): i is 0, s is 4 and q[0] is 1.
    const float s = 2.0f * std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float q[3];
    q[i] = s / 4.0f;
    q[j] = (m[j][i] + m[i][j]) / s;
    q[k] = (m[k][i] + m[i][k]) / s;
    return {q[0], q[1], q[2], (m[j][k] - m[k][j]) / s};
}

Quaternion QuaternionFromAxisAngle(const Vector3& axis, float angle) {
    const float lengthSquared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (lengthSquared <= 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // Dividing by the length here means the axis need not be a unit vector.
    const float scale = std::sin(angle / 2.0f) / std::sqrt(lengthSquared);
    return {axis.x * scale, axis.y * scale, axis.z * scale, std::cos(angle / 2.0f)};
}

Quaternion QuaternionFromEulerDegrees(const Vector3& degrees) {
    Matrix m = RotationAboutX(ToRadians(degrees.x));
    MatrixMultiplyInPlace(&m, RotationAboutY(ToRadians(degrees.y)));
    MatrixMultiplyInPlace(&m, RotationAboutZ(ToRadians(degrees.z)));
    return QuaternionFromMatrix(m);
}

Vector3 QuaternionToEulerDegrees(const Quaternion& q) {
    const Matrix matrix = MatrixFromQuaternion(q);
    const auto& m = matrix.m;
    // Rounding can push |m02| of a unit quaternion just past 1 at y = +-90,
    // where asin would give NaN.
    const float y = std::asin(std::clamp(-m[0][2], -1.0f, 1.0f));
    // In Rx * Ry * Rz, m02 is -sin(y), m12 and m22 are sin(x) and cos(x) times cos(y), and m01 and
    // m00 are the same for z. Dividing by cos(y) leaves the sine and cosine that atan2 needs.
    float c = std::cos(y);
    if (c == 0.0f)
        c = 0.0001f;
    const float x =
        static_cast<float>(std::atan2(static_cast<double>(m[1][2] / c), static_cast<double>(m[2][2] / c)));
    const float z =
        static_cast<float>(std::atan2(static_cast<double>(m[0][1] / c), static_cast<double>(m[0][0] / c)));
    return {ToDegrees(x), ToDegrees(y), ToDegrees(z)};
}

Quaternion QuaternionSlerp(const Quaternion& from, const Quaternion& to, float t) {
    Quaternion end = to;
    float d = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    // q and -q are the same rotation; negating one end when the dot product is negative picks the
    // shorter arc.
    if (d < 0.0f) {
        end = {-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    float w0, w1;
    // Near d = 1 sin(theta) approaches zero and the division would break down, so a dot product of
    // about 0.99 or more takes the linear weights. That also keeps a d rounded past 1 away from
    // acos. At d = 0 and t = 0.5 both weights are about 0.707.
    if (1.0f - d > 0.01f) {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        w0 = std::sin((1.0f - t) * theta) / sinTheta;
        w1 = std::sin(t * theta) / sinTheta;
    } else {
        w0 = 1.0f - t;
        w1 = t;
    }
    return {from.x * w0 + end.x * w1, from.y * w0 + end.y * w1, from.z * w0 + end.z * w1,
            from.w * w0 + end.w * w1};
}

}  // namespace math
