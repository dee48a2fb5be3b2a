#pragma once

#include "foundation/maths/vector_math.h"

namespace partsengine {

// The virtual camera of rotated parts: a perspective (field of view > 0) or
// orthographic (field of view <= 0, scale -fov) projection whose picture
// plane lies at distance 20, between near 10 and far 30. Every part model
// owns one; the quad geometry (sprite_geometry.h) reads its fields.
class CPartCamera {
public:
    // Identity matrices, then Set(width, height, 30).
    CPartCamera(int screenWidth, int screenHeight);
    virtual ~CPartCamera() = default;
    CPartCamera(const CPartCamera&) = default;
    CPartCamera& operator=(const CPartCamera&) = default;

    // Recomputes every field for a screen size and a field of view in degrees.
    void Set(int screenWidth, int screenHeight, float fieldOfView);

    // The matrix that places a Flat view at a screen point with scale and
    // rotations (degrees). Without a projection: the identity.
    static math::Matrix MakeWorldMatrix(const CPartCamera* projection, float screenX, float screenY,
                                        float scaleX, float scaleY, float rotationX, float rotationY,
                                        float rotationZ);

    math::Matrix m_matrix{};
    math::Matrix m_inverse{};
    math::Vector3 m_viewOffset{};
    float m_viewPlaneDepth = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    float m_halfWidth = 0;
    float m_halfHeight = 0;
    float m_invHalfWidth = 0;
    float m_invHalfHeight = 0;
    float m_near = 0;
    float m_far = 0;
    float m_fieldOfView = 0;
    float m_nearHalfWidth = 0;
    float m_nearHalfHeight = 0;
    float m_farHalfWidth = 0;
    float m_farHalfHeight = 0;
};

}  // namespace partsengine
