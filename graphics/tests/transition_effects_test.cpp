// The transition object's life on the recording device and each effect's
// vertices for progress 0, 0.5 and 1, computed on the CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "graphics/tests/engine_test_support.h"
#include "graphics/viewtrans/dx_transition.h"
#include "graphics/viewtrans/dx_transition_effects.h"

namespace {

using namespace viewtrans;

constexpr int kScreenW = 640, kScreenH = 480;

// ---- the transition object -----------------------------------------------------

class TransitionObjectTest : public ::testing::Test {
protected:
    // The device must exist before Prepare, which is given the engine. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option, kScreenW, kScreenH);
        ASSERT_TRUE(m_engine->CreateDevice());
        ASSERT_TRUE(m_transition->Prepare(m_engine.get(), kScreenW, kScreenH, 0));
    }
    // The transition is held by a plain pointer and ends through Release. This runs before the
    // fixture's members are destroyed, so the engine is still there.
    void TearDown() override { m_transition->Release(); }

    // Members are destroyed in reverse order, so the state and the option object, whose address
    // the engine is given, outlive the engine.
    std::shared_ptr<platform::gpu::CRecordingState> m_state =
        std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    CDXTransition* m_transition = new CDXTransition;
};

TEST_F(TransitionObjectTest, StartsOnlyTheNumbersOfTheTableAndOneEffectAtATime) {
    // 53 is the one gap inside the table and 61 the first number past its end. A refused number
    // leaves the prepared state as it was.
    for (unsigned number : {0u, 53u, 61u, 1000u}) {
        EXPECT_FALSE(m_transition->Start(number)) << number;
        EXPECT_FALSE(m_transition->IsRunning());
        EXPECT_TRUE(m_transition->IsPrepared());
    }
    ASSERT_TRUE(m_transition->Start(1));
    EXPECT_NE(dynamic_cast<CDXTransitionCrossFade*>(m_transition->GetEffect()), nullptr);
    // A running effect blocks the next Start until End is called, and an End with nothing running
    // reports false.
    EXPECT_FALSE(m_transition->Start(8));
    EXPECT_TRUE(m_transition->End());
    EXPECT_FALSE(m_transition->End());
    EXPECT_TRUE(m_transition->Start(8));
    EXPECT_NE(dynamic_cast<CDXTransitionBlindLR*>(m_transition->GetEffect()), nullptr);
}

