/*
 * Finds the closest points of two segments, handling segments that have shrunk to points before
 * the general case divides by their lengths.
 */
#include "engine3d/groundwork/capsule.h"

namespace sealengine {

namespace {

// Compared with squared lengths, so a segment up to about 0.000345 long counts as a point.
constexpr float kEpsilon = 1.1920929e-7f;

float Dot(const math::Vector3& a, const math::Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// NaN stays NaN here; only values outside the range move.
float Clamp01(float value) {
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

}  // namespace

float ClosestPointsOfSegments(const math::Vector3& p1, const math::Vector3& q1, const math::Vector3& p2,
                              const math::Vector3& q2, float& s, float& t, math::Vector3& c1,
                              math::Vector3& c2) {
    const math::Vector3 d1 = Sub(q1, p1);
    const math::Vector3 d2 = Sub(q2, p2);
    const math::Vector3 r = Sub(p1, p2);
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    if (a <= kEpsilon && e <= kEpsilon) {
        s = t = 0.0f;
        c1 = p1;
        c2 = p2;
        const math::Vector3 between = Sub(c1, c2);
        return Dot(between, between);
    }
    if (a <= kEpsilon) {
        // The first segment is a point, so only t is left to choose: the projection of that point
        // onto the second segment.
        s = 0.0f;
        t = Clamp01(f / e);
    } else {
        const float c = Dot(d1, r);
        if (e <= kEpsilon) {
            t = 0.0f;
            s = Clamp01(-c / a);
        } else {
            const float b = Dot(d1, d2);
            // Zero for parallel segments, where any s would do for the infinite lines, so 0 is
            // taken and t follows from it.
            const float denom = a * e - b * b;
            s = denom != 0.0f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            // The best t for the chosen s. If it falls outside the segment it is moved to the end
            // point and s is solved again for that end. For (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0), s
            // is 1 and t comes out as -0.5, so t becomes 0, s stays 1 and the squared distance is
            // 2.
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    c1 = {p1.x + d1.x * s, p1.y + d1.y * s, p1.z + d1.z * s};
    c2 = {p2.x + d2.x * t, p2.y + d2.y * t, p2.z + d2.z * t};
    const math::Vector3 between = Sub(c1, c2);
    return Dot(between, between);
}

}  // namespace sealengine
