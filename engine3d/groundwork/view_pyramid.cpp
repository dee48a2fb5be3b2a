/*
 * Builds the planes that bound what a camera sees and tests points against them. BuildViewPyramid
 * shapes four side normals in camera space, turns them into the world and adds a near and a far
 * plane; Contains then checks a world point against the planes. They are computed from the camera
 * and projection as they stand at the call, so a change to either needs a new build.
 */
#include "engine3d/groundwork/view_pyramid.h"

#include <cmath>

#include "engine3d/groundwork/camera.h"
#include "engine3d/groundwork/projection.h"

namespace sealengine {

namespace {

float Dot(const math::Vector3& a, const math::Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The direction n (a row vector) turned by the 3 x 3 part of m.
math::Vector3 Turn(const math::Vector3& n, const math::Matrix& m) {
    return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0],
            n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
            n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

}  // namespace

bool CViewPyramid::Contains(const math::Vector3& point) const {
    for (const math::Plane& plane : m_planes) {
        if (plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d < 0.0f)
            return false;
    }
    return true;
}

CViewPyramid BuildViewPyramid(const CCamera& camera, const CProjection& projection) {
    const math::Matrix rotation = CameraRotation(camera);
    // The angle spans the width, and the height follows from the aspect. With t = 1 and 640 x 480,
    // a is 1 and b is about 1.33, so at depth 10 x runs from -10 to 10 and y from -7.5 to 7.5.
    const double t = HalfAngleTangent(projection.m_angle);
    // A script may set angle 0 or height 0: those planes stand open rather
    // than carrying an infinite or undefined value.
    const float a = t != 0.0 ? static_cast<float>(1.0 / t) : 0.0f;
    const float b = projection.m_height != 0
                        ? a * static_cast<float>(projection.m_width) / static_cast<float>(projection.m_height)
                        : 0.0f;
    const math::Vector3 position{camera.m_x, camera.m_y, camera.m_z};

    CViewPyramid pyramid;
    const math::Vector3 sides[4] = {{a, 0.0f, 1.0f}, {-a, 0.0f, 1.0f}, {0.0f, -b, 1.0f}, {0.0f, b, 1.0f}};
    for (const math::Vector3& side : sides) {
        math::Vector3 normal{0.0f, 0.0f, 1.0f};
        const float length = std::sqrt(Dot(side, side));
        if (length != 0.0f)
            normal = {side.x / length, side.y / length, side.z / length};
        normal = Turn(normal, rotation);
        // This d makes the plane run through the camera position, where all four sides meet.
        pyramid.m_planes.push_back({normal.x, normal.y, normal.z, -Dot(normal, position)});
    }
    const math::Vector3 view{rotation.m[2][0], rotation.m[2][1], rotation.m[2][2]};
    const math::Vector3 nearPoint{position.x + projection.m_near * view.x,
                                  position.y + projection.m_near * view.y,
                                  position.z + projection.m_near * view.z};
    const math::Vector3 farPoint{position.x + projection.m_far * view.x,
                                 position.y + projection.m_far * view.y,
                                 position.z + projection.m_far * view.z};
    pyramid.m_planes.push_back({view.x, view.y, view.z, -Dot(nearPoint, view)});
    // The far plane faces back: from the origin along +z with near 1 and far 100, the two tests
    // are z - 1 >= 0 and 100 - z >= 0.
    pyramid.m_planes.push_back({-view.x, -view.y, -view.z, Dot(farPoint, view)});
    return pyramid;
}

}  // namespace sealengine
