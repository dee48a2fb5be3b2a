/*
 * Checks the projection matrix, the camera's view matrix and the view pyramid against numbers
 * worked out by hand. The pyramid tests pass a CProjection set up first, together with a camera,
 * to BuildViewPyramid and then query the planes. Most cases share an 800 by 600 viewport with
 * planes at 10 and 70, so the expected values can be derived from one another. Zero sizes and
 * angles are included because they would otherwise cause divisions by zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/groundwork/camera.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/groundwork/view_pyramid.h"

namespace {

using sealengine::CCamera;
using sealengine::CProjection;

// EXPECT rather than ASSERT, so one run lists every element that is not finite, along with the
// case name.
void ExpectFinite(const math::Matrix& m, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(m.m[r][c])) << what << " [" << r << "][" << c << "]";
}

TEST(Projection, Setup) {
    struct Case {
        const char* name;
        int width, height;
        float nearZ, farZ, angle;
        float m00, m11, m22, m23, m32, m33;
    };
    // For 45 degrees, m00 is 1 / tan 22.5 = 2.4142, m11 is that times 800 / 600, m22 is 70 / (70 -
    // 10) and m32 is -70 * 10 / 60. For the orthographic -100, the scales are 100 and 100 * 800 /
    // 600 = 133.33, with depth terms 1 / 60 and -10 / 60.
    const Case cases[] = {
        {"perspective 45", 800, 600, 10, 70, 45, 2.4142137f, 3.2189515f, 70.0f / 60, 1, -700.0f / 60, 0},
        {"orthographic -100", 800, 600, 10, 70, -100, 100, 133.33333f, 1.0f / 60, 0, -10.0f / 60, 1},
        // A script may set these: nothing infinite comes out.
        {"height 0", 800, 0, 10, 70, 45, 2.4142137f, 0, 70.0f / 60, 1, -700.0f / 60, 0},
        {"angle 0", 800, 600, 10, 70, 0, 0, 0, 1.0f / 60, 0, -10.0f / 60, 1},
        {"far on near", 800, 600, 10, 10, 45, 2.4142137f, 3.2189515f, 0, 1, 0, 0},
        {"orthographic height 0", 800, 0, 10, 70, -2, 2, 0, 1.0f / 60, 0, -10.0f / 60, 1},
    };
    for (const Case& c : cases) {
        CProjection projection;
        projection.Setup(c.width, c.height, c.nearZ, c.farZ, c.angle);
        const auto& m = projection.m_matrix.m;
        EXPECT_NEAR(m[0][0], c.m00, 1e-4) << c.name;
        EXPECT_NEAR(m[1][1], c.m11, 1e-3) << c.name;
        EXPECT_NEAR(m[2][2], c.m22, 1e-5) << c.name;
        // Compared exactly, as Setup assigns the constants 0 and 1 here without computing them.
        EXPECT_EQ(m[2][3], c.m23) << c.name;
        EXPECT_NEAR(m[3][2], c.m32, 1e-4) << c.name;
        EXPECT_EQ(m[3][3], c.m33) << c.name;
        // Setup clears the matrix and does not write these elements afterwards, so their sum is
        // exactly 0.
        EXPECT_EQ(m[0][1] + m[1][0] + m[2][0] + m[2][1] + m[3][0] + m[3][1] + m[0][3], 0.0f) << c.name;
        ExpectFinite(projection.m_matrix, c.name);
        EXPECT_EQ(projection.m_width, c.width);
        EXPECT_EQ(projection.m_angle, c.angle);
    }

    CProjection projection;
    // At 90 degrees the tangent of the half angle is 1, so each half width equals the plane's
    // distance, 10 and 70. The half heights are 600 / 800 of that: 7.5 and 52.5.
    projection.Setup(800, 600, 10, 70, 90);
    EXPECT_NEAR(projection.m_nearHalfWidth, 10, 1e-4);
    EXPECT_NEAR(projection.m_nearHalfHeight, 7.5, 1e-4);
    EXPECT_NEAR(projection.m_farHalfWidth, 70, 1e-3);
    EXPECT_NEAR(projection.m_farHalfHeight, 52.5, 1e-3);
    // Reuses the same object, so the heights 7.5 and 52.5 from the previous call must be replaced
    // by 0 and not left standing.
    projection.Setup(0, 600, 10, 70, 90);
    EXPECT_EQ(projection.m_nearHalfHeight, 0.0f);
    EXPECT_EQ(projection.m_farHalfHeight, 0.0f);
}

TEST(Camera, ViewMatrixAndRotationUndoEachOther) {
    // The position and both angles are non-zero, so a wrong order of translation and rotation
    // would show in the results.
    CCamera camera;
    camera.m_x = 1;
    camera.m_y = 2;
    camera.m_z = 3;
    camera.m_angleY = 90;
    camera.m_angleX = 30;
    // The camera's own position goes to the origin of the view.
    const math::Vector3 eye = math::Vec3TransformCoord(sealengine::CameraViewMatrix(camera), {1, 2, 3});
    EXPECT_NEAR(eye.x, 0, 1e-5);
    EXPECT_NEAR(eye.y, 0, 1e-5);
    EXPECT_NEAR(eye.z, 0, 1e-5);
    // Its viewing direction (the rotation's third row) lies on the view's +z.
    const math::Matrix rotation = sealengine::CameraRotation(camera);
    // The point lies one unit ahead of the eye, so its view z must be 1 and its x and y must be 0.
    const math::Vector3 ahead =
        math::Vec3TransformCoord(sealengine::CameraViewMatrix(camera),
                                 {1 + rotation.m[2][0], 2 + rotation.m[2][1], 3 + rotation.m[2][2]});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    EXPECT_NEAR(ahead.z, 1, 1e-5);
    // Turned by 90 about Y it looks along -x; a positive X angle lifts the view.
    EXPECT_NEAR(rotation.m[2][0], -std::cos(30 * 3.1415927f / 180), 1e-5);
    // The sine of 30 degrees.
    EXPECT_NEAR(rotation.m[2][1], 0.5f, 1e-5);
    EXPECT_NEAR(rotation.m[2][2], 0.0f, 1e-5);
}

TEST(ViewPyramid, Containment) {
    CProjection projection;
    projection.Setup(800, 600, 10, 70, 45);
    struct Case {
        const char* name;
        CCamera camera;
        math::Vector3 point;
        bool inside;
    };
    // From x = 5 looking along -x, the point at x = -45 is 50 ahead and the point at x = 45 is 40
    // behind.
    CCamera turned;
    turned.m_x = 5;
    turned.m_angleY = 90;  // looks along -x
    // At z = 50 the half width is 50 * tan 22.5 = 20.7 and the half height is three quarters of
    // that, 15.5. The points at -25 and -19 and at 16 and 14 therefore lie on either side of the
    // left and top planes.
    const Case cases[] = {
        {"the camera itself", CCamera(), {0, 0, 0}, false},
        {"just past near", CCamera(), {0, 0, 11}, true},
        {"before near", CCamera(), {0, 0, 9}, false},
        {"beyond far", CCamera(), {0, 0, 71}, false},
        {"left of the view", CCamera(), {-25, 0, 50}, false},
        {"inside the left edge", CCamera(), {-19, 0, 50}, true},
        {"above the view", CCamera(), {0, 16, 50}, false},
        {"inside the top", CCamera(), {0, 14, 50}, true},
        {"turned camera, ahead", turned, {-45, 0, 0}, true},
        {"turned camera, behind", turned, {45, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const sealengine::CViewPyramid pyramid = sealengine::BuildViewPyramid(c.camera, projection);
        // A pyramid with no planes contains every point, so missing planes could let the inside
        // cases pass; ASSERT ends the test at once instead.
        ASSERT_EQ(pyramid.m_planes.size(), 6u);
        EXPECT_EQ(pyramid.Contains(c.point), c.inside) << c.name;
    }
    // With no planes there is nothing to reject even a very distant point.
    EXPECT_TRUE(sealengine::CViewPyramid().Contains({1e9f, 0, 0}));
}

TEST(ViewPyramid, HeightZeroAndAngleZeroGiveFinitePlanes) {
    const struct {
        int height;
        float angle;
    } cases[] = {{0, 45}, {600, 0}, {0, 0}};
    // Covers a zero height, a zero angle, which takes the orthographic branch, and both together.
    for (const auto& c : cases) {
        CProjection projection;
        projection.Setup(800, c.height, 10, 70, c.angle);
        const sealengine::CViewPyramid pyramid = sealengine::BuildViewPyramid(CCamera(), projection);
        for (const math::Plane& plane : pyramid.m_planes) {
            // These cases have no names, so the height and the angle identify a failure.
            EXPECT_TRUE(std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c) &&
                        std::isfinite(plane.d))
                << c.height << " " << c.angle;
        }
        // The point is on the viewing axis between the planes at 10 and 70, so it must stay inside
        // even when the view has no height or scale.
        EXPECT_TRUE(pyramid.Contains({0, 0, 20}));
    }
}

}  // namespace
