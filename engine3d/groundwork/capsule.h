#pragma once

#include "foundation/maths/vector_math.h"

namespace sealengine {

// A segment with a radius. The ground map tests path segments against its
// walls with flat capsules of radius 0.25.
class CCapsule {
public:
    CCapsule() = default;
    CCapsule(const math::Vector3& start, const math::Vector3& end, float radius)
        : m_start(start), m_end(end), m_radius(radius) {}
    virtual ~CCapsule() = default;

    math::Vector3 m_start{0.0f, 0.0f, 0.0f};
    math::Vector3 m_end{0.0f, 0.0f, 0.0f};
    float m_radius = 0.0f;
};

// The closest points of the segments p1-q1 and p2-q2: c1 = p1 + s (q1 - p1)
// and c2 = p2 + t (q2 - p2) with s and t in [0, 1]; returns |c1 - c2|^2.
// Segments shorter than the float epsilon count as points; parallel
// segments take s = 0.
float ClosestPointsOfSegments(const math::Vector3& p1, const math::Vector3& q1, const math::Vector3& p2,
                              const math::Vector3& q2, float& s, float& t, math::Vector3& c1,
                              math::Vector3& c2);

}  // namespace sealengine
