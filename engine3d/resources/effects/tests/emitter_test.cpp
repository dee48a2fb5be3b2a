/*
 * Checks an emitter's defaults, random draws, tracks, frame range and texture search against
 * values worked out by hand or by a reference curve. Each test builds its own emitters and sets
 * their public members directly, then asks for the derived value. Position keys come from KeyAtX,
 * which ties the other components to x, so one expected number can check several of them. BezierX
 * evaluates the curve on its own, apart from the emitter's code. The texture test works on real
 * files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine3d/resources/effects/emitter.h"
#include "foundation/maths/m_rand.h"
#include "testing/image_writers.h"
#include "testing/temp_folder.h"

namespace {

using sealengine::CEmitter;
using sealengine::CEmitterPos;
using sealengine::EmitterPosKey;
using sealengine::InterpolationType;

TEST(EmitterTest, FreshEmitterHasTheDefaults) {
    const CEmitter e;
    EXPECT_EQ(e.m_count, 1);
    EXPECT_EQ(e.m_startSize.value, 1.0f);
    EXPECT_EQ(e.m_startSize.range, 0.0f);
    EXPECT_EQ(e.m_endSizeY.value, 1.0f);
    EXPECT_EQ(e.m_moveCurve.value, 1.0f);
    EXPECT_EQ(e.m_blendType, 1);
    EXPECT_EQ(e.m_postureType, 1);
    EXPECT_TRUE(e.m_softFogEdge);
    EXPECT_TRUE(e.m_updateFlag);
    EXPECT_FALSE(e.m_showEmitterMarks);
    EXPECT_EQ(e.m_textureAnimeFrames, 1.0f);
    EXPECT_EQ(e.m_textureNames, std::vector<std::string>(32));
    EXPECT_EQ(e.m_damage, std::vector<int>(2, 0));
    EXPECT_EQ(e.m_frameReferenceTarget, std::vector<int>(1, 0));
    EXPECT_EQ(e.m_revolutionDistanceZ, std::vector<float>(2, 0.0f));
    // Indexes on either side of the 32 slots give an empty name instead of reading outside the
    // vector.
    EXPECT_EQ(e.GetTextureName(-1), "");
    EXPECT_EQ(e.GetTextureName(32), "");
    // The accessors cover the 21 value-and-range members in order.
    EXPECT_EQ(CEmitter::GetParam(0), &CEmitter::m_startSize);
    EXPECT_EQ(CEmitter::GetParam(20), &CEmitter::m_alphaFadeOutFrames);
    EXPECT_EQ(CEmitter::GetParam(21), nullptr);
}

TEST(EmitterTest, ValueAndRangeDraws) {
    math::CMRand rand;
    const sealengine::CParamWithRandRange fixed(2.0f, 0.0f);
    const sealengine::CParamWithRandRange wide(2.0f, 1.0f);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(fixed.Draw(rand), 2.0f);
        const float v = wide.Draw(rand);
        // The range is the full width around the value: 2 with range 1 draws from 1.5 to 2.5.
        EXPECT_GE(v, 1.5f);
        EXPECT_LE(v, 2.5f);
    }
    // Range 0 takes no draw: a generator used only by it stays in step.
    math::CMRand a;
    math::CMRand b;
    fixed.Draw(a);
    // Both generators start in the same state, so equal next numbers show that the draw left the
    // first one untouched.
    EXPECT_EQ(a.NextUInt(), b.NextUInt());
}

// Derives the components from x with different factors: x = 10 gives y 20, z -10, radius 5 and
// angle 11. A component that was swapped or not interpolated would then stand out.
EmitterPosKey KeyAtX(int frame, float x, InterpolationType type = InterpolationType::Linear) {
    EmitterPosKey k;
    k.frame = frame;
    k.interpolation = type;
    k.value = CEmitterPos(x, 2.0f * x, -x, x * 0.5f, x + 1.0f);
    return k;
}

// Reference Bézier point of keys [first, first + count) at frame x, from the
// Bernstein weights and eight bisection steps.
float BezierX(const std::vector<EmitterPosKey>& k, int first, int count, float x) {
    const auto eval = [&](double t, double& px, double& f) {
        const int n = count - 1;
        px = 0;
        f = 0;
        for (int j = 0; j <= n; ++j) {
            // Gives the weights 1, 3, 3, 1 for four keys and 1, 2, 1 for three.
            const double binom = n == 3 ? (j == 0 || j == 3 ? 1 : 3) : (j == 1 ? 2 : 1);
            const double w = binom * std::pow(t, j) * std::pow(1 - t, n - j);
            px += w * k[first + j].value.x;
            f += w * k[first + j].frame;
        }
    };
    double lo = 0, hi = 1, plo, flo, phi, fhi;
    eval(lo, plo, flo);
    eval(hi, phi, fhi);
    // Eight halvings leave an interval of 1/256 in t. Frames rise with t, so a midpoint beyond x
    // becomes the upper end.
    for (int s = 0; s < 8; ++s) {
        const double mid = (lo + hi) / 2;
        double pm, fm;
        eval(mid, pm, fm);
        if (fm > x) {
            hi = mid, phi = pm, fhi = fm;
        } else {
            lo = mid, plo = pm, flo = fm;
        }
    }
    // The rest is a straight line between the two ends. Equal frames at both ends would divide by
    // zero, so the lower point is taken then.
    return static_cast<float>(fhi != flo ? plo + (phi - plo) * (x - flo) / (fhi - flo) : plo);
}

TEST(EmitterTest, PositionTrackStraightAndBezier) {
    const std::vector<EmitterPosKey> five = {KeyAtX(0, 0), KeyAtX(10, 5), KeyAtX(20, 30), KeyAtX(30, 10),
                                             KeyAtX(40, 100)};
    const std::vector<EmitterPosKey> holding = {KeyAtX(0, 4, InterpolationType::None), KeyAtX(10, 8),
                                                KeyAtX(20, 40), KeyAtX(30, 0)};
    const std::vector<EmitterPosKey> three = {KeyAtX(5, 0), KeyAtX(15, 60), KeyAtX(25, 20)};
    struct Case {
        const char* what;
        int moveType;
        std::vector<EmitterPosKey> keys;
        float frame;
        float expected;
    };
    // Frame 15 on the straight track lies halfway between x 5 and 30, which gives 17.5; frame 35
    // lies halfway between 10 and 100, which gives 55. With five keys the first four form a cubic
    // and the last two a straight pair. In the holding track key 0 keeps x at 4 until frame 10,
    // and the three keys from there form a quadratic.
    const Case cases[] = {
        {"straight walk", 0, five, 15.0f, 17.5f},
        {"straight before the first key", 0, three, 0.0f, 0.0f},
        {"straight empty", 0, {}, 3.0f, 0.0f},
        {"cubic group of keys 0..3", 1, five, 12.0f, BezierX(five, 0, 4, 12.0f)},
        {"cubic at 29", 1, five, 29.0f, BezierX(five, 0, 4, 29.0f)},
        {"linear pair 3-4 from 30", 1, five, 35.0f, 55.0f},
        {"last key from 40", 1, five, 45.0f, 100.0f},
        {"kind 0 holds", 1, holding, 7.0f, 4.0f},
        {"grouping restarts after kind 0", 1, holding, 16.0f, BezierX(holding, 1, 3, 16.0f)},
        {"three keys: quadratic", 1, three, 11.0f, BezierX(three, 0, 3, 11.0f)},
        {"three keys: third from its frame", 1, three, 25.0f, 20.0f},
        {"first key's frame is the first key", 1, three, 5.0f, 0.0f},
        {"before the first key", 1, three, 1.0f, 0.0f},
        {"other move type", 2, five, 15.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CEmitter e;
        e.m_moveType = c.moveType;
        e.m_positionKeys = c.keys;
        const CEmitterPos p = e.GetPosition(c.frame);
        EXPECT_NEAR(p.x, c.expected, 1e-3f) << c.what;
        // All five components move together.
        if (c.moveType != 2 && !c.keys.empty()) {
            // Cases without a position taken from keys are left out, because the formulas of
            // KeyAtX hold only for key values: x = 0 there means angle 1.
            EXPECT_NEAR(p.y, 2.0f * c.expected, 2e-3f) << c.what;
            EXPECT_NEAR(p.angle, c.expected + 1.0f, 1e-3f) << c.what;
        }
    }
    // The curve does not pass through the inner keys.
    CEmitter e;
    e.m_moveType = 1;
    e.m_positionKeys = five;
    // At frame 20 the cubic has t = 2/3 and x = 470/27, about 17.4, while a straight track would
    // give the key's own 30.
    EXPECT_GT(std::fabs(e.GetPosition(20.0f).x - 30.0f), 1.0f);
}

TEST(EmitterTest, MoveDirection) {
    CEmitter e;
    e.m_positionKeys = {KeyAtX(0, 3), KeyAtX(10, 3)};
    // Two equal positions give no direction; the result must be a zero vector, not the outcome of
    // dividing by a zero length.
    const math::Vector3 still = e.GetMoveDirection(5.0f);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);
    e.m_positionKeys = {KeyAtX(0, 0), KeyAtX(10, 10)};
    const math::Vector3 d = e.GetMoveDirection(5.0f);
    // The keys differ by (10, 20, -10), which normalises to (1, 2, -1) / sqrt(6).
    EXPECT_NEAR(d.x, 1.0f / std::sqrt(6.0f), 1e-4f);
    EXPECT_NEAR(d.y, 2.0f / std::sqrt(6.0f), 1e-4f);
    EXPECT_NEAR(d.z, -1.0f / std::sqrt(6.0f), 1e-4f);
}

TEST(EmitterTest, RotationKindsTurnShortAndLongWay) {
    const sealengine::CEmitterRotate start(0.0f, 0.0f, 0.0f);
    const sealengine::CEmitterRotate end(0.0f, 350.0f, 0.0f);
    // Halfway: the short way is -5 degrees about Y, the long way 175.
    const auto angleY = [](const math::Quaternion& q) {
        return 2.0f * std::atan2(q.y, q.w) * 180.0f / 3.1415927f;
    };
    // Interpolate is called on the end rotation and given the start. Kind 2 takes the short way,
    // kind 1 the long way.
    const math::Quaternion shortWay = end.Interpolate(start, 0.5f, 2);
    const math::Quaternion longWay = end.Interpolate(start, 0.5f, 1);
    float s = angleY(shortWay);
    float l = std::fabs(angleY(longWay));
    // A quaternion and its negative are the same turn, so the angle may come out 360 degrees off
    // and is folded back before the comparison.
    if (s > 180.0f)
        s -= 360.0f;
    EXPECT_NEAR(std::fabs(s), 5.0f, 0.1f);
    EXPECT_NEAR(l > 180.0f ? 360.0f - l : l, 175.0f, 0.1f);
    // Other kinds give the start.
    const math::Quaternion none = end.Interpolate(start, 0.5f, 0);
    // The start is no rotation at all, so w is 1 or -1.
    EXPECT_NEAR(std::fabs(none.w), 1.0f, 1e-5f);
    // Ry first, then Rx, then Rz: (1, 0, 0) turned 90 degrees about Y points to -Z... in Direct3D rows.
    const math::Matrix m = sealengine::CEmitterRotate(0.0f, 90.0f, 0.0f).ToMatrix();
    EXPECT_NEAR(m.m[0][2], -1.0f, 1e-6f);
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-6f);
}

TEST(EmitterTest, FrameRange) {
    struct Case {
        std::vector<int> frames;
        int count;
        int childFrames;
        int start;
        int end;
    };
    // With keys at 10 and 40 and 50 child frames, count 1 ends at 10 + 50 = 60 and count 3 at 40 +
    // 50 = 90. Count 0 adds nothing, and 10 + 5 = 15 does not pull the end below the last key's
    // 40. Without keys the range starts at 0, and a negative child length does not make it end
    // earlier.
    const Case cases[] = {
        {{}, 0, 50, 0, 0},         {{}, 1, 50, 0, 50},        {{}, 1, -5, 0, 0},
        {{}, 3, 50, 0, 50},        {{10, 40}, 1, 50, 10, 60}, {{10, 40}, 3, 50, 10, 90},
        {{10, 40}, 0, 50, 10, 40}, {{10, 40}, 1, 5, 10, 40},
    };
    for (const Case& c : cases) {
        CEmitter e;
        for (int f : c.frames)
            e.m_positionKeys.push_back(KeyAtX(f, 0));
        e.m_count = c.count;
        e.m_childFrames = c.childFrames;
        // Starting from -1 shows that both outputs are set, even when the range is empty.
        int start = -1;
        int end = -1;
        e.GetFrameRange(start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end) << c.count << " " << c.childFrames;
    }
}

TEST(EmitterTest, TextureSequenceOnDisk) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const auto png = testsupport::WritePNG(1, 1, 2, 8, {1, 2, 3});
    const auto bmp = testsupport::WriteBMP(24, 1, 1, {1, 2, 3});
    ASSERT_TRUE(folder.Write("Effect/Spark/spark_01.png", std::string(png.begin(), png.end())));
    // The content is not an image, yet the name is expected in the sequence: being a file with a
    // known ending is enough.
    ASSERT_TRUE(folder.Write("Effect/Spark/spark_02.tga", "x"));
    std::filesystem::create_directories(folder.Host("Effect/Spark/spark_03.png"));
    ASSERT_TRUE(folder.Write("Effect/Spark/other_01.bmp", std::string(bmp.begin(), bmp.end())));
    ASSERT_TRUE(folder.Write("Effect/Spark/other_01.png", "x"));
    ASSERT_TRUE(folder.Write("Effect/Spark/gap_01.png", "x"));
    ASSERT_TRUE(folder.Write("Effect/Spark/gap_03.png", "x"));
    ASSERT_TRUE(folder.Write("outside_01.png", "x"));

    CEmitter e;
    // A search must clear names left over from before; slot 5 is expected to be empty afterwards.
    e.m_textureNames[5] = "stale";
    e.FindTextureSequence("spark", "Effect\\Spark", folder.SystemFolder());
    std::vector<std::string> expected(32);
    expected[0] = "spark";
    expected[1] = "spark_01";
    expected[2] = "spark_02";  // the folder spark_03.png does not count
    EXPECT_EQ(e.m_textureNames, expected);

    // The folder may end with a backslash. The sequence stops at the first gap, so gap_03 is not
    // picked up although it exists.
    e.FindTextureSequence("gap", "Effect\\Spark\\", folder.SystemFolder());
    EXPECT_EQ(e.GetTextureName(1), "gap_01");
    EXPECT_EQ(e.GetTextureName(2), "");
    EXPECT_EQ(e.GetTextureName(3), "");

    // other_01 exists as both .bmp and .png, and the slot holds the name without its ending.
    e.FindTextureSequence("other", "Effect\\Spark", folder.SystemFolder());
    EXPECT_EQ(e.GetTextureName(1), "other_01");

    // A name that would leave the game folder keeps slot 0 and finds nothing.
    e.FindTextureSequence("..\\..\\outside", "Effect\\Spark", folder.SystemFolder());
    EXPECT_EQ(e.GetTextureName(0), "..\\..\\outside");
    EXPECT_EQ(e.GetTextureName(1), "");
    // A folder that starts with a backslash finds nothing, although the same folder without it
    // does.
    e.FindTextureSequence("spark", "\\Effect\\Spark", folder.SystemFolder());
    EXPECT_EQ(e.GetTextureName(1), "");
}

}  // namespace
