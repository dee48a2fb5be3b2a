#pragma once

#include "engine3d/groundwork/axis_rotation.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// Where the eye is and where it looks: a position and two angles in degrees,
// turned first about the height axis (Y), then about X.
class CCamera {
public:
    CCamera() = default;
    virtual ~CCamera() = default;

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_angleY = 0.0f;
    float m_angleX = 0.0f;
};

// The translation by the negated position, then the rotation about Y by the
// Y angle, then about X by the X angle.
math::Matrix CameraViewMatrix(const CCamera& camera);
// The camera's orientation in the world: the inverse of the view rotation,
// RX(-angle X) * RY(-angle Y).
math::Matrix CameraRotation(const CCamera& camera);

}  // namespace sealengine
