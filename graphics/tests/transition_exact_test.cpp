// Transitions composed on the OpenGL device from pictures with rectangles at
// odd and even positions and sizes: every effect that shows one picture
// alone at its start or end shows it pixel for pixel, and the cross-fade's
// middle frame is the blend of the two, edges included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/tests/sprite_gl_support.h"
#include "graphics/viewtrans/dx_transition.h"
#include "graphics/viewtrans/dx_transition_effects.h"
#include "graphics/viewtrans/dx_transition_type.h"

namespace {

using platform::gpu::Viewport;

struct ViewRect {
    int x, y, w, h;
    std::uint32_t colour;
};

// The pictures scaled to the screen: the new one (A) has a red rectangle, the
// old one (B) a blue one, each with a smaller one at odd coordinates, on
// opaque backgrounds of their own.
struct Picture {
    std::uint32_t background;
    std::vector<ViewRect> rects;
};

Picture NewPicture(int w, int h) {
    return {0xFF203040u,
            {{w / 8, h / 6, w / 2, h / 2, 0xFFE01010u}, {w / 2 + 1, h / 2 + 3, 101, 77, 0xFF30D060u}}};
}
Picture OldPicture(int w, int h) {
    return {0xFF404020u,
            {{w * 3 / 8, h / 3, w / 2, h / 2, 0xFF1020E0u}, {w / 16 + 1, h / 8 + 1, 57, 99, 0xFFF0C020u}}};
}

std::uint32_t ModelAt(const Picture& p, int x, int y) {
    std::uint32_t colour = p.background;
    for (const ViewRect& r : p.rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)
            colour = r.colour;
    return colour;
}

struct Screen {
    int w, h;
};

class TransitionExactTest : public graphtest::SpriteGlTest {
protected:
    void SetUp() override {}  // each test starts the engine at its screen size
    void TearDown() override {
        if (m_transition != nullptr)
            m_transition->Release();
        StopEngine();
    }
    bool Start(Screen screen) {
        m_screen = screen;
        StartEngine(0, screen.w, screen.h);
        if (IsSkipped() || HasFatalFailure())
            return false;
        m_transition = new viewtrans::CDXTransition;
        EXPECT_TRUE(m_transition->Prepare(m_engine.get(), screen.w, screen.h, 0));
        return true;
    }

    // Fills the current target with the picture: each rectangle a clear of
    // its own viewport, which is exact whatever the rasteriser does.
    void Paint(const Picture& p) {
        Viewport whole;
        ASSERT_TRUE(Device()->GetViewport(whole));
        ASSERT_TRUE(Device()->Clear(1, p.background, 1.0f));
        for (const ViewRect& r : p.rects) {
            const int right = std::min(r.x + r.w, m_screen.w), bottom = std::min(r.y + r.h, m_screen.h);
            if (right <= r.x || bottom <= r.y)
                continue;  // off a tiny screen
            ASSERT_TRUE(Device()->SetViewport(
                Viewport{static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                         static_cast<std::uint32_t>(right - r.x), static_cast<std::uint32_t>(bottom - r.y),
                         0.0f, 1.0f}));
            ASSERT_TRUE(Device()->Clear(1, r.colour, 1.0f));
        }
        ASSERT_TRUE(Device()->SetViewport(whole));
    }

    std::vector<std::uint8_t> Compose(float progress) {
        EXPECT_TRUE(m_transition->BeginOldScreen(m_engine.get()));
        Paint(OldPicture(m_screen.w, m_screen.h));
        EXPECT_TRUE(m_transition->EndOldScreen());
        EXPECT_TRUE(m_transition->BeginNewScreen(m_engine.get()));
        Paint(NewPicture(m_screen.w, m_screen.h));
        EXPECT_TRUE(m_transition->EndNewScreen());
        m_transition->SetProgress(progress);
        m_engine->ResetRenderStates();
        EXPECT_TRUE(m_engine->BeginScene());
        EXPECT_TRUE(m_transition->Draw(m_engine.get()));
        EXPECT_TRUE(m_engine->EndScene());
        return ReadTarget();
    }

