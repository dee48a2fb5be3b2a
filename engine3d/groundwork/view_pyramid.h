#pragma once

#include <vector>

#include "foundation/maths/vector_math.h"

namespace sealengine {

class CCamera;
class CProjection;

// The six planes of the visible volume (left, right, the two of height, near,
// far); a point is inside a plane when a*x + b*y + c*z + d >= 0.
class CViewPyramid {
public:
    CViewPyramid() = default;
    virtual ~CViewPyramid() = default;

    // True when there are no planes or the point is inside every plane.
    bool Contains(const math::Vector3& point) const;

    std::vector<math::Plane> m_planes;
};

// The pyramid of a camera and a perspective projection. A zero angle or a
// zero height gives planes that stand open on that side rather than infinite
// or undefined values.
CViewPyramid BuildViewPyramid(const CCamera& camera, const CProjection& projection);

}  // namespace sealengine