TEST_F(TransitionObjectTest, EveryNumberFromOneToSixtyButFiftyThreeMakesAnEffect) {
    for (unsigned number = 1; number <= 60; ++number) {
        EXPECT_EQ(CDXTransition::MakeEffect(number) != nullptr, number != 53) << number;
    }
    EXPECT_NE(dynamic_cast<CDXTransitionCrossFadeUneuneY*>(CDXTransition::MakeEffect(39).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDXTransitionZoomStar*>(CDXTransition::MakeEffect(17).get()), nullptr);
    EXPECT_NE(dynamic_cast<CDXTransitionCrossFade*>(CDXTransition::MakeEffect(52).get()), nullptr);
}

TEST_F(TransitionObjectTest, PrepareKeepsTexturesForTheSameSizeAndRebuildsForAnother) {
    // The pointer shows that the texture is kept for an equal size. After the change of size the
    // height is compared instead, as a new texture could be given the old address.
    IRenderTexture* a = m_transition->GetNewScreen();
    ASSERT_TRUE(m_transition->Start(12));
    ASSERT_TRUE(m_transition->Prepare(m_engine.get(), kScreenW, kScreenH, 0));
    EXPECT_EQ(m_transition->GetNewScreen(), a);
    EXPECT_TRUE(m_transition->IsRunning());

    ASSERT_TRUE(m_transition->Prepare(m_engine.get(), kScreenW, 240, 0));
    EXPECT_FALSE(m_transition->IsRunning());
    EXPECT_EQ(m_transition->GetNewScreen()->GetHeight(), 240);
}

TEST_F(TransitionObjectTest, PrepareRefusesAnEmptyScreen) {
    // SetUp has already prepared the object, so these refusals also show that a failed Prepare
    // discards the earlier state. The 1x1 call afterwards shows that the object can be prepared
    // again.
    for (auto [w, h] : {std::pair{0, 480}, {640, 0}, {-5, 10}}) {
        EXPECT_FALSE(m_transition->Prepare(m_engine.get(), w, h, 0));
        EXPECT_FALSE(m_transition->IsPrepared());
        EXPECT_FALSE(m_transition->Start(1));
    }
    EXPECT_TRUE(m_transition->Prepare(m_engine.get(), 1, 1, 0));
    EXPECT_TRUE(m_transition->Start(9));
}

TEST_F(TransitionObjectTest, CaptureAndDrawFailWithoutAnEffect) {
    // SetUp has prepared the screens but no effect was started, and that alone makes capture and
    // drawing fail.
    EXPECT_FALSE(m_transition->BeginNewScreen(m_engine.get()));
    EXPECT_FALSE(m_transition->EndOldScreen());
    EXPECT_FALSE(m_transition->Draw(m_engine.get()));
}

// ---- blinds --------------------------------------------------------------------

// The x ranges of A's rectangles in the stripe list (parked vertices left out).
std::vector<std::pair<float, float>> VertexColumns(const std::vector<PlainVertex>& v) {
    std::vector<std::pair<float, float>> out;
    // Six vertices make a rectangle: i is its top left, i + 1 its top right and i + 4 a bottom
    // corner. Writing the bound as i + 5 < size avoids unsigned underflow on an empty list.
    for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
        if (v[i].x == -1024.0f)
            continue;
        EXPECT_EQ(v[i].y, 0.0f);
        EXPECT_EQ(v[i + 4].y, static_cast<float>(kScreenH));
        // The texture coordinate follows the screen position, so a stripe uncovers its part of a
        // still picture instead of moving the picture along. The helper works only for shapes
        // built at kScreenW by kScreenH.
        EXPECT_FLOAT_EQ(v[i].u, v[i].x / kScreenW);
        out.emplace_back(v[i].x, v[i + 1].x);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(TransitionBlindTest, LeftToRightHeadStripesAndSolidBlock) {
    EXPECT_EQ(CDXTransitionBlind::Head(kScreenW, 0.0f), -224);
    EXPECT_EQ(CDXTransitionBlind::Head(kScreenW, 0.5f), (432 + 15) / 16 * 16 - 224);  // 208
    EXPECT_EQ(CDXTransitionBlind::Head(kScreenW, 1.0f), (864 + 15) / 16 * 16 - 224);  // 640

    CDXTransitionBlindLR blind;
    blind.SetSize(kScreenW, kScreenH);
    blind.Build(0.0f);
    // 16 rectangles of 6 vertices: the 15 stripes and the solid block, with those that are not
    // visible parked.
    ASSERT_EQ(blind.m_stripes.size(), 96u);
    // With the head at -224, stripe 14 starts at -224 + 224 = 0 and is one pixel wide. The stripes
    // before it end left of the screen, so a single column shows at progress 0.
    EXPECT_EQ(VertexColumns(blind.m_stripes), (std::vector<std::pair<float, float>>{{0, 1}}));

    blind.Build(0.5f);  // head 208: stripes at 208 + 16k, 15 - k wide, and the block 0..208
    std::vector<std::pair<float, float>> want = {{0, 208}};
    for (int k = 0; k < 15; ++k)
        want.emplace_back(208 + 16 * k, 208 + 16 * k + 15 - k);
    EXPECT_EQ(VertexColumns(blind.m_stripes), want);

    blind.Build(1.0f);
    // The head is at 640, so the stripes lie past the right edge and the solid block covers the
    // full width.
    EXPECT_EQ(VertexColumns(blind.m_stripes), (std::vector<std::pair<float, float>>{{0, kScreenW}}));
}

TEST(TransitionBlindTest, StripesAreCutAtTheFarEdgeAndBandsFollowTheHeight) {
    CDXTransitionBlindTBLR blind;
    blind.SetSize(100, 50);
    blind.Build(0.5f);  // columns: head 48 - 224 + ... = (162+15)/16*16-224 = -48
    // Twice the 96 vertices of a single direction, for the columns and the rows together.
    ASSERT_EQ(blind.m_stripes.size(), 192u);
    float right = 0, bottom = 0;
    int columns = 0, rows = 0;
    for (std::size_t i = 0; i + 5 < blind.m_stripes.size(); i += 6) {
        const PlainVertex& tl = blind.m_stripes[i];
        const PlainVertex& br = blind.m_stripes[i + 4];
        if (tl.x == -1024.0f)
            continue;
        // A rectangle that spans the full height is taken as a column, anything else as a row.
        // This works at this progress because the rows are still narrow.
        if (tl.y == 0 && br.y == 50) {
            ++columns;
            right = std::max(right, br.x);
        } else {
            EXPECT_EQ(tl.x, 0);
            EXPECT_EQ(br.x, 100);
            EXPECT_FLOAT_EQ(tl.v, tl.y / 50);
            ++rows;
            bottom = std::max(bottom, br.y);
        }
    }
    EXPECT_GT(columns, 0);
    EXPECT_GT(rows, 0);
    // Stripe 9 starts at -48 + 144 = 96 and is 6 wide, so without the cut it would reach 102.
    EXPECT_LE(right, 100);
    EXPECT_LE(bottom, 50);
}

// ---- soft wipe -----------------------------------------------------------------

TEST(TransitionSoftWipeTest, BandEntersWithItsAlphaAndFallsOneLevelAPixel) {
    CDXTransitionCrossFadeTB top;
    top.SetSize(kScreenW, kScreenH);
    struct Case {
        float p;
        // far is the leading edge b and start the line c where the alpha begins to fall, both
        // clamped to the screen. At 0.9, b = 660 is cut to 480 and c = 406, so the alpha at the
        // edge has fallen by 480 - 406 = 74. At 0.1, c is negative, so the band starts at 0 with
        // the alpha it has there, 73.
        float far, start;
        int farAlpha, startAlpha;
    };
    // L = 480: b = trunc(734p), c = b - 254.
    const Case cases[] = {{0.0f, 0, 0, 0, 0},
                          {0.1f, 73, 0, 0, 73},
                          {0.5f, 367, 113, 0, 255},
                          {0.9f, 480, 406, 255 - 74, 255},
                          {1.0f, 480, 480, 255, 255}};
    for (const Case& c : cases) {
        top.Build(c.p);
        const auto& v = top.m_wipe;
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[0].y, c.far) << c.p;
        EXPECT_EQ(v[2].y, c.start) << c.p;
        EXPECT_EQ(v[4].y, 0.0f);
        EXPECT_EQ(static_cast<int>(v[0].colour >> 24), c.farAlpha) << c.p;
        EXPECT_EQ(static_cast<int>(v[2].colour >> 24), c.startAlpha) << c.p;
        // The edge the wipe comes from is opaque even at progress 0, where the three lines
        // coincide at 0 and the shape has no area.
        EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v[2].v, c.start / kScreenH);
        // Holds for the 0.5 case, where the band lies wholly on the screen: 367 - 113 = 254 rows,
        // one alpha level to a row.
        if (c.startAlpha == 255 && c.far - c.start > 0 && c.farAlpha == 0) {
            EXPECT_EQ(c.far - c.start, 254.0f);
        }
    }
    // From the right: distances measured from x = width.
    CDXTransitionCrossFadeRL right;
    right.SetSize(kScreenW, kScreenH);
    // 894 is the width 640 plus the 254 of the band. The fading part reaches back past the right
    // edge, so the alpha there is only 89.
    right.Build(0.1f);  // b = trunc(894 × 0.1) = 89
    EXPECT_EQ(right.m_wipe[0].x, kScreenW - 89.0f);
    EXPECT_EQ(right.m_wipe[4].x, static_cast<float>(kScreenW));
    EXPECT_EQ(right.m_wipe[2].colour >> 24, 89u);
    EXPECT_FLOAT_EQ(right.m_wipe[0].u, (kScreenW - 89.0f) / kScreenW);
}

