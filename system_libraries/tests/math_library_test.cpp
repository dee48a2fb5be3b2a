/*
 * Tests the math library the way a script reaches it: a function number, an array of argument
 * cells and a result cell go through the dispatcher. Small helpers pack ints, floats and pointers
 * into cells and turn the low 32 bits of the result back into a number. The fixture creates the
 * global random generator before each test and destroys it afterwards. Random draws are checked
 * against a second generator with the same seed, and curve points against a calculation in double.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/maths/m_rand.h"
#include "system_libraries/math/math_library.h"
#include "testing/script_int_array.h"

namespace {

using kolm3vm::HLLCell;
using testsupport::CScriptIntArray;

// Going through the unsigned type stops sign extension in a wider cell: -5 becomes 0xFFFFFFFB with
// the upper bits zero.
HLLCell I(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
// Carries the float's bit pattern, not its value: 1.0f becomes 0x3F800000.
HLLCell F(float value) {
    return static_cast<HLLCell>(std::bit_cast<std::uint32_t>(value));
}
template <typename T>
HLLCell P(T* pointer) {
    // The cell holds a bare address, so the object must live until the call returns.
    return reinterpret_cast<HLLCell>(pointer);
}

std::uint32_t CallMath(int function, std::vector<HLLCell> arguments = {}) {
    // Pads with zero cells to six, the number function 24 takes, so the shorter calls can list
    // just their own arguments.
    arguments.resize(6);
    HLLCell result = 0xDEADu;
    EXPECT_TRUE(math::HLLDispatch(function, arguments.data(), &result)) << function;
    return static_cast<std::uint32_t>(result);
}
int CallInt(int function, std::vector<HLLCell> arguments = {}) {
    return static_cast<int>(CallMath(function, std::move(arguments)));
}
float CallFloat(int function, std::vector<HLLCell> arguments = {}) {
    return std::bit_cast<float>(CallMath(function, std::move(arguments)));
}

class MathLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(math::CreateGlobalRand()); }
    void TearDown() override { math::DestroyGlobalRand(); }
};

TEST_F(MathLibrary, ScriptVisibleResults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Degrees go through the single-precision pi: cos 90° is near 0, not 0.
    const float cos90 = CallFloat(0, {F(90.0f)});
    EXPECT_NE(cos90, 0.0f);
    EXPECT_NEAR(cos90, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(CallFloat(1, {F(30.0f)}), 0.5f);
    EXPECT_NEAR(CallFloat(2, {F(45.0f)}), 1.0f, 1e-6f);
    // Inverse functions answer in radians.
    EXPECT_EQ(CallFloat(4, {F(1.0f)}), 1.5707964f);
    EXPECT_EQ(CallFloat(5, {F(1.0f)}), 0.0f);
    EXPECT_EQ(CallFloat(6, {F(1.0f)}), 0.7853982f);
    // The y comes first: (1, -1) gives 3π/4, where the arc tangent of the quotient alone would
    // give -π/4.
    EXPECT_EQ(CallFloat(7, {F(1.0f), F(-1.0f)}), 2.3561945f);
    EXPECT_EQ(CallFloat(3, {F(2.25f)}), 1.5f);
    EXPECT_EQ(CallFloat(10, {F(2.0f), F(10.0f)}), 1024.0f);
    EXPECT_EQ(CallFloat(21, {F(1.0f)}), 0.0f);
    // Base ten, unlike what the call above could show, since the logarithm of 1 is 0 in any base.
    EXPECT_EQ(CallFloat(22, {F(1000.0f)}), 3.0f);

    EXPECT_EQ(CallInt(8, {I(-5)}), 5);
    EXPECT_EQ(CallInt(8, {I(INT_MIN)}), INT_MIN);  // has no positive counterpart
    EXPECT_EQ(CallFloat(9, {F(-2.5f)}), 2.5f);

    EXPECT_EQ(CallInt(15, {I(4), I(4)}), 4);
    EXPECT_EQ(CallInt(15, {I(-3), I(2)}), -3);
    EXPECT_EQ(CallInt(17, {I(-3), I(2)}), 2);
    EXPECT_EQ(CallFloat(16, {F(nan), F(2.0f)}), 2.0f);  // a NaN as a gives b
    EXPECT_EQ(CallFloat(16, {F(1.0f), F(2.0f)}), 1.0f);
    EXPECT_EQ(CallFloat(18, {F(1.0f), F(2.0f)}), 2.0f);

    // Function 23 rounds up, not to the nearest: 1.25 gives 2 and -1.75 gives -1.
    EXPECT_EQ(CallInt(23, {F(1.25f)}), 2);
    EXPECT_EQ(CallInt(23, {F(-1.75f)}), -1);
    // Undefined in C++, given as the processor's truncating conversion gives.
    EXPECT_EQ(CallInt(23, {F(nan)}), INT_MIN);
    // Above INT_MAX, yet the result is INT_MIN and not the nearest int.
    EXPECT_EQ(CallInt(23, {F(3e9f)}), INT_MIN);
    EXPECT_EQ(CallInt(23, {F(-3e9f)}), INT_MIN);

    std::int32_t a = 1, b = 2;
    CallMath(19, {P(&a), P(&b)});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    float fa = 1.5f, fb = -2.0f;
    CallMath(20, {P(&fa), P(&fb)});
    EXPECT_EQ(fa, -2.0f);
    EXPECT_EQ(fb, 1.5f);

    HLLCell result = 0;
    HLLCell arguments[6] = {};
    EXPECT_FALSE(math::HLLDispatch(25, arguments, &result));
}

TEST_F(MathLibrary, RandomNumbersFollowTheGlobalGeneratorSeededByTheScript) {
    CallMath(11, {I(12345)});
    // Functions 13 and 14 draw one word each from the same stream, so this generator must be
    // advanced once for each call, in the same order.
    math::CMRand same;
    same.SetSeed(12345);
    for (int i = 0; i < 1000; ++i) {
        const int value = CallInt(13);
        // Clearing the top bit keeps the value from being negative as an int.
        ASSERT_EQ(value, static_cast<int>(same.NextUInt() & 0x7FFFFFFFu)) << i;
        ASSERT_GE(value, 0);
        const float unit = CallFloat(14);
        ASSERT_EQ(unit, static_cast<float>(same.NextUInt() / 4294967296.0)) << i;
        ASSERT_LT(unit, 1.0f);
    }
    // Seed 3407 draws a top word (0xFFFFFF80 or more) as its 245th: in single
    // precision that would round to 1.
    CallMath(11, {I(3407)});
    same.SetSeed(3407);
    // Both generators skip 244 words, so the next draw of each is the 245th.
    for (int i = 0; i < 244; ++i) {
        CallMath(13);
        same.NextUInt();
    }
    // Advances only the local generator; the call after it draws the same word from the global
    // one.
    ASSERT_GE(same.NextUInt(), 0xFFFFFF80u);
    EXPECT_EQ(CallFloat(14), std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(math::WordToRandFloat(0xFFFFFFFFu), 0.99999994f);
    // Floats just below 2^32 lie 256 apart, so 0xFFFFFF80 is halfway to 2^32 and rounds up to 1.
    // This word is one less, the largest that still rounds down.
    EXPECT_EQ(math::WordToRandFloat(0xFFFFFF7Fu), static_cast<float>(0xFFFFFF7Fu / 4294967296.0));
    EXPECT_EQ(math::WordToRandFloat(0), 0.0f);
}

struct BezierCase {
    std::vector<int> xs;
    std::vector<int> ys;
    // Passed to the function separately from the arrays, so it can differ from their length, as in
    // the case with no points.
    int count;
    float t;
    int x;
    int y;
};

TEST_F(MathLibrary, BezierPoints) {
    const std::vector<BezierCase> cases = {
        {{0, 100}, {0, 50}, 2, 0.5f, 50, 25},
        {{0, 100}, {0, 50}, 2, 0.0f, 0, 0},
        {{0, 100}, {0, 50}, 2, 1.0f, 100, 50},
        {{10, 20, 30}, {7, 8, 9}, 3, 0.0f, 10, 7},
        {{10, 20, 30}, {7, 8, 9}, 3, 1.0f, 30, 9},
        {{0, 100, 0}, {0, 0, 100}, 3, 0.5f, 50, 25},
        {{5}, {6}, 0, 0.5f, 0, 0},  // no points
    };
    // In the three-point case with t 0.5 the weights are 0.25, 0.5 and 0.25, so x is 0.5 * 100 =
    // 50 and y is 0.25 * 100 = 25.
    for (const BezierCase& c : cases) {
        CScriptIntArray xs(c.xs), ys(c.ys);
        // Starting at -1 shows that the case with no points really writes 0.
        std::int32_t x = -1, y = -1;
        EXPECT_EQ(CallInt(24, {P(&xs), P(&ys), I(c.count), F(c.t), P(&x), P(&y)}), 1)
            << c.count << " " << c.t;
        EXPECT_EQ(x, c.x) << c.count << " " << c.t;
        EXPECT_EQ(y, c.y) << c.count << " " << c.t;
    }
    // Too few elements: false, outputs untouched.
    CScriptIntArray xs({1, 2}), ys({1});
    std::int32_t x = -1, y = -1;
    // ys holds one element for a count of two, which is enough to refuse the call although xs is
    // long enough.
    EXPECT_EQ(CallInt(24, {P(&xs), P(&ys), I(2), F(0.5f), P(&x), P(&y)}), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// The curve in double by de Casteljau's construction.
double Casteljau(std::vector<double> points, double t) {
    // Each pass blends neighbours and leaves one point fewer: {0, 100, 0} at 0.5 becomes {50, 50},
    // then 50. Working in place is correct because points[i + 1] still holds the previous level
    // when points[i] is written. Needs at least one point.
    for (std::size_t level = points.size(); level > 1; --level) {
        for (std::size_t i = 0; i + 1 < level; ++i)
            points[i] = points[i] * (1 - t) + points[i + 1] * t;
    }
    return points[0];
}

TEST_F(MathLibrary, BezierOfManyPointsFollowsTheTrueCurve) {
    for (int count : {13, 14, 20, 40}) {
        std::vector<int> xs, ys;
        for (int i = 0; i < count; ++i) {
            xs.push_back((i * 7919) % 1000);
            // Runs from 500 down to at least -499, so the curve can go negative, where truncation
            // toward zero differs from rounding down.
            ys.push_back(500 - (i * 104729) % 1000);
        }
        for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f}) {
            CScriptIntArray xa(xs), ya(ys);
            std::int32_t x = 0, y = 0;
            ASSERT_EQ(CallInt(24, {P(&xa), P(&ya), I(count), F(t), P(&x), P(&y)}), 1);
            const double wantX = Casteljau(std::vector<double>(xs.begin(), xs.end()), t);
            const double wantY = Casteljau(std::vector<double>(ys.begin(), ys.end()), t);
            // Truncation toward zero of a value within rounding of the curve.
            EXPECT_NEAR(x, std::trunc(wantX), 1.0) << count << " " << t;
            EXPECT_NEAR(y, std::trunc(wantY), 1.0) << count << " " << t;
        }
    }
}

}  // namespace