    std::uint32_t At(const std::vector<std::uint8_t>& frame, int x, int y) const {
        const testsupport::Pixel p = PixelAt(frame, m_screen.w, x, y);
        return 0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
    }

    // Counts the pixels that differ from `expected(x, y)` by more than
    // `tolerance` in a channel, and reports the first few.
    template <class Expected>
    int Differences(const std::vector<std::uint8_t>& frame, Expected expected, int tolerance,
                    const std::string& what) {
        int wrong = 0;
        for (int y = 0; y < m_screen.h; ++y)
            for (int x = 0; x < m_screen.w; ++x) {
                const std::uint32_t got = At(frame, x, y), want = expected(x, y);
                bool same = true;
                for (int shift : {0, 8, 16})
                    same = same && std::abs(static_cast<int>(got >> shift & 0xFF) -
                                            static_cast<int>(want >> shift & 0xFF)) <= tolerance;
                if (!same && ++wrong <= 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got
                                  << ", not " << want;
            }
        return wrong;
    }

    Screen m_screen{};
    viewtrans::CDXTransition* m_transition = nullptr;
};

// The transitions whose start or end is one picture alone, drawn full screen
// with point sampling. The blinds start with one column (8), row (7) or both
// (9) of A. The turn in the plane shows its still picture alone at the end
// where the turning one has shrunk to nothing; the zoom shows A alone once
// the enlarged B has faded out; the squeeze shows one whole picture at each
// end.
enum Ends { kAtStart = 1, kAtEnd = 2, kBoth = 3 };

struct EndsCase {
    unsigned number;
    Screen screen;
    Ends ends;
};

class TransitionExactEndsTest : public TransitionExactTest, public ::testing::WithParamInterface<EndsCase> {};

TEST_P(TransitionExactEndsTest, StartIsTheOldPictureAndEndTheNewOnePixelForPixel) {
    const EndsCase c = GetParam();
    if (!Start(c.screen))
        return;
    ASSERT_TRUE(m_transition->Start(c.number));
    const Picture a = NewPicture(c.screen.w, c.screen.h), b = OldPicture(c.screen.w, c.screen.h);
    const bool column = c.number == 8 || c.number == 9, row = c.number == 7 || c.number == 9;
    const std::string name = "transition " + std::to_string(c.number);
    if (c.ends & kAtStart) {
        EXPECT_EQ(Differences(
                      Compose(0.0f),
                      [&](int x, int y) {
                          return (column && x == 0) || (row && y == 0) ? ModelAt(a, x, y) : ModelAt(b, x, y);
                      },
                      0, name + " at 0"),
                  0);
    }
    if (c.ends & kAtEnd) {
        EXPECT_EQ(Differences(
                      Compose(1.0f), [&](int x, int y) { return ModelAt(a, x, y); }, 0, name + " at 1"),
                  0);
    }
}

std::vector<EndsCase> EndsCases() {
    std::vector<std::pair<unsigned, Ends>> numbers = {
        {7, kBoth},   {8, kBoth},     {9, kBoth},   {12, kBoth}, {13, kBoth}, {45, kBoth},  {46, kBoth},
        {14, kBoth},  {15, kBoth},    {16, kBoth},  {17, kBoth}, {39, kBoth}, {54, kBoth},  {55, kBoth},
        {56, kBoth},  {57, kBoth},    {58, kBoth},  {59, kBoth}, {60, kBoth}, {20, kAtEnd}, {21, kAtStart},
        {22, kAtEnd}, {23, kAtStart}, {48, kAtEnd}, {43, kBoth}, {44, kBoth}};
    // Every number of the plain cross-fade.
    for (unsigned n = 1; n <= 52; ++n)
        if (n < 7 || n == 10 || n == 11 || n == 18 || n == 19 || n == 24 || n == 27 || (n >= 30 && n <= 33) ||
            (n >= 35 && n <= 38) || (n >= 40 && n <= 42) || n == 47 || n >= 49)
            numbers.push_back({n, kBoth});
    std::vector<EndsCase> cases;
    for (Screen screen : {Screen{800, 600}, Screen{317, 243}})
        for (auto [n, ends] : numbers) {
            // The six-point star's radius comes from half the width in whole
            // pixels: on an odd width its side notches stop short of the last
            // column, a picture of its own rather than one of the two.
            if ((n == 16 || n == 17) && screen.w % 2 != 0)
                continue;
            cases.push_back({n, screen, ends});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Numbers, TransitionExactEndsTest, ::testing::ValuesIn(EndsCases()),
                         [](const auto& info) {
                             return "No" + std::to_string(info.param.number) + "_" +
                                    std::to_string(info.param.screen.w) + "x" +
                                    std::to_string(info.param.screen.h);
                         });

// The cross-fade half way: A over B with alpha trunc(0.5 × 255) = 127.
TEST_F(TransitionExactTest, CrossFadeHalfWayIsTheBlendOfBothPicturesEdgesIncluded) {
    for (Screen screen : {Screen{800, 600}, Screen{317, 243}}) {
        if (!Start(screen))
            return;
        ASSERT_TRUE(m_transition->Start(1));
        const Picture a = NewPicture(screen.w, screen.h), b = OldPicture(screen.w, screen.h);
        const int alpha = viewtrans::CDXTransitionType::FadeLevel(0.5f);
        ASSERT_EQ(alpha, 127);
        auto blend = [&](int x, int y) {
            const std::uint32_t ca = ModelAt(a, x, y), cb = ModelAt(b, x, y);
            std::uint32_t out = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                const double mixed =
                    ((ca >> shift & 0xFF) * alpha + (cb >> shift & 0xFF) * (255.0 - alpha)) / 255.0;
                out |= static_cast<std::uint32_t>(std::lround(mixed)) << shift;
            }
            return out;
        };
        // One level either way for the blender's rounding; a pixel of the
        // wrong picture is off by far more.
        EXPECT_EQ(Differences(Compose(0.5f), blend, 1, "cross-fade at 0.5"), 0)
            << screen.w << "x" << screen.h;
        m_transition->Release();
        m_transition = nullptr;
        StopEngine();
    }
}

// Bad input on the real device: numbers outside the table leave the object
// prepared and idle; a one-pixel screen runs every effect, and an empty one
// is refused before any effect could divide by its size.
TEST_F(TransitionExactTest, BadNumbersAndTinyScreens) {
    if (!Start(Screen{1, 1}))
        return;
    for (unsigned number : {0u, 53u, 61u}) {
        EXPECT_FALSE(m_transition->Start(number)) << number;
        EXPECT_TRUE(m_transition->IsPrepared());
        EXPECT_FALSE(m_transition->IsRunning());
    }
    for (unsigned number = 1; number <= 60; ++number) {
        if (number == 53)
            continue;
        ASSERT_TRUE(m_transition->Start(number)) << number;
        for (float progress : {0.0f, 0.5f, 1.0f}) {
            const std::vector<std::uint8_t> frame = Compose(progress);
            ASSERT_EQ(frame.size(), 4u) << number;
        }
        EXPECT_TRUE(m_transition->End()) << number;
    }
    // The cross-fade's one pixel is each picture's at the ends.
    ASSERT_TRUE(m_transition->Start(1));
    EXPECT_EQ(At(Compose(0.0f), 0, 0), ModelAt(OldPicture(1, 1), 0, 0));
    EXPECT_EQ(At(Compose(1.0f), 0, 0), ModelAt(NewPicture(1, 1), 0, 0));
    EXPECT_TRUE(m_transition->End());

    EXPECT_FALSE(m_transition->Prepare(m_engine.get(), 0, 0, 0));
    EXPECT_FALSE(m_transition->IsPrepared());
    EXPECT_FALSE(m_transition->Start(1));
    // Each effect's shapes for an empty screen, should one be asked for.
    for (unsigned number = 1; number <= 60; ++number)
        if (auto effect = viewtrans::CDXTransition::MakeEffect(number)) {
            EXPECT_FALSE(effect->Init(m_engine.get(), 0, 0)) << number;
            effect->ReleaseResources();
            for (float progress : {0.0f, 0.5f, 1.0f})
                effect->Build(progress);
        }
}

}  // namespace