// ---- fades and shapes ----------------------------------------------------------

TEST(TransitionShapesTest, CrossFadeAlphaAndZoomWidening) {
    CDXTransitionCrossFade fade;
    fade.SetSize(kScreenW, kScreenH);
    // The level is truncated, not rounded: 0.5 × 255 = 127.5 gives 127.
    for (auto [p, alpha] : {std::pair{0.0f, 0u}, {0.5f, 127u}, {1.0f, 255u}}) {
        fade.Build(p);
        EXPECT_EQ(fade.m_fade[3].colour, alpha << 24 | 0xFFFFFFu);
    }
    CDXTransitionZoomInCrossFade zoom;
    zoom.SetSize(kScreenW, kScreenH);
    zoom.Build(0.5f);  // mx = (640 - 480) / 2, my = (480 - 360) / 2
    EXPECT_FLOAT_EQ(zoom.m_zoom[0].x, -80.0f);
    EXPECT_FLOAT_EQ(zoom.m_zoom[0].y, -60.0f);
    EXPECT_FLOAT_EQ(zoom.m_zoom[3].x, 720.0f);
    // The enlarged picture fades out as it grows; 128 is what 127 leaves of 255.
    EXPECT_EQ(zoom.m_zoom[0].colour >> 24, 128u);
    zoom.Build(1.0f);  // max(0, 1) keeps one pixel: mx = 319.5
    EXPECT_FLOAT_EQ(zoom.m_zoom[0].x, -319.5f);
    EXPECT_EQ(zoom.m_zoom[0].colour >> 24, 0u);
}

