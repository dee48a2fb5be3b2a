/*
 * Builds the projection for rotated parts and uses its inverse to turn screen points into model
 * positions. Set derives the matrix, its inverse and the picture-plane depth from the same inputs,
 * and MakeWorldMatrix reads all three together, so a new screen size or field of view has to go
 * through Set rather than single fields.
 */
#include "parts/drawing/part_camera.h"

#include "parts/drawing/matrix_rotation.h"

#include <cmath>

namespace partsengine {

namespace {

math::Matrix Identity() {
    math::Matrix m{};
    for (int i = 0; i < 4; ++i) {
        m.m[i][i] = 1.0f;
    }
    return m;
}

}  // namespace

CPartCamera::CPartCamera(int screenWidth, int screenHeight) : m_matrix(Identity()), m_inverse(Identity()) {
    Set(screenWidth, screenHeight, 30.0f);
}

void CPartCamera::Set(int screenWidth, int screenHeight, float fieldOfView) {
    const double t = std::tan(double{fieldOfView} * 0.5 * 3.14159265358979323846 / 180.0);
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    m_matrix = math::Matrix{};
    m_inverse = math::Matrix{};
    if (fieldOfView > 0) {
        // The angle spans the screen's width; the height follows from the aspect ratio. For 640 x
        // 480 at 30 degrees, t is about 0.268, giving about 3.73 across and 4.98 down.
        m_matrix.m[0][0] = static_cast<float>(1.0 / t);
        m_matrix.m[1][1] = static_cast<float>(double{w} / (double{h} * t));
        // Depth becomes (1.5 z - 15) / z, which is 0 at the near distance 10 and 1 at the far
        // distance 30.
        m_matrix.m[2][2] = 1.5f;
        m_matrix.m[2][3] = 1.0f;
        m_matrix.m[3][2] = -15.0f;
        m_matrix.m[3][3] = 0.0f;
    } else {
        m_matrix.m[0][0] = -fieldOfView;
        m_matrix.m[1][1] = w * -fieldOfView / h;
        m_matrix.m[2][2] = 0.05f;
        m_matrix.m[2][3] = 0.0f;
        m_matrix.m[3][2] = 0.0f;
        m_matrix.m[3][3] = 1.0f;
    }
    m_halfWidth = w * 0.5f;
    m_halfHeight = h * 0.5f;
    m_invHalfWidth = 1.0f / m_halfWidth;
    m_invHalfHeight = 1.0f / m_halfHeight;
    m_near = 10.0f;
    m_far = 30.0f;
    m_fieldOfView = fieldOfView;
    m_screenWidth = screenWidth;
    m_screenHeight = screenHeight;
    m_nearHalfWidth = static_cast<float>(t * 10.0);
    m_nearHalfHeight = static_cast<float>(t * 10.0 * h / w);
    m_farHalfWidth = static_cast<float>(t * 30.0);
    m_farHalfHeight = static_cast<float>(t * 30.0 * h / w);

    m_viewOffset = {0.0f, 0.0f, 20.0f};
    // Depth of the picture plane: (0, 0, 20, 1) projected.
    const float z = m_viewOffset.z * m_matrix.m[2][2] + m_matrix.m[3][2];
    const float pw = m_viewOffset.z * m_matrix.m[2][3] + m_matrix.m[3][3];
    // Perspective gives (20 * 1.5 - 15) / 20 = 0.75; orthographic gives 20 * 0.05 = 1 with a w of
    // 1, so no division is needed.
    m_viewPlaneDepth = (pw != 1.0f && pw != 0.0f) ? z / pw : z;
    // A zero screen size leaves a singular matrix; the inverse then stays
    // cleared rather than holding garbage.
    math::MatrixInverse(m_matrix, &m_inverse);
}

math::Matrix CPartCamera::MakeWorldMatrix(const CPartCamera* projection, float screenX, float screenY,
                                          float scaleX, float scaleY, float rotationX, float rotationY,
                                          float rotationZ) {
    if (!projection) {
        return Identity();
    }
    // The screen point counts from the screen's centre, y downwards, hence the negated y. At width
    // 640, x = 320 becomes 1, the right edge, before the inverse takes it back to the picture
    // plane.
    const math::Vector3 view = math::Vec3TransformCoord(
        projection->m_inverse, {screenX * projection->m_invHalfWidth, -screenY * projection->m_invHalfHeight,
                                projection->m_viewPlaneDepth});
    math::Matrix m = Identity();
    m.m[0][0] = scaleX;
    m.m[1][1] = scaleY;
    if (rotationY != 0) {
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationY(-rotationY));
    }
    if (rotationX != 0) {
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationX(-rotationX));
    }
    if (rotationZ != 0) {
        math::MatrixMultiplyInPlace(&m, math::MatrixRotationZ(-rotationZ));
    }
    // Written after the rotations so that they turn the part about its own origin and don't swing
    // its position.
    m.m[3][0] = view.x;
    m.m[3][1] = view.y;
    m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
    return m;
}

}  // namespace partsengine
