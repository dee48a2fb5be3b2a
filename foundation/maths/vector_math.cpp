/*
 * Implements the vector, colour and plane helpers as functions without shared state. Rotation
 * about an axis is delegated to the quaternion and matrix routines, while point transforms work
 * directly on the matrix rows.
 */
#include <cmath>

#include "foundation/maths/vector_math.h"

namespace math {

namespace {

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

std::uint32_t ChannelByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;  // negative or NaN
    // Both range tests come before the cast because converting an out-of-range float to an integer
    // is undefined. Within range, 0.5 becomes 127.5 and then 127.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(scaled);  // truncates toward zero
}

}  // namespace

void Vec3Normalize(const Vector3& src, Vector3* dst) {
    // The length is taken before dst is written, so src and dst may be the same vector, as
    // Vec3NormalizeInPlace requires.
    const float length = std::sqrt(Dot(src, src));
    if (length == 0.0f) {
        *dst = src;
        return;
    }
    *dst = {src.x / length, src.y / length, src.z / length};
}

void Vec3NormalizeInPlace(Vector3* v) {
    Vec3Normalize(*v, v);
}

Vector3 Vec3Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Vec3RotateAxis(const Vector3& v, const Vector3& axis, float angle) {
    const Matrix m = MatrixFromQuaternion(QuaternionFromAxisAngle(axis, angle));
    const auto& r = m.m;
    // Uses just the upper 3 x 3 part, so no translation or division by w takes part.
    return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0], v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
            v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2]};
}

Vector3 Vec3TransformCoord(const Matrix& m, const Vector3& p) {
    const auto& r = m.m;
    Vector3 out{p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0] + r[3][0],
                p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1] + r[3][1],
                p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2] + r[3][2]};
    const float w = p.x * r[0][3] + p.y * r[1][3] + p.z * r[2][3] + r[3][3];
    // A w of 2 turns (2, 4, 6) into (1, 2, 3); a w of 0 would divide by zero.
    if (w != 1.0f && w != 0.0f) {
        out.x /= w;
        out.y /= w;
        out.z /= w;
    }
    return out;
}

// A NaN component counts as different even from itself.
bool Vec4NotEqual(const Vector4& a, const Vector4& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

std::uint32_t ColorToARGB(const Color& color) {
    return (ChannelByte(color.a) << 24) | (ChannelByte(color.r) << 16) | (ChannelByte(color.g) << 8) |
           ChannelByte(color.b);
}

bool IntersectSegmentPlane(const Vector3& start, const Vector3& end, const Plane& plane, Vector3* point) {
    const Vector3 normal{plane.a, plane.b, plane.c};
    const Vector3 along{end.x - start.x, end.y - start.y, end.z - start.z};
    const float den = Dot(normal, along);
    if (den == 0.0f)
        return false;
    // Solves the plane equation for start + t * along. For the plane z = 5 (c = 1, d = -5) and z
    // running from 0 to 10, t is 5 / 10 = 0.5. Both end points count as hits.
    const float t = (-plane.d - Dot(normal, start)) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    *point = {start.x + along.x * t, start.y + along.y * t, start.z + along.z * t};
    return true;
}

}  // namespace math