TEST(TransitionShapesTest, StretchSplitAndRotateZCorners) {
    CDXTransitionStretchLR stretch(false), reversed(true);
    stretch.SetSize(kScreenW, kScreenH);
    reversed.SetSize(kScreenW, kScreenH);
    stretch.Build(0.3f);
    reversed.Build(0.3f);
    // The border between the pictures is at 0.3 × 640 = 192, and at 640 - 192 = 448 when reversed.
    EXPECT_EQ(stretch.m_left[1].x, 192.0f);
    EXPECT_EQ(stretch.m_right[0].x, 192.0f);
    // The right picture starts at its own left edge wherever the border is, so it is squeezed
    // rather than uncovered.
    EXPECT_EQ(stretch.m_right[0].u, 0.0f);
    EXPECT_EQ(reversed.m_left[1].x, 448.0f);

    CDXTransitionRotateZ grow(false, false);
    grow.SetSize(kScreenW, kScreenH);
    grow.Build(0.0f);
    // At progress 0 the size is zero, so the corners meet in the centre of the screen.
    for (const PlainVertex& v : grow.m_turned) {
        EXPECT_FLOAT_EQ(v.x, 320.0f);
        EXPECT_FLOAT_EQ(v.y, 240.0f);
    }
    grow.Build(0.25f);  // a quarter turn at a quarter size: left-top (-320, -240) → (60, -80)
    // A quarter of (-320, -240) is (-80, -60), and a quarter turn takes (x, y) to (-y, x), which
    // gives (60, -80) from the centre.
    EXPECT_NEAR(grow.m_turned[0].x, 320.0f + 60.0f, 1e-3);
    EXPECT_NEAR(grow.m_turned[0].y, 240.0f - 80.0f, 1e-3);
    CDXTransitionRotateZ shrinkNegative(true, true);
    shrinkNegative.SetSize(kScreenW, kScreenH);
    shrinkNegative.Build(0.25f);  // three quarters size, turned the other way
    // Three quarters of the corner is (-240, -180); the opposite turn takes (x, y) to (y, -x),
    // which gives (-180, 240).
    EXPECT_NEAR(shrinkNegative.m_turned[0].x, 320.0f - 180.0f, 1e-3);
    EXPECT_NEAR(shrinkNegative.m_turned[0].y, 240.0f + 240.0f, 1e-3);
}

TEST(TransitionShapesTest, WavyRowsFollowTheirAnglesAndFadeLevels) {
    CDXTransitionCrossFadeUneuneY wavy(true, 0.25f);
    wavy.SetSize(kScreenW, kScreenH);
    for (float p : {0.0f, 1.0f}) {
        wavy.Build(p);
        for (int i : {0, 100, 479}) {
            // The offsets vanish at both ends, so the rows stand straight where one picture has to
            // be seen alone.
            EXPECT_EQ(wavy.RowOffset(true, i, p), 0);
            EXPECT_EQ(wavy.RowOffset(false, i, p), 0);
        }
    }
    const float p = 0.5f;  // envelope 1, amplitude 160
    wavy.Build(p);
    // 18 vertices a row: three quads of six, side by side.
    ASSERT_EQ(wavy.m_rowsA.size(), static_cast<std::size_t>(kScreenH) * 18);
    for (int i : {0, 1, 100, 333, 479}) {
        // The bracketed part is integer division, so the angle moves in whole degrees: row 333
        // adds 499, not 499.5. The offset is cut towards zero: 720 + 499 degrees gives sin × 160 =
        // 104.97, hence 104. A floating-point division here would disagree with the effect on some
        // rows.
        const double angleB = 1440.0 * p + (720 * i / kScreenH);
        const double angleA = 1440.0 * p + 90 + (360 * i / kScreenH);
        const int mB = static_cast<int>(std::sin(angleB * std::numbers::pi / 180) * 160.0);
        const int mA = static_cast<int>(std::sin(angleA * std::numbers::pi / 180) * 160.0);
        EXPECT_EQ(wavy.RowOffset(false, i, p), mB) << i;
        EXPECT_EQ(wavy.RowOffset(true, i, p), mA) << i;
        // The middle quad of row i of B: x from m to m + width; scrolled texture row.
        const ColourVertex& b = wavy.m_rowsB[static_cast<std::size_t>(i) * 18 + 6];
        EXPECT_EQ(b.x, static_cast<float>(mB));
        EXPECT_EQ(b.y, static_cast<float>(i));
        // Half way, the picture has scrolled by half its height and wraps round: row 333 shows
        // texture row 573 - 480 = 93.
        EXPECT_FLOAT_EQ(b.v, static_cast<float>((i + 240) % kScreenH) / kScreenH);
        EXPECT_EQ(b.colour >> 24, 128u);
        // The first quad begins one screen width left of the middle one, which fills the gap that
        // a shift to the right would open.
        EXPECT_EQ(wavy.m_rowsA[static_cast<std::size_t>(i) * 18].x, static_cast<float>(mA - kScreenW));
        EXPECT_EQ(wavy.m_rowsA[static_cast<std::size_t>(i) * 18].colour >> 24, 127u);
    }
}

