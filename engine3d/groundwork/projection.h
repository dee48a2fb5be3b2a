#pragma once

#include "foundation/maths/vector_math.h"

namespace sealengine {

// How the view is projected onto a viewport of a given size. An angle above
// 0 is the horizontal field of view in degrees (the vertical extent follows
// from the aspect ratio); at or below 0 it is an orthographic scale.
class CProjection {
public:
    CProjection();
    virtual ~CProjection() = default;

    // A zero height, a zero angle or a far plane on the near plane give 0 in
    // the elements they would divide by zero, never an infinite value.
    void Setup(int width, int height, float nearZ, float farZ, float angle);

    math::Matrix m_matrix;
    int m_width = 0;
    int m_height = 0;
    float m_near = 0.0f;
    float m_far = 0.0f;
    float m_angle = 0.0f;
    float m_nearHalfWidth = 0.0f;
    float m_nearHalfHeight = 0.0f;
    float m_farHalfWidth = 0.0f;
    float m_farHalfHeight = 0.0f;
};

// tan(angle / 2), the angle in degrees, in double precision.
double HalfAngleTangent(float angle);

}  // namespace sealengine
