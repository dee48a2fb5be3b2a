// Every numbered transition composed on the OpenGL device and read back:
// the old picture (B) at progress 0, the new one (A) at 1, and the telling
// frames in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/tests/sprite_gl_support.h"
#include "graphics/viewtrans/dx_transition.h"

namespace {

constexpr std::uint32_t kColourA = 0xFFE02010u;  // the new picture
constexpr std::uint32_t kColourB = 0xFF1040C0u;  // the old picture
constexpr int kGlW = graphtest::SpriteGlTest::kWidth, kGlH = graphtest::SpriteGlTest::kHeight;

class TransitionReadBack : public graphtest::SpriteGlTest {
protected:
    void SetUp() override {
        SpriteGlTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_transition->Prepare(m_engine.get(), kGlW, kGlH, 0));
    }
    void TearDown() override {
        m_transition->Release();
        SpriteGlTest::TearDown();
    }

    // Fills both pictures with their colours and composes the frame at p.
    std::vector<std::uint8_t> Compose(float progress) {
        EXPECT_TRUE(m_transition->BeginOldScreen(m_engine.get()));
        m_engine->ClearTarget(kColourB);
        EXPECT_TRUE(m_transition->EndOldScreen());
        EXPECT_TRUE(m_transition->BeginNewScreen(m_engine.get()));
        m_engine->ClearTarget(kColourA);
        EXPECT_TRUE(m_transition->EndNewScreen());
        m_transition->SetProgress(progress);
        m_engine->ResetRenderStates();
        EXPECT_TRUE(m_engine->BeginScene());
        EXPECT_TRUE(m_transition->Draw(m_engine.get()));
        EXPECT_TRUE(m_engine->EndScene());
        return ReadTarget();
    }
    static std::uint32_t At(const std::vector<std::uint8_t>& frame, int x, int y) {
        const testsupport::Pixel p = PixelAt(frame, kGlW, x, y);
        return 0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
    }
    static int Count(const std::vector<std::uint8_t>& frame, std::uint32_t colour) {
        int n = 0;
        for (int y = 0; y < kGlH; ++y)
            for (int x = 0; x < kGlW; ++x)
                n += At(frame, x, y) == colour;
        return n;
    }

    viewtrans::CDXTransition* m_transition = new viewtrans::CDXTransition;
};

class TransitionEndsTest : public TransitionReadBack, public ::testing::WithParamInterface<unsigned> {};

TEST_P(TransitionEndsTest, ShowsTheOldPictureAtZeroAndTheNewOneAtOne) {
    const unsigned number = GetParam();
    ASSERT_TRUE(m_transition->Start(number));
    // The pieces fly apart in 3D: a few of them may still cover A at the end,
    // and the cracks between them show a little A at the start. The full
    // six-point star's notches touch the side edges exactly at pixel centres.
    const int allowed = number == 34 ? kGlW * kGlH / 20 : number >= 14 && number <= 17 ? 2 : 0;
    // BlindLR and BlindTB show one line of A at the start.
    const int lineOfA = number == 8 ? kGlH : number == 7 ? kGlW : number == 9 ? kGlW + kGlH - 1 : 0;
    const std::vector<std::uint8_t> start = Compose(0.0f);
    EXPECT_GE(Count(start, kColourB), kGlW * kGlH - lineOfA - allowed) << number;
    EXPECT_LE(Count(start, kColourA), lineOfA + allowed) << number;
    EXPECT_GE(Count(start, kColourA), lineOfA) << number;
    const std::vector<std::uint8_t> end = Compose(1.0f);
    EXPECT_GE(Count(end, kColourA), kGlW * kGlH - allowed) << number;
    EXPECT_TRUE(m_transition->End());
}

std::vector<unsigned> AllNumbers() {
    std::vector<unsigned> numbers;
    for (unsigned n = 1; n <= 60; ++n)
        if (n != 53)
            numbers.push_back(n);
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(Numbers, TransitionEndsTest, ::testing::ValuesIn(AllNumbers()),
                         [](const auto& info) { return "No" + std::to_string(info.param); });

TEST_F(TransitionReadBack, BlindLeftToRightStartsWithOneColumnOfA) {
    ASSERT_TRUE(m_transition->Start(8));
    const std::vector<std::uint8_t> frame = Compose(0.0f);
    for (int y : {0, kGlH / 2, kGlH - 1}) {
        EXPECT_EQ(At(frame, 0, y), kColourA);
        EXPECT_EQ(At(frame, 1, y), kColourB);
    }
}

TEST_F(TransitionReadBack, CrossFadeMixesHalfWay) {
    ASSERT_TRUE(m_transition->Start(1));
    const std::vector<std::uint8_t> frame = Compose(0.5f);  // alpha 127
    const testsupport::Pixel p = PixelAt(frame, kGlW, kGlW / 2, kGlH / 2);
    EXPECT_NEAR(p.r, (0xE0 * 127 + 0x10 * 128) / 255, 1);
    EXPECT_NEAR(p.b, (0x10 * 127 + 0xC0 * 128) / 255, 1);
}

TEST_F(TransitionReadBack, SoftWipeFromTheTopRampsDownAcrossTheBand) {
    ASSERT_TRUE(m_transition->Start(12));
    // L = 96: b = trunc(350 × 0.2) = 70 < 254, so the band starts at alpha 70.
    const std::vector<std::uint8_t> frame = Compose(0.2f);
    int previous = 256;
    for (int y = 0; y < 70; y += 10) {
        const testsupport::Pixel p = PixelAt(frame, kGlW, 5, y);
        const int alpha = 70 - y;  // falls one level a pixel
        EXPECT_NEAR(p.r, (0xE0 * alpha + 0x10 * (255 - alpha)) / 255, 2) << y;
        EXPECT_LE(p.r, previous);
        previous = p.r;
    }
    EXPECT_EQ(At(frame, 5, 80), kColourB);
}

TEST_F(TransitionReadBack, TurnShowsBEdgeOnJustBeforeHalfAndAFromHalf) {
    ASSERT_TRUE(m_transition->Start(25));
    const std::vector<std::uint8_t> edgeOn = Compose(0.499f);
    EXPECT_EQ(Count(edgeOn, kColourA), 0);
    EXPECT_LT(Count(edgeOn, kColourB), kGlW * kGlH / 20);
    EXPECT_GT(Count(edgeOn, 0xFF000000u), kGlW * kGlH * 9 / 10);
    const std::vector<std::uint8_t> half = Compose(0.5f);
    EXPECT_EQ(Count(half, kColourB), 0);
    EXPECT_LT(Count(half, kColourA), kGlW * kGlH / 20);
    const std::vector<std::uint8_t> later = Compose(0.75f);
    EXPECT_GT(Count(later, kColourA), kGlW * kGlH / 4);
}

}  // namespace