TEST(TransitionShapesTest, StarRadiusAndPoints) {
    CDXTransitionZoomStar six(true, true), five(true, false), closing(false, true);
    for (auto* star : {&six, &five, &closing})
        star->SetSize(kScreenW, kScreenH);
    // The larger of two lengths is the full radius. For six points these are about 554.3 and 480,
    // for five about 984.9 and 776.7, so the tangent term decides at this screen size.
    const double r6 =
        std::max(std::tan(60 * std::numbers::pi / 180) * 320, 240 / std::cos(60 * std::numbers::pi / 180));
    const double r5 =
        std::max(std::tan(72 * std::numbers::pi / 180) * 320, 240 / std::cos(72 * std::numbers::pi / 180));
    EXPECT_NEAR(six.Radius(1.0f), r6, 1e-2);
    // Half the progress gives a quarter of the radius, since the radius grows with the square of
    // the progress.
    EXPECT_NEAR(six.Radius(0.5f), r6 / 4, 1e-2);
    EXPECT_NEAR(five.Radius(0.5f), r5 / 4, 1e-2);
    EXPECT_NEAR(closing.Radius(0.0f), r6, 1e-2);
    EXPECT_EQ(closing.Radius(1.0f), 0.0f);

    six.Build(0.5f);  // point 0 at 180° + 270° = 90°: straight below the centre
    // Six vertices are two triangles for the six-point star; the five-point star below takes
    // twelve, which is four triangles.
    ASSERT_EQ(six.m_star.size(), 6u);
    EXPECT_NEAR(six.m_star[0].x, 320.0, 1e-2);
    EXPECT_NEAR(six.m_star[0].y, 240.0 + r6 / 4, 1e-2);
    EXPECT_FLOAT_EQ(six.m_star[0].v, six.m_star[0].y / kScreenH);
    five.Build(0.0f);
    ASSERT_EQ(five.m_star.size(), 12u);
    for (const PlainVertex& v : five.m_star) {
        EXPECT_NEAR(v.x, 320.0f, 1e-3);
        EXPECT_NEAR(v.y, 240.0f, 1e-3);
    }
    // Every corner of the five-point star lies within the radius.
    five.Build(0.7f);
    // The small allowance is for float rounding, as the tips lie on the radius itself.
    for (const PlainVertex& v : five.m_star)
        EXPECT_LE(std::hypot(v.x - 320.0, v.y - 240.0), five.Radius(0.7f) + 1e-2);
}

