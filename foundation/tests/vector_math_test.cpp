#include <gtest/gtest.h>

#include <cmath>

#include "foundation/maths/vector_math.h"

namespace {

using math::Matrix;
using math::Quaternion;
using math::Vector3;

constexpr float kEps = 1e-5f;

Matrix Identity() {
    return math::MatrixTranslation({0, 0, 0});
}

Matrix RotationZ(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return Matrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Rotation, non-uniform scale and translation, plus a projective column.
Matrix General() {
    return Matrix{{{2, 1, 0, 0.5f}, {0, 3, 1, 0}, {1, 0, 4, 0.25f}, {5, -2, 7, 1}}};
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectNear(const Matrix& actual, const Matrix& expected, float eps = kEps) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], eps) << "m[" << r << "][" << c << "]";
    }
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float eps = 1e-5f) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, eps)
        << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", "
        << b.z << ", " << b.w << ")";
}

}  // namespace

TEST(MatrixMath, ProductAppliesTheLeftMatrixFirst) {
    Matrix moveThenTurn;
    math::MatrixMultiply(math::MatrixTranslation({1, 0, 0}), RotationZ(1.5707964f), &moveThenTurn);
    ExpectNear(math::Vec3TransformCoord(moveThenTurn, {0, 0, 0}), {0, 1, 0});

    // Transforming by A * B equals transforming by A, then by B (w division included).
    const Matrix a = General();
    const Matrix b = RotationZ(0.3f);
    Matrix ab;
    math::MatrixMultiply(a, b, &ab);
    const Vector3 p{0.5f, -1.0f, 2.0f};
    const Vector3 viaA = math::Vec3TransformCoord(a, p);
    ExpectNear(math::Vec3TransformCoord(ab, p), math::Vec3TransformCoord(b, viaA));

    Matrix inPlace = a;
    math::MatrixMultiplyInPlace(&inPlace, b);
    ExpectNear(inPlace, ab, 0.0f);
    Matrix aliased = a;
    math::MatrixMultiply(aliased, b, &aliased);
    ExpectNear(aliased, ab, 0.0f);
}

TEST(MatrixMath, InverseUndoesTheMatrix) {
    for (const Matrix& m : {General(), RotationZ(0.7f), math::MatrixTranslation({3, -4, 5}), Identity()}) {
        Matrix inverse;
        ASSERT_TRUE(math::MatrixInverse(m, &inverse));
        Matrix product;
        math::MatrixMultiply(m, inverse, &product);
        ExpectNear(product, Identity(), 1e-5f);
    }
}

TEST(MatrixMath, SingularMatrixHasNoInverseAndLeavesTheOutputAlone) {
    const Matrix sentinel = General();
    const Matrix singular[] = {
        Matrix{},                                                                    // all zero
        Matrix{{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 1, 1}}},            // two dependent rows
        Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {7, 8, 9, 1}}},            // flattened to a plane
        Matrix{{{1e-30f, 0, 0, 0}, {0, 1e-30f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},  // determinant underflows
    };
    for (const Matrix& m : singular) {
        Matrix out = sentinel;
        EXPECT_FALSE(math::MatrixInverse(m, &out));
        ExpectNear(out, sentinel, 0.0f);
    }
}

