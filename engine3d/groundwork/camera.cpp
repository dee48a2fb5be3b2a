/*
 * Turns a camera's position and angles into a view matrix, and into the rotation that undoes the
 * view's turning.
 */
#include "engine3d/groundwork/camera.h"

namespace sealengine {

math::Matrix CameraViewMatrix(const CCamera& camera) {
    // Moving the eye to the origin first makes the rotations turn the world about the eye.
    math::Matrix view = math::MatrixTranslation({-camera.m_x, -camera.m_y, -camera.m_z});
    math::MatrixMultiplyInPlace(&view, RotationY(DegreesToRadians(camera.m_angleY)));
    math::MatrixMultiplyInPlace(&view, RotationX(DegreesToRadians(camera.m_angleX)));
    return view;
}

// Inverting a product needs both the negated angles and the reversed order.
math::Matrix CameraRotation(const CCamera& camera) {
    math::Matrix rotation = RotationX(DegreesToRadians(-camera.m_angleX));
    math::MatrixMultiplyInPlace(&rotation, RotationY(DegreesToRadians(-camera.m_angleY)));
    return rotation;
}

}  // namespace sealengine
