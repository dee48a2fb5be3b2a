/*
 * Checks the library functions that set and read an instance's drawing values: billboard corners
 * and UVs, options, colours, single floats and flags. One long table of calls runs against a
 * single instance, so a setter's row changes what later rows must read. Values that no getter
 * returns are checked on the instance itself after the call. A second test goes through the colour
 * setters alone, starting from a fourth component they have to overwrite.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/library/tests/instance_library_fixture.h"

namespace librarytest {
namespace {

using sealengine::CInstance;

class DrawParameterFunctionsTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        // The scene needs the module that the base SetUp creates, so this call has to come second.
        MakeScene();
    }
};

// Corners are compared exactly, since the setter stores the floats without arithmetic.
void ExpectCorner(const CInstance& i, int n, float x, float y, float z) {
    EXPECT_EQ(i.m_billboardCorners[n].x, x) << n;
    EXPECT_EQ(i.m_billboardCorners[n].y, y) << n;
    EXPECT_EQ(i.m_billboardCorners[n].z, z) << n;
}

void ExpectColour(const math::Color& c, float r, float g, float b, float a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

// A fresh instance's values first, then each setter and what reads it back.
TEST_F(DrawParameterFunctionsTest, EveryFunctionOnAValidAndAnInvalidInstance) {
    // Only the element set first has changed.
    const auto cornersAfterSet = [](CInstance& i) {
        for (int n = 0; n < 3; ++n)
            ExpectCorner(i, n, 0, 0, 0);
        // The refused rows pass 7 for each coordinate, so an index clamped to 3 or 0 instead of
        // refused would leave a 7 in one of these corners.
        ExpectCorner(i, 3, 1, 2, 3);
    };
    const auto uvsAfterSet = [](CInstance& i) {
        // Only the first pair comes from the setter row; the other three are the values of a fresh
        // instance.
        const float expected[4][2] = {{0.25f, 0.75f}, {1, 0}, {0, 1}, {1, 1}};
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(i.m_billboardUVs[n].u, expected[n][0]) << n;
            EXPECT_EQ(i.m_billboardUVs[n].v, expected[n][1]) << n;
        }
    };
    const auto optionsAre = [](std::vector<std::int32_t> expected) {
        // The expected list is captured by value because the returned function runs later, inside
        // RunRows, when the parameter is gone. Comparing whole vectors also shows that a refused
        // index did not lengthen the options.
        return [expected](CInstance& i) { EXPECT_EQ(i.m_options, expected); };
    };
    // Row order is part of the test. The options start as 1, 1, 0; setting index 2 to 7 gives 1,
    // 1, 7, and setting index 0 to 0 gives 0, 1, 7, which the refused rows must leave alone. The
    // flags pair up the same way: 51 reads what 46 set, 52 what 47 set, 54 what 49 set and 55 what
    // 50 set. A getter row with a refused index expects the sentinel as its output, because even
    // the call with valid plug-in and instance numbers writes nothing there.
    const std::vector<Row> rows = {
        {51, {P, N}, RB(true), RB(false)},
        {52, {P, N}, RB(false), RB(false)},
        {54, {P, N}, RB(false), RB(false)},
        {55, {P, N}, RB(true), RB(false)},
        {57, {P, N, I(0), OutI(1)}, RB(true), RB(false)},
        {57, {P, N, I(1), OutI(1)}, RB(true), RB(false)},
        {57, {P, N, I(2), OutI(0)}, RB(true), RB(false)},
        {35, {P, N, OutF(1), OutF(1), OutF(1)}, RB(true), RB(false)},
        {37, {P, N, OutF(0), OutF(0), OutF(0)}, RB(true), RB(false)},
        {41, {P, N, OutF(1)}, RB(true), RB(false)},
        {43, {P, N, OutF(0)}, RB(true), RB(false)},

        // Billboard corners and UVs: indexes 0 to 3.
        {32,
         {P, N, I(3), F(1), F(2), F(3)},
         RB(true),
         RB(false),
         [](CInstance& i) { ExpectCorner(i, 3, 1, 2, 3); }},
        {32, {P, N, I(4), F(7), F(7), F(7)}, RB(false), RB(false), cornersAfterSet},
        {32, {P, N, I(-1), F(7), F(7), F(7)}, RB(false), RB(false), cornersAfterSet},
        {33, {P, N, I(0), F(0.25f), F(0.75f)}, RB(true), RB(false), uvsAfterSet},
        {33, {P, N, I(4), F(7), F(7)}, RB(false), RB(false), uvsAfterSet},
        {33, {P, N, I(-1), F(7), F(7)}, RB(false), RB(false), uvsAfterSet},

        // Options: indexes 0 to 2; a refused index writes nothing.
        {56, {P, N, I(2), I(7)}, RB(true), RB(false), optionsAre({1, 1, 7})},
        {56, {P, N, I(0), I(0)}, RB(true), RB(false), optionsAre({0, 1, 7})},
        {56, {P, N, I(3), I(9)}, RB(false), RB(false), optionsAre({0, 1, 7})},
        {56, {P, N, I(-1), I(9)}, RB(false), RB(false), optionsAre({0, 1, 7})},
        {57, {P, N, I(2), OutI(7)}, RB(true), RB(false)},
        {57, {P, N, I(0), OutI(0)}, RB(true), RB(false)},
        {57, {P, N, I(3), OutI(kIntSentinel)}, RB(false), RB(false)},
        {57, {P, N, I(-1), OutI(kIntSentinel)}, RB(false), RB(false)},

        // Colours keep their fourth component whatever was set.
        {34,
         {P, N, F(0.5f), F(0.25f), F(2)},
         RB(true),
         RB(false),
         [](CInstance& i) { ExpectColour(i.m_mulColour, 0.5f, 0.25f, 2, 1); }},
        {35, {P, N, OutF(0.5f), OutF(0.25f), OutF(2)}, RB(true), RB(false)},
        {36,
         {P, N, F(0.1f), F(0.2f), F(0.3f)},
         RB(true),
         RB(false),
         [](CInstance& i) { ExpectColour(i.m_addColour, 0.1f, 0.2f, 0.3f, 0); }},
        {37, {P, N, OutF(0.1f), OutF(0.2f), OutF(0.3f)}, RB(true), RB(false)},
        {38,
         {P, N, F(0.4f), F(-0.5f), F(0.6f)},
         RB(true),
         RB(false),
         [](CInstance& i) { ExpectColour(i.m_secondColour, 0.4f, -0.5f, 0.6f, 1); }},

        // Values are stored as given, without a clamp.
        {39, {P, N, F(3.5f)}, RB(true), RB(false), [](CInstance& i) { EXPECT_EQ(i.m_floatValue, 3.5f); }},
        {40, {P, N, F(-0.5f)}, RB(true), RB(false)},
        {41, {P, N, OutF(-0.5f)}, RB(true), RB(false)},
        {42, {P, N, F(0.75f)}, RB(true), RB(false)},
        {43, {P, N, OutF(0.75f)}, RB(true), RB(false)},

        // Any non-zero bool stores true.
        {46, {P, N, I(0)}, RB(true), RB(false)},
        {51, {P, N}, RB(false), RB(false)},
        {46, {P, N, I(5)}, RB(true), RB(false), [](CInstance& i) { EXPECT_TRUE(i.m_shown); }},
        {51, {P, N}, RB(true), RB(false)},
        {47, {P, N, I(1)}, RB(true), RB(false)},
        {52, {P, N}, RB(true), RB(false)},
        {49, {P, N, I(-3)}, RB(true), RB(false)},
        {54, {P, N}, RB(true), RB(false)},
        {50, {P, N, I(0)}, RB(true), RB(false)},
        {55, {P, N}, RB(false), RB(false)},
    };
    // Each row names both a plug-in and an instance, so six failing calls, three bad numbers for
    // each, come before its one valid call.
    RunRows(rows);
}

TEST_F(DrawParameterFunctionsTest, ColourSettersForceTheFourthComponent) {
    const struct {
        int function;
        // A pointer to member lets one loop reach three different colour fields of the same
        // instance.
        math::Color CInstance::*colour;
        float fourth;
    } cases[] = {{34, &CInstance::m_mulColour, 1.0f},
                 {36, &CInstance::m_addColour, 0.0f},
                 {38, &CInstance::m_secondColour, 1.0f}};
    // 0.3 is neither of the forced values 1 and 0. In the table above a fresh colour might already
    // hold the right fourth component, so a setter that skipped it could pass there but not here.
    for (const auto& c : cases) {
        (Instance().*c.colour).a = 0.3f;
        // Call returns the raw result cell, which starts as kUntouched, so a 1 shows that the
        // function wrote its result.
        EXPECT_EQ(Call(c.function, {P, N, F(0.2f), F(0.4f), F(0.6f)}), 1u);
        ExpectColour(Instance().*c.colour, 0.2f, 0.4f, 0.6f, c.fourth);
    }
}

}  // namespace
}  // namespace librarytest
