/*
 * Checks rigid transforms held as a rotation and a translation, and their dual-quaternion form.
 * Transforms are converted to matrices and compared either element by element or by where they
 * send a point, which also fixes the order of multiplication and of the camera angles. The last
 * test follows interpolation through its ordinary, sign-flipped and nearly equal cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine3d/groundwork/dual_quaternion.h"
#include "engine3d/groundwork/sqt.h"

namespace {

using sealengine::CDualQuaternion;
using sealengine::CSQT;

// Four normally distributed numbers scaled to unit length favour no direction, so the rotations
// are spread evenly.
math::Quaternion RandomUnitQuaternion(std::mt19937& random) {
    std::normal_distribution<float> normal;
    math::Quaternion q{normal(random), normal(random), normal(random), normal(random)};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Transforms p as a point, so the translation of m applies too.
math::Vector3 Apply(const math::Matrix& m, const math::Vector3& p) {
    return math::Vec3TransformCoord(m, p);
}

void ExpectNear(const math::Vector3& actual, const math::Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(DualQuaternion, FromSQTToMatrixGivesBackRotationAndTranslation) {
    // A fixed seed makes a failing iteration, whose number is printed, repeatable.
    std::mt19937 random(62);
    std::uniform_real_distribution<float> offset(-10.0f, 10.0f);
    for (int i = 0; i < 1000; ++i) {
        const CSQT sqt(RandomUnitQuaternion(random), {offset(random), offset(random), offset(random)});
        const math::Matrix m = sealengine::DualQuaternionToMatrix(CDualQuaternion(sqt));
        // The expected rotation comes straight from the quaternion, without passing through the
        // dual form.
        const math::Matrix rotation = math::MatrixFromQuaternion(sqt.m_rotation);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(m.m[r][c], rotation.m[r][c], 1e-5) << i;
            ASSERT_EQ(m.m[r][3], 0.0f);
        }
        // Points are row vectors here: the translation sits in the fourth row, and the fourth
        // column is exactly 0, 0, 0, 1.
        ASSERT_NEAR(m.m[3][0], sqt.m_translation.x, 1e-5) << i;
        ASSERT_NEAR(m.m[3][1], sqt.m_translation.y, 1e-5) << i;
        ASSERT_NEAR(m.m[3][2], sqt.m_translation.z, 1e-5) << i;
        ASSERT_EQ(m.m[3][3], 1.0f);
    }
}

TEST(DualQuaternion, MultiplyAppliesItsRightOperandFirst) {
    std::mt19937 random(7);
    const CSQT parent(RandomUnitQuaternion(random), {1, 2, 3});
    const CSQT local(RandomUnitQuaternion(random), {-4, 0.5f, 2});
    const math::Vector3 point{0.3f, -1.2f, 2.0f};
    const CDualQuaternion world = CDualQuaternion::Multiply(CDualQuaternion(parent), CDualQuaternion(local));
    // The expected point is found in two steps, local first and parent second, which is the order
    // the product must reproduce.
    const math::Vector3 expected =
        Apply(sealengine::DualQuaternionToMatrix(CDualQuaternion(parent)),
              Apply(sealengine::DualQuaternionToMatrix(CDualQuaternion(local)), point));
    ExpectNear(Apply(sealengine::DualQuaternionToMatrix(world), point), expected, 1e-5f);

    // A default dual quaternion is the identity, so multiplying by it on either side must return
    // the same numbers exactly.
    for (const CDualQuaternion& product : {CDualQuaternion::Multiply(CDualQuaternion(), world),
                                           CDualQuaternion::Multiply(world, CDualQuaternion())}) {
        EXPECT_EQ(product.m_real.x, world.m_real.x);
        EXPECT_EQ(product.m_real.w, world.m_real.w);
        EXPECT_EQ(product.m_dual.y, world.m_dual.y);
        EXPECT_EQ(product.m_dual.w, world.m_dual.w);
    }
}

TEST(SQT, FromACameraRecord) {
    // The two angles are in degrees, the first about Y and the second about X.
    const CSQT identity(math::Vector3{0, 0, 0}, 0.0f, 0.0f);
    EXPECT_EQ(identity.m_rotation.w, 1.0f);
    EXPECT_EQ(identity.m_rotation.x + identity.m_rotation.y + identity.m_rotation.z, 0.0f);

    // 90 about Y turns the X axis onto -Z.
    const CSQT turned(math::Vector3{5, 6, 7}, 90.0f, 0.0f);
    ExpectNear(Apply(math::MatrixFromQuaternion(turned.m_rotation), {1, 0, 0}), {0, 0, -1}, 1e-6f);
    EXPECT_EQ(turned.m_translation.y, 6.0f);

    // About Y first, then about X: (0, 0, 1) goes to (1, 0, 0) and then stays.
    const CSQT both(math::Vector3{0, 0, 0}, 90.0f, 90.0f);
    // The opposite order would fail here: turning about X first sends (0, 0, 1) to (0, -1, 0),
    // which the turn about Y then leaves in place.
    ExpectNear(Apply(math::MatrixFromQuaternion(both.m_rotation), {0, 0, 1}), {1, 0, 0}, 1e-6f);
    ExpectNear(Apply(math::MatrixFromQuaternion(both.m_rotation), {0, 1, 0}), {0, 0, 1}, 1e-6f);
}

TEST(SQT, Interpolate) {
    // h is both the sine and the cosine of 45 degrees, which makes the second key a turn of 90
    // degrees about Y.
    const float h = std::sqrt(0.5f);
    const CSQT from({0, 0, 0, 1}, {0, 0, 0});
    const CSQT to({0, h, 0, h}, {10, -2, 4});
    const CSQT start = CSQT::Interpolate(from, to, 0.0f);
    const CSQT end = CSQT::Interpolate(from, to, 1.0f);
    EXPECT_EQ(start.m_rotation.w, 1.0f);
    EXPECT_EQ(start.m_translation.x, 0.0f);
    EXPECT_NEAR(end.m_rotation.y, h, 1e-7);
    EXPECT_EQ(end.m_translation.x, 10.0f);
    const CSQT middle = CSQT::Interpolate(from, to, 0.5f);
    // Halfway is a turn of 45 degrees, whose quaternion holds the sine of 22.5 degrees, about
    // 0.383. A straight blend without renormalising would give h / 2, about 0.354.
    EXPECT_NEAR(middle.m_rotation.y, std::sin(3.1415927f / 8), 1e-6);
    ExpectNear(middle.m_translation, {5, -1, 2}, 0.0f);
    // t is not clamped.
    EXPECT_EQ(CSQT::Interpolate(from, to, 2.0f).m_translation.x, 20.0f);

    // A negative dot product: the same rotation from the other sign.
    const CSQT negated({0, -h, 0, -h}, {0, 0, 0});
    // The dot product with the first key is -h, so the second key is negated before blending and
    // the end result has y = +h instead of the stored -h.
    EXPECT_NEAR(CSQT::Interpolate(from, negated, 1.0f).m_rotation.y, h, 1e-7);

    // Close keys blend straight and are not renormalised.
    const CSQT near({0, 0.05f, 0, std::sqrt(1 - 0.0025f)}, {0, 0, 0});
    const math::Quaternion blend = CSQT::Interpolate(from, near, 0.5f).m_rotation;
    // Halfway between 0 and 0.05; the dot product of these keys is about 0.9987.
    EXPECT_FLOAT_EQ(blend.y, 0.025f);
    EXPECT_FLOAT_EQ(blend.w, 0.5f * (1 + std::sqrt(1 - 0.0025f)));
    // The squared length comes to about 0.9994, so callers get a quaternion slightly shorter than
    // unit length.
    EXPECT_LT(blend.y * blend.y + blend.w * blend.w, 1.0f);
}

}  // namespace
