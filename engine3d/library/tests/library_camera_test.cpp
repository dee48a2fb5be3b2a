/*
 * Sets a plug-in's camera position and its two angles through the library, then reads the
 * position, the angles and the three orientation axes back through float outputs. Functions 168
 * and 172 set and read the Y angle, 169 and 173 the X angle. The axes depend on both stored
 * angles, so each case sets the two before asking for an axis, and compares the answer with a
 * matrix computed separately here.
 */
#include <cmath>

#include "engine3d/library/tests/scene_family_test_support.h"

namespace scenelibtest {
namespace {

using CameraLibraryTest = SceneLibraryTest;

// Small f is a float passed in and capital F a float the call writes, so 167 to 169 are the
// setters and 171 to 177 the getters.
TEST_F(CameraLibraryTest, InvalidPluginsFailAndWriteNothing) {
    ExpectFailures({{167, "fff", Failure::kZero},
                    {168, "f", Failure::kZero},
                    {169, "f", Failure::kZero},
                    {170, "", Failure::kZero},
                    {171, "FFF", Failure::kZero},
                    {172, "F", Failure::kZero},
                    {173, "F", Failure::kZero},
                    {174, "F", Failure::kZero},
                    {175, "FFF", Failure::kZero},
                    {176, "FFF", Failure::kZero},
                    {177, "FFF", Failure::kZero}});
}

TEST_F(CameraLibraryTest, PositionAndAnglesReadBackAsSet) {
    EXPECT_EQ(CallInt(170, {0}), 1);
    EXPECT_EQ(CallInt(167, {0, 1.5f, -2.0f, 300.0f}), 1);
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(CallInt(171, {0, &x, &y, &z}), 1);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(z, 300.0f);

    // Both angles are brought into [0, 360) by whole turns.
    struct Case {
        float degrees;
        float stored;
    };
    // For example, 1000.25 less two turns of 360 is 280.25, and -450 plus two turns is 270. The
    // inputs and results are exact as floats, which allows comparison without a tolerance.
    for (const Case& c : {Case{-90.0f, 270.0f}, Case{720.0f, 0.0f}, Case{359.5f, 359.5f}, Case{-720.0f, 0.0f},
                          Case{360.0f, 0.0f}, Case{1000.25f, 280.25f}, Case{-450.0f, 270.0f}}) {
        for (const auto& [set, get] : {std::pair{168, 172}, std::pair{169, 173}}) {
            SCOPED_TRACE(::testing::Message() << c.degrees << " through " << set);
            // -1 lies outside the stored range, so a getter that wrote nothing would fail.
            float read = -1.0f;
            EXPECT_EQ(CallInt(set, {0, c.degrees}), 1);
            EXPECT_EQ(CallInt(get, {0, &read}), 1);
            EXPECT_EQ(read, c.stored);
            // A remainder of -720 by 360 can come out as -0, which compares equal to 0, so only
            // the sign bit tells them apart.
            EXPECT_FALSE(std::signbit(read));
        }
    }
    EXPECT_EQ(Model().m_camera.m_angleY, 270.0f);  // the last one set, -450

    // There is no roll.
    float roll = 5.0f;
    EXPECT_EQ(CallInt(174, {0, &roll}), 1);
    EXPECT_EQ(roll, 0.0f);
}

TEST_F(CameraLibraryTest, AnglesBeyondAnyTurnCountStayOnTheCircle) {
    // Taking whole turns one at a time would never end for these.
    for (float degrees : {1e30f, -1e30f, 3e9f, INFINITY, -INFINITY, NAN}) {
        // At 1e30 neighbouring floats are so far apart that subtracting 360 gives the same number
        // back.
        SCOPED_TRACE(degrees);
        float read = -1.0f;
        EXPECT_EQ(CallInt(168, {0, degrees}), 1);
        EXPECT_EQ(CallInt(172, {0, &read}), 1);
        // Only the range is required of the huge finite values. A stored NaN would fail, as both
        // comparisons are false for it.
        EXPECT_TRUE(read >= 0.0f && read < 360.0f) << read;
        if (!std::isfinite(degrees)) {
            EXPECT_EQ(read, 0.0f);
        }
    }
}

// The camera's orientation in the world, worked out here in double
// precision: RX(-angle X) * RY(-angle Y) in row-vector form.
void ExpectedAxes(double angleY, double angleX, double axes[3][3]) {
    const double a = -angleX * 3.1415927 / 180.0, b = -angleY * 3.1415927 / 180.0;
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
    // For Y 90 and X 0, b is minus a quarter turn, so the first row becomes (0, 0, 1) and the
    // third (-1, 0, 0).
    const double ry[3][3] = {{std::cos(b), 0, -std::sin(b)}, {0, 1, 0}, {std::sin(b), 0, std::cos(b)}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The caller passes an uninitialised array, so each element is cleared before the
            // products are summed into it.
            axes[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                axes[i][j] += rx[i][k] * ry[k][j];
        }
}

TEST_F(CameraLibraryTest, AxesAreTheRowsOfTheCameraOrientation) {
    struct Case {
        float angleY, angleX;
    };
    // Negative angles are stored wrapped, -60 as 300 and -30 as 330, while the expected axes use
    // them as given. Both agree because sine and cosine repeat every 360 degrees.
    for (const Case& c : {Case{0, 0}, Case{90, 0}, Case{0, 90}, Case{30, 45}, Case{200, 300}, Case{315, 10},
                          Case{-60, -30}}) {
        SCOPED_TRACE(::testing::Message() << "Y " << c.angleY << ", X " << c.angleX);
        ASSERT_EQ(CallInt(168, {0, c.angleY}), 1);
        ASSERT_EQ(CallInt(169, {0, c.angleX}), 1);
        double expected[3][3];
        ExpectedAxes(c.angleY, c.angleX, expected);
        for (int axis = 0; axis < 3; ++axis) {
            float v[3] = {-9, -9, -9};
            // Functions 175, 176 and 177 give rows 0, 1 and 2. The starting -9 cannot be a
            // component of a unit axis, so an unwritten output is noticed.
            EXPECT_EQ(CallInt(175 + axis, {0, &v[0], &v[1], &v[2]}), 1);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(v[j], expected[axis][j], 1e-5) << "axis " << axis << ", element " << j;
        }
    }
    // Turned a quarter to the left: X points along +Z and Z along -X.
    ASSERT_EQ(CallInt(168, {0, 90.0f}), 1);
    ASSERT_EQ(CallInt(169, {0, 0.0f}), 1);
    float x[3], z[3];
    ASSERT_EQ(CallInt(175, {0, &x[0], &x[1], &x[2]}), 1);
    ASSERT_EQ(CallInt(177, {0, &z[0], &z[1], &z[2]}), 1);
    // The cosine of a quarter turn in floating point need not be exactly 0, hence the small
    // tolerance.
    EXPECT_NEAR(x[0], 0, 1e-6);
    EXPECT_NEAR(x[2], 1, 1e-6);
    EXPECT_NEAR(z[0], -1, 1e-6);
    EXPECT_NEAR(z[2], 0, 1e-6);
}

}  // namespace
}  // namespace scenelibtest