TEST(MatrixMath, LookAtPutsTheTargetAheadOnZ) {
    const Vector3 eye{0, 0, -5};
    const Matrix view = math::MatrixLookAt(eye, {0, 0, 0}, {0, 1, 0});
    ExpectNear(math::Vec3TransformCoord(view, eye), {0, 0, 0});
    ExpectNear(math::Vec3TransformCoord(view, {0, 0, 0}), {0, 0, 5});
    ExpectNear(math::Vec3TransformCoord(view, {1, 2, 0}), {1, 2, 5});  // left-handed: x right, y up

    // Looking along +x from (1, 0, 0): world +z is to the left (-x in view space).
    const Matrix side = math::MatrixLookAt({1, 0, 0}, {2, 0, 0}, {0, 1, 0});
    ExpectNear(math::Vec3TransformCoord(side, {1, 0, 1}), {-1, 0, 0});

    // Eye on the target: the axes stay unnormalised (zero), never NaN.
    const Matrix degenerate = math::MatrixLookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0});
    for (const auto& row : degenerate.m) {
        for (float v : row)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(VectorMath, TransformCoordDividesByWUnlessItIsZeroOrOne) {
    Matrix noW = Identity();
    noW.m[3][3] = 0.0f;  // last column (0, 0, 0, 0)
    noW.m[3][0] = 1.0f;
    ExpectNear(math::Vec3TransformCoord(noW, {2, 3, 4}), {3, 3, 4});

    Matrix halve = Identity();
    halve.m[3][3] = 2.0f;
    ExpectNear(math::Vec3TransformCoord(halve, {2, 4, 6}), {1, 2, 3});
}

TEST(VectorMath, NormalizeLeavesZeroVectorsAlone) {
    Vector3 out{9, 9, 9};
    math::Vec3Normalize({3, 4, 0}, &out);
    ExpectNear(out, {0.6f, 0.8f, 0});
    math::Vec3Normalize({0, 0, 0}, &out);
    ExpectNear(out, {0, 0, 0}, 0.0f);

    Vector3 v{0, -2, 0};
    math::Vec3NormalizeInPlace(&v);
    ExpectNear(v, {0, -1, 0});
    Vector3 zero{0, 0, 0};
    math::Vec3NormalizeInPlace(&zero);
    ExpectNear(zero, {0, 0, 0}, 0.0f);
}

TEST(VectorMath, Vec4NotEqualComparesEveryComponentExactly) {
    const math::Vector4 base{1, 2, 3, 4};
    EXPECT_FALSE(math::Vec4NotEqual(base, base));
    for (int i = 0; i < 4; ++i) {
        math::Vector4 other = base;
        (&other.x)[i] = std::nextafter((&other.x)[i], 100.0f);
        EXPECT_TRUE(math::Vec4NotEqual(base, other)) << i;
    }
}

TEST(VectorMath, ColorToARGBTruncatesAndClamps) {
    struct Case {
        math::Color color;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {{1, 0.5f, 0, 2}, 0xFFFF7F00u},
        {{0, 0, 1, 1}, 0xFF0000FFu},
        {{-0.5f, 0.999f, 0.2f, 0}, 0x0000FE33u},
        {{NAN, 0, 0, 1}, 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(math::ColorToARGB(c.color), c.expected) << std::hex << c.expected;
}

TEST(VectorMath, SegmentMeetsPlaneOnlyBetweenItsEnds) {
    const math::Plane floor{0, 1, 0, -1};  // y = 1
    Vector3 hit{};
    ASSERT_TRUE(math::IntersectSegmentPlane({0, 0, 0}, {2, 2, 0}, floor, &hit));
    ExpectNear(hit, {1, 1, 0});
    ASSERT_TRUE(math::IntersectSegmentPlane({3, 0, 3}, {3, 1, 3}, floor, &hit));  // ends on the plane: t = 1
    ExpectNear(hit, {3, 1, 3}, 0.0f);

    EXPECT_FALSE(math::IntersectSegmentPlane({0, 1, 0}, {5, 1, 0}, floor, &hit));     // lies in the plane
    EXPECT_FALSE(math::IntersectSegmentPlane({0, 2, 0}, {5, 2, 0}, floor, &hit));     // parallel
    EXPECT_FALSE(math::IntersectSegmentPlane({0, 0, 0}, {0, 0.5f, 0}, floor, &hit));  // stops short
    EXPECT_FALSE(math::IntersectSegmentPlane({0, 2, 0}, {0, 3, 0}, floor, &hit));     // behind the start
}

TEST(QuaternionMath, MatrixRoundTripsOnEveryBranch) {
    ExpectSameRotation(math::QuaternionFromMatrix(Identity()), {0, 0, 0, 1});
    const Quaternion identity = math::QuaternionFromMatrix(Identity());
    EXPECT_EQ(identity.w, 1.0f);

    const float h = std::sqrt(0.5f);
    // Small rotations take the trace branch; half turns about x, y and z take
    // the largest-diagonal branch with each index.
    const Quaternion rotations[] = {
        {0.1f, 0.2f, 0.3f, std::sqrt(1.0f - 0.14f)},
        {1, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 0, 1, 0},
        {h, 0, h, 0},
        {0, h, 0, h},
        {0.5f, -0.5f, 0.5f, -0.5f},
    };
    for (const Quaternion& q : rotations) {
        const Quaternion back = math::QuaternionFromMatrix(math::MatrixFromQuaternion(q));
        ExpectSameRotation(back, q);
    }

    // The matrix of a quarter turn about z takes x to y (row vectors).
    const Matrix quarter = math::MatrixFromQuaternion(math::QuaternionFromAxisAngle({0, 0, 2}, 1.5707964f));
    ExpectNear(math::Vec3TransformCoord(quarter, {1, 0, 0}), {0, 1, 0});
}

TEST(QuaternionMath, AxisAngle) {
    const Quaternion zero = math::QuaternionFromAxisAngle({0, 0, 0}, 1.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_EQ(zero.w, 0.0f);  // not the identity

    const Quaternion q = math::QuaternionFromAxisAngle({0, 3, 0}, 1.0f);
    EXPECT_NEAR(q.x, 0.0f, kEps);
    EXPECT_NEAR(q.y, std::sin(0.5f), kEps);
    EXPECT_NEAR(q.z, 0.0f, kEps);
    EXPECT_NEAR(q.w, std::cos(0.5f), kEps);
}

TEST(QuaternionMath, EulerDegreesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {-45, 10, 170}, {0, 0, 90}, {80, -60, -5}};
    for (const Vector3& angles : cases) {
        const Vector3 back = math::QuaternionToEulerDegrees(math::QuaternionFromEulerDegrees(angles));
        ExpectNear(back, angles, 2e-3f);
    }

    // The x rotation applies first: Rx(90) keeps x and Rz(90) then takes it to y
    // (the other order would end on z).
    const Matrix turn = math::MatrixFromQuaternion(math::QuaternionFromEulerDegrees({90, 0, 90}));
    ExpectNear(math::Vec3TransformCoord(turn, {1, 0, 0}), {0, 1, 0});
    ExpectNear(math::Vec3TransformCoord(turn, {0, 1, 0}), {0, 0, 1});

    // At y = +-90 the angles stay finite (cos y clamped away from zero).
    for (float y : {90.0f, -90.0f}) {
        const Vector3 back = math::QuaternionToEulerDegrees(math::QuaternionFromEulerDegrees({0, y, 0}));
        EXPECT_NEAR(back.y, y, 0.05f);
        EXPECT_TRUE(std::isfinite(back.x));
        EXPECT_TRUE(std::isfinite(back.z));
    }
}

TEST(QuaternionMath, SlerpFollowsTheShorterArc) {
    const Quaternion start{0, 0, 0, 1};
    const Quaternion end = math::QuaternionFromAxisAngle({0, 0, 1}, 1.5707964f);
    const Quaternion mid = math::QuaternionSlerp(start, end, 0.5f);
    ExpectSameRotation(mid, math::QuaternionFromAxisAngle({0, 0, 1}, 0.7853982f));
    EXPECT_NEAR(mid.z * mid.z + mid.w * mid.w, 1.0f, kEps);
    const Quaternion atStart = math::QuaternionSlerp(start, end, 0.0f);
    EXPECT_NEAR(atStart.w, 1.0f, kEps);
    const Quaternion atEnd = math::QuaternionSlerp(start, end, 1.0f);
    EXPECT_NEAR(atEnd.z, end.z, kEps);
    EXPECT_NEAR(atEnd.w, end.w, kEps);

    // The far end is negated first, so the path does not take the long way.
    const Quaternion negatedEnd{-end.x, -end.y, -end.z, -end.w};
    const Quaternion viaNegated = math::QuaternionSlerp(start, negatedEnd, 0.5f);
    EXPECT_NEAR(viaNegated.z, mid.z, kEps);
    EXPECT_NEAR(viaNegated.w, mid.w, kEps);

    // Between q and -q: q at every t.
    const Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const Quaternion r = math::QuaternionSlerp(q, {-0.5f, -0.5f, -0.5f, -0.5f}, t);
        EXPECT_NEAR(r.x, 0.5f, kEps);
        EXPECT_NEAR(r.y, 0.5f, kEps);
        EXPECT_NEAR(r.z, 0.5f, kEps);
        EXPECT_NEAR(r.w, 0.5f, kEps);
    }
}

TEST(VectorMath, CrossProduct) {
    ExpectNear(math::Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectNear(math::Vec3Cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
    ExpectNear(math::Vec3Cross({2, 3, 4}, {2, 3, 4}), {0, 0, 0});
    const Vector3 a{1, -2, 3}, b{4, 5, -6};
    const Vector3 c = math::Vec3Cross(a, b);
    ExpectNear(c, {-3, 18, 13});
    EXPECT_NEAR(c.x * a.x + c.y * a.y + c.z * a.z, 0.0f, kEps);
    EXPECT_NEAR(c.x * b.x + c.y * b.y + c.z * b.z, 0.0f, kEps);
}

TEST(VectorMath, RotationAboutAnAxisMatchesTheQuaternionMatrix) {
    // A quarter turn about z takes x to y with row vectors.
    ExpectNear(math::Vec3RotateAxis({1, 0, 0}, {0, 0, 1}, 1.5707964f), {0, 1, 0});
    // The axis need not be unit length; a point on the axis stays.
    ExpectNear(math::Vec3RotateAxis({0, 0, 2}, {0, 0, 5}, 1.0f), {0, 0, 2});
    // A zero axis leaves the vector as it was.
    ExpectNear(math::Vec3RotateAxis({1, 2, 3}, {0, 0, 0}, 1.0f), {1, 2, 3});
    struct Case {
        Vector3 v, axis;
        float angle;
    };
    for (const Case& c : {Case{{1, 2, 3}, {1, 1, 0}, 0.7f}, Case{{-4, 0.5f, 2}, {0.2f, -3, 1}, 2.9f},
                          Case{{0, 1, 0}, {1, 0, 0}, -1.2f}}) {
        const Vector3 r = math::Vec3RotateAxis(c.v, c.axis, c.angle);
        const Matrix m = math::MatrixFromQuaternion(math::QuaternionFromAxisAngle(c.axis, c.angle));
        ExpectNear(r, math::Vec3TransformCoord(m, c.v));
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z, c.v.x * c.v.x + c.v.y * c.v.y + c.v.z * c.v.z, 1e-4f);
    }
}
