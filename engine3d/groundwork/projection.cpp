/*
 * Builds the projection matrix and the half extents of the near and far planes from one set of
 * view parameters. The work is done in double and stored as float. Both branches map the near
 * plane to depth 0 and the far plane to 1.
 */
#include "engine3d/groundwork/projection.h"

#include <cmath>

#include "engine3d/groundwork/axis_rotation.h"

namespace sealengine {

// The last two factors turn degrees into radians; 90 degrees gives tan 45 = 1.
double HalfAngleTangent(float angle) {
    return std::tan(static_cast<double>(angle) * 0.5 * 3.1415927 * 0.0055555557);
}

CProjection::CProjection() : m_matrix(IdentityMatrix()) {}

void CProjection::Setup(int width, int height, float nearZ, float farZ, float angle) {
    const double t = HalfAngleTangent(angle);
    const double w = width;
    const double h = height;
    const double n = nearZ;
    const double f = farZ;
    const bool depth = farZ != nearZ;
    m_matrix = {};
    auto& m = m_matrix.m;
    if (angle > 0.0f) {
        m[0][0] = t != 0.0 ? static_cast<float>(1.0 / t) : 0.0f;
        // A script may set a zero height: 0 as the orthographic branch gives.
        m[1][1] = t != 0.0 && height != 0 ? static_cast<float>(w / (h * t)) : 0.0f;
        m[2][2] = depth ? static_cast<float>(f / (f - n)) : 0.0f;
        m[2][3] = 1.0f;
        // With planes 10 and 70, z = 10 gives 700 / 60 - 700 / 60 = 0, and z = 70 gives 70, which
        // divided by w = 70 is 1.
        m[3][2] = depth ? static_cast<float>(-f * n / (f - n)) : 0.0f;
        m[3][3] = 0.0f;
    } else {
        // The angle is at or below 0 here, so the minus makes the scale positive: -100 gives 100.
        m[0][0] = -angle;
        m[1][1] = height != 0 ? static_cast<float>(-angle * w / h) : 0.0f;
        m[2][2] = depth ? static_cast<float>(1.0 / (f - n)) : 0.0f;
        m[2][3] = 0.0f;
        m[3][2] = depth ? static_cast<float>(-n / (f - n)) : 0.0f;
        m[3][3] = 1.0f;
    }
    m_width = width;
    m_height = height;
    m_near = nearZ;
    m_far = farZ;
    m_angle = angle;
    m_nearHalfWidth = static_cast<float>(t * n);
    m_nearHalfHeight = width != 0 ? static_cast<float>(t * n * h / w) : 0.0f;
    m_farHalfWidth = static_cast<float>(t * f);
    m_farHalfHeight = width != 0 ? static_cast<float>(t * f * h / w) : 0.0f;
}

}  // namespace sealengine
