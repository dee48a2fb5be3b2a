#pragma once

#include <cstdint>

// Single-precision 3D math shared by the 3D engine, the particle effects and
// sprite drawing. Conventions: 4 x 4 matrices row-major (m[r][c]), points as
// row vectors multiplied on the left (v' = v * M, so in A * B the A applies
// first), translation in the last row, a left-handed coordinate system,
// quaternions (x, y, z, w) with w the scalar part. Nothing here allocates.
namespace math {

struct Vector3 {
    float x, y, z;
};

struct Vector4 {
    float x, y, z, w;
};

// Each channel 0 to 1.
struct Color {
    float r, g, b, a;
};

struct Quaternion {
    float x, y, z, w;
};

// a*x + b*y + c*z + d = 0
struct Plane {
    float a, b, c, d;
};

struct Matrix {
    float m[4][4];
};

// Vectors and colours (vector_math.cpp).

// The unit vector of src into dst; a zero vector is copied unchanged.
void Vec3Normalize(const Vector3& src, Vector3* dst);
void Vec3NormalizeInPlace(Vector3* v);
// a x b.
Vector3 Vec3Cross(const Vector3& a, const Vector3& b);
// v turned about axis by angle radians: v * MatrixFromQuaternion(
// QuaternionFromAxisAngle(axis, angle)), so both agree. A zero axis leaves v.
Vector3 Vec3RotateAxis(const Vector3& v, const Vector3& axis, float angle);
// (p.x, p.y, p.z, 1) * M, with x, y and z divided by the resulting w unless w
// is 1 or 0 (then they are returned undivided).
Vector3 Vec3TransformCoord(const Matrix& m, const Vector3& p);
// True when any component differs (exact comparison).
bool Vec4NotEqual(const Vector4& a, const Vector4& b);
// A8R8G8B8: each channel * 255, truncated toward zero, clamped to 0..255.
std::uint32_t ColorToARGB(const Color& color);
// True with the point where the segment start..end meets the plane; false
// when it runs parallel to the plane or meets it outside the segment.
bool IntersectSegmentPlane(const Vector3& start, const Vector3& end, const Plane& plane, Vector3* point);

// Matrices (matrix_math.cpp).

// out = a * b; out may be a or b.
void MatrixMultiply(const Matrix& a, const Matrix& b, Matrix* out);
// a = a * b.
void MatrixMultiplyInPlace(Matrix* a, const Matrix& b);
// Identity with the last row (t.x, t.y, t.z, 1).
Matrix MatrixTranslation(const Vector3& t);
// Left-handed view matrix looking from eye towards target.
Matrix MatrixLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
// The inverse by cofactors into out. A singular matrix (determinant 0, or one
// so small that its reciprocal is not finite) has no inverse: the result is
// false and out is left unchanged.
bool MatrixInverse(const Matrix& m, Matrix* out);
// Rotation matrix of a unit quaternion.
Matrix MatrixFromQuaternion(const Quaternion& q);

// Quaternions (quaternion_math.cpp).

// The quaternion of the rotation part of a matrix.
Quaternion QuaternionFromMatrix(const Matrix& m);
// Axis and angle in radians; a zero axis gives (0, 0, 0, 0), not the identity.
Quaternion QuaternionFromAxisAngle(const Vector3& axis, float angle);
// Angles in degrees; the rotation of Rx * Ry * Rz (x applies first).
Quaternion QuaternionFromEulerDegrees(const Vector3& degrees);
// Angles in degrees; cos(y) = 0 is replaced by 0.0001 at y = +-90.
Vector3 QuaternionToEulerDegrees(const Quaternion& q);
// Spherical interpolation along the shorter arc; close quaternions are
// blended linearly. The result is not renormalised.
Quaternion QuaternionSlerp(const Quaternion& from, const Quaternion& to, float t);

}  // namespace math
