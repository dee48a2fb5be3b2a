/*
 * Checks how named easing curves are read, padded, split into segments and evaluated, both
 * directly on records and through the value lists. The fixture writes the curve arrays to a
 * temporary compiled EX file and loads it as the main EX file, which GetRate reads on the first
 * rate asked. The last test runs without that file.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/files/file_path.h"
#include "parts/motions/motion_data_float_list.h"
#include "parts/motions/motion_data_int_list.h"
#include "platform/text/sjis.h"
#include "testing/ex_compiled_writer.h"
#include "testing/temp_folder.h"

namespace {

using namespace partsengine;

// Curve arrays as a game writes them: two float columns, one row a point.
const char* const kCurves = R"(Curve2 ( float x, float y ) { 0.3, 0.9 ; 0.6, 1.2 ; }
Curve4 ( float x, float y ) { 0.0, 0.0 ; 0.2, 0.8 ; 0.4, 1.0 ; 1.0, 1.0 ; }
Curve5 ( float x, float y ) { 0.0, 0.0 ; 0.1, 0.5 ; 0.5, 0.5 ; 0.6, 0.9 ; 1.0, 1.0 ; }
Curve7 ( float x, float y ) { 0.0, 0.0 ; 0.1, 0.1 ; 0.2, 0.2 ; 0.5, 0.5 ; 0.6, 0.6 ; 0.7, 0.7 ; 1.0, 1.0 ; }
Curve8 ( float x, float y ) { 0.0, 0.0 ; 0.1, 0.1 ; 0.2, 0.2 ; 0.3, 0.3 ; 0.4, 0.4 ; 0.5, 0.5 ; 0.6, 0.6 ; 0.7, 0.7 ; }
OneColumn ( float x ) { 0.5 ; }
NotACurve = 3
)";

// The main EX file of a game folder holding the curve arrays.
class MotionCurves : public testing::Test {
protected:
    // The order matters: the compiled file must be on disk before the main EX file loads it, and
    // the main EX object must be created before Load is called on it.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        testsupport::CEXCompiledWriter writer;
        ASSERT_TRUE(writer.AddSource(platform::text::Utf8ToSjis(kCurves)));
        ASSERT_TRUE(writer.Save(m_folder.Host("game.ex")));
        ASSERT_TRUE(mainex::Create());
        const std::string compiled = m_folder.System("game.ex");
        ASSERT_TRUE(mainex::GetMainEXFile()->Load(false, compiled.c_str(), ""));
    }
    void TearDown() override { mainex::Destroy(); }

    // Destroyed with the fixture, after TearDown, so the folder outlasts the main EX file loaded
    // from it.
    testsupport::TempFolder m_folder{"curves"};
};

// A separate copy of the cubic that GetRate evaluates, with c running from 0 to 1 inside one
// segment, so the expected values don't come from the code under test.
float Bezier(float p0, float p1, float p2, float p3, float c) {
    const float u = 1 - c;
    return p0 * u * u * u + 3 * p1 * c * u * u + 3 * p2 * c * c * u + p3 * c * c * c;
}

TEST_F(MotionCurves, TwoRowsArePaddedToOneSegmentThatOvershoots) {
    CMotionDataFloatList list;
    list.Add(CMotionDataFloat(0, 100, 0, 100, "Curve2"));
    // Points (0,0) (0.6,1.2) (1,1) (1,1); at c = 0.5 the rate is 0.95.
    EXPECT_FLOAT_EQ(list.m_records[0].GetRate(50), Bezier(0, 1.2f, 1, 1, 0.5f));
    EXPECT_FLOAT_EQ(list.m_records[0].GetRate(50), 0.95f);
    // The rate 0.95 scales the move from 0 to 100; the tolerance covers single precision at this
    // size.
    EXPECT_NEAR(list.GetValue(50), 95.0f, 1e-3);
    // y above 1 overshoots the end value on the way.
    EXPECT_GT(list.GetValue(70), 100.0f);
    // At the end time the walk answers with the record's to value and does not ask the curve.
    EXPECT_FLOAT_EQ(list.GetValue(100), 100.0f);
    // The earlier rate queries triggered the load; before them the flag was false.
    ASSERT_TRUE(list.m_records[0].m_curve.IsLoaded());
    EXPECT_EQ(list.m_records[0].m_curve.GetPoints().size(), 4u);
}

struct PaddingCase {
    const char* name;
    std::size_t points;
};

class CurvePadding : public MotionCurves, public testing::WithParamInterface<PaddingCase> {};

// Calls LoadCurve directly, so the points and fractions are checked without a rate query. The ends
// are forced to (0,0) and (1,1) whatever the rows hold: Curve8 ends its rows at 0.7 and still has
// to finish at 1.
TEST_P(CurvePadding, PointsSegmentsAndFractions) {
    CMotionDataFloat record(0, 1, 0, 100, GetParam().name);
    record.LoadCurve(mainex::GetMainEXFile());
    const auto& points = record.m_curve.GetPoints();
    ASSERT_EQ(points.size(), GetParam().points);
    EXPECT_EQ(points.front().x, 0.0f);
    EXPECT_EQ(points.front().y, 0.0f);
    EXPECT_EQ(points.back().x, 1.0f);
    EXPECT_EQ(points.back().y, 1.0f);
    const auto& fractions = record.m_curve.GetFractions();
    // Neighbouring segments share an end point, so 7 points make 2 segments and 10 make 3.
    ASSERT_EQ(fractions.size(), (points.size() - 1) / 3);
    float sum = 0;
    for (float f : fractions)
        sum += f;
    EXPECT_NEAR(sum, 1.0f, 1e-6);
}

// Below five rows the list is filled up to 4 points; from five on it grows until the count less
// one divides by 3. So 5 rows become 7 points, 7 stay 7 and 8 become 10.
INSTANTIATE_TEST_SUITE_P(Rows, CurvePadding,
                         testing::Values(PaddingCase{"Curve2", 4}, PaddingCase{"Curve4", 4},
                                         PaddingCase{"Curve5", 7}, PaddingCase{"Curve7", 7},
                                         PaddingCase{"Curve8", 10}, PaddingCase{"OneColumn", 4},
                                         PaddingCase{"NotACurve", 4}));

TEST_F(MotionCurves, SegmentsShareTheTimeByChordLength) {
    // Curve5 padded: (0,0) (0.1,0.5) (0.5,0.5) (0.6,0.9) | (1,1) (1,1) (1,1).
    CMotionDataFloat record(0, 1, 0, 200, "Curve5");
    // This first query also loads the curve; the fractions read next would be empty without it.
    EXPECT_FLOAT_EQ(record.GetRate(0), 0.0f);
    const auto& fractions = record.m_curve.GetFractions();
    ASSERT_EQ(fractions.size(), 2u);
    // Straight distances between segment ends, about 1.082 and 0.412, which give the first segment
    // about 0.724 of the time.
    const float first = std::hypot(0.6f, 0.9f);
    const float second = std::hypot(0.4f, 0.1f);
    EXPECT_NEAR(fractions[0], first / (first + second), 1e-6);
    // Time 36: d = 0.18 lies in segment 0, whose length is trunc(0.724 * 200)
    // = 144 units, so c = 36 / 144.
    EXPECT_FLOAT_EQ(record.GetRate(36), Bezier(0, 0.5f, 0.5f, 0.9f, 36.0f / 144.0f));
    // Time 190 lies in segment 1 (points 3..6).
    const float d = 190.0f / 200.0f - fractions[0];
    // Repeats the truncation to whole time units in GetRate: d is about 0.226, so 45 units have
    // passed of the segment's 55, and c is 45 / 55.
    const float c = static_cast<float>(static_cast<int>(d * 200)) /
                    static_cast<float>(static_cast<int>(fractions[1] * 200));
    EXPECT_FLOAT_EQ(record.GetRate(190), Bezier(0.9f, 1, 1, 1, c));
}

// An unknown name leaves the fractions empty, so GetRate finds no segment and returns 1. The value
// therefore stays at from until the start time and is at to from then on.
TEST_F(MotionCurves, UnknownCurveJumpsToTheEndValue) {
    CMotionDataIntList list;
    list.Add(CMotionDataInt(0, 10, 100, 200, "NoSuchCurve"));
    EXPECT_EQ(list.GetValue(99), 0);
    EXPECT_EQ(list.GetValue(100), 10);
    EXPECT_EQ(list.GetValue(150), 10);
}

TEST_F(MotionCurves, SegmentShorterThanOneTimeUnitStartsAtItsBeginning) {
    // Two time units over two segments: each is one unit long but for
    // rounding; a length truncated to 0 must not divide 0 by 0.
    CMotionDataFloat record(0, 1, 0, 1, "Curve5");
    // The whole move lasts one unit, so the first segment's share of about 0.724 truncates to
    // length 0. Then c is taken as 0 and the rate is the y of the first point, 0.
    const float rate = record.GetRate(0);
    EXPECT_FALSE(std::isnan(rate));
    EXPECT_FLOAT_EQ(rate, 0.0f);
}

TEST(MotionCurvesWithoutEx, RateIsOneWithoutTheMainExFile) {
    // Removes any main EX file left in place, since this test does not use the fixture.
    mainex::Destroy();
    CMotionDataFloat record(0, 1, 0, 10, "Curve2");
    // The record has a name, so it does not fall back to linear progress, which would give 0.5
    // here; with no segments loaded the rate is 1.
    EXPECT_FLOAT_EQ(record.GetRate(5), 1.0f);
}

}  // namespace