TEST(TransitionShapesTest, TurnProjectsTheScreenCornersBackOntoThemselves) {
    CDXTransitionRotate turn(false, false), horizontal(true, false), reversed(false, true);
    for (auto* t : {&turn, &horizontal, &reversed})
        t->SetSize(kScreenW, kScreenH);
    // The angle climbs at 180 degrees per unit of progress and past the middle continues from the
    // negative side, so it is zero at both ends.
    EXPECT_FLOAT_EQ(turn.Angle(0.25f), 45.0f);
    EXPECT_FLOAT_EQ(turn.Angle(0.75f), -45.0f);
    EXPECT_FLOAT_EQ(reversed.Angle(0.25f), -45.0f);
    for (float p : {0.0f, 1.0f}) {
        turn.Build(p);
        // Depth terms of a perspective projection with near plane 10 and far plane 100. At
        // distance 55 the depth is 1.1111 - 11.1111 / 55 = 0.909.
        const float zs = 100.0f / 90.0f, zo = -1000.0f / 90.0f;
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of the index selects the right side and bit 1 the bottom, so the order is left
            // top, right top, left bottom, right bottom.
            EXPECT_NEAR(turn.m_turned[i].x, i & 1 ? kScreenW : 0, 1e-3);
            EXPECT_NEAR(turn.m_turned[i].y, i & 2 ? kScreenH : 0, 1e-3);
            EXPECT_NEAR(turn.m_turned[i].rhw, 1.0f / 55.0f, 1e-6);
            EXPECT_NEAR(turn.m_turned[i].z, zs + zo / 55.0f, 1e-5);
        }
    }
    turn.Build(0.25f);  // 45°: left corners move away (z = 55 - 55 sin 45), right ones nearer
    const double zl = 55.0 - 55.0 * std::sin(std::numbers::pi / 4),
                 zr = 55.0 + 55.0 * std::sin(std::numbers::pi / 4);
    const double xl = -55.0 * std::cos(std::numbers::pi / 4);
    // xl is -38.9 and zl is 16.1, so the corner projects to (-2.414 + 1) × 320 = -452.5, well
    // outside the screen.
    EXPECT_NEAR(turn.m_turned[0].x, (xl / zl + 1) * 320, 1e-2);
    EXPECT_NEAR(turn.m_turned[0].rhw, 1 / zl, 1e-5);
    EXPECT_NEAR(turn.m_turned[1].rhw, 1 / zr, 1e-5);
    horizontal.Build(0.25f);  // about the horizontal axis the top corners move away
    EXPECT_NEAR(horizontal.m_turned[0].rhw, horizontal.m_turned[1].rhw, 1e-7);
    EXPECT_LT(horizontal.m_turned[0].rhw, horizontal.m_turned[2].rhw);
}

TEST(TransitionShapesTest, PiecesAreCutTheSameWayEveryRun) {
    // Two separate objects must agree, so the cut may not depend on random state that carries over
    // from one object to the next.
    CDXTransitionPolyExplosion first, second;
    first.SetSize(kScreenW, kScreenH);
    second.SetSize(kScreenW, kScreenH);
    first.MakePieces();
    second.MakePieces();
    ASSERT_EQ(first.m_pieces.size(), 128u);
    std::set<float> speeds;
    for (std::size_t i = 0; i < first.m_pieces.size(); ++i) {
        const auto& a = first.m_pieces[i];
        EXPECT_EQ(a.cx, second.m_pieces[i].cx);
        EXPECT_EQ(a.speed, second.m_pieces[i].speed);
        EXPECT_GE(a.speed, -2999.0f);
        EXPECT_LE(a.speed, -1000.0f);
        EXPECT_LE(a.spinY, 720.0f);
        EXPECT_GT(a.spinY, -720.0f);
        EXPECT_NEAR(a.cz, 999.0f, 1e-3);
        speeds.insert(a.speed);
    }
    // Equal speeds would pass the range checks above, so this makes sure that the pieces really
    // differ.
    EXPECT_GT(speeds.size(), 50u);
    first.Build(0.0f);  // at rest the pieces tile the two screen triangles
    ASSERT_EQ(first.m_world.size(), 384u);
    double area = 0;
    for (std::size_t i = 0; i < first.m_world.size(); i += 3) {
        const auto &a = first.m_world[i], &b = first.m_world[i + 1], &c = first.m_world[i + 2];
        // Half the cross product is a triangle's area, and abs makes the winding irrelevant. A gap
        // between pieces would lower the sum and an overlap raise it.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        EXPECT_NEAR(a.z, 999.0f, 1e-2);
    }
    // The pieces fill a rectangle 2000 wide and 2 × 414.2 high, about 1,656,854 in area. The
    // tolerance is relative, one part in ten thousand, to absorb float error over 128 triangles.
    const double y = 1000.0 * std::tan(std::numbers::pi / 8);
    EXPECT_NEAR(area, 2000.0 * 2 * y, 2000.0 * 2 * y * 1e-4);
    first.Build(1.0f);
    // At the end a piece has moved in z by its speed. The wide tolerance is there because the
    // vertex is a corner, which lies away from the piece's centre cz.
    EXPECT_NEAR(first.m_world[0].z - first.m_pieces[0].cz, first.m_pieces[0].speed, 1000.0f);
}

}  // namespace
