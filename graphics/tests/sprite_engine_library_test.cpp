#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "graphics/chipmunk/sprite_engine_library.h"
#include "graphics/tests/cg_test_support.h"
#include "graphics/tests/sprite_renderer_support.h"
#include "script_vm/script/hll_binder.h"
#include "testing/font_pack_writer.h"

namespace {

using kolm3vm::HLLCell;

std::vector<std::uint32_t> g_sleeps;
void RecordSleep(std::uint32_t milliseconds) {
    g_sleeps.push_back(milliseconds);
}

// The frame spacing's clock: stands still but for the sleeps, which it records.
std::int64_t g_pacingClockUs = 0;
std::vector<std::int64_t> g_sleepsUntil;
std::int64_t FakePacingNow() {
    return g_pacingClockUs;
}
void FakePacingSleepUntil(std::int64_t microseconds) {
    g_sleepsUntil.push_back(microseconds);
    g_pacingClockUs = std::max(g_pacingClockUs, microseconds);
}

HLLCell Int(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
HLLCell Float(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
template <typename T>
HLLCell Pointer(T* pointer) {
    return reinterpret_cast<HLLCell>(pointer);
}

class InactiveWindow : public IMainWindow {
public:
    platform::WindowHandle GetHWND() override { return platform::kNoWindow; }
    bool ResetWindowPosition() override { return true; }
    bool IsWindowActive() override { return false; }
    bool UpdateScreen() override { return false; }
};

// The engine made and initialised as the program does (render mode 0: builds
// count frames and draw nothing), a font pack in the game folder, and the
// sleep replaced.
class SpriteEngineLibraryTest : public cgtest::CGGame {
protected:
    void SetUp() override {
        CGGame::SetUp();
        m_main.m_gamePath = m_folder.System("");
        // Font 0 at size 16 (key 64): 'A' 20 samples wide, its left 8 columns set.
        testsupport::FontPackGlyph a;
        a.code = 'A';
        a.width = 20;
        a.rows.assign(64, std::string(8, '#') + std::string(12, '.'));
        const auto pack = testsupport::BuildFontPack({testsupport::FontPackFont{{{64, 0, {a}}}}});
        ASSERT_TRUE(m_folder.Write("TestFont.fnl", pack.bytes));
        g_sleeps.clear();
        chipmunk::SetSleepFunction(&RecordSleep);
        g_pacingClockUs = 1000000;
        g_sleepsUntil.clear();
        chipmunk::SetPacingClock(&FakePacingNow, &FakePacingSleepUntil);
        ASSERT_TRUE(chipmunk::Create());
        ASSERT_TRUE(chipmunk::Init());
    }
    void TearDown() override {
        chipmunk::SetSleepFunction(nullptr);
        chipmunk::SetPacingClock(nullptr, nullptr);
        CGGame::TearDown();
    }

    // The dispatcher's answer; the result cell starts at `before`.
    static bool Call(int function, std::vector<HLLCell> arguments, HLLCell& result, HLLCell before = 0xDEAD) {
        arguments.resize(8, 0);
        result = before;
        return chipmunk::HLLDispatch(function, arguments.data(), &result);
    }
    static int IntResult(int function, std::vector<HLLCell> arguments = {}) {
        HLLCell result = 0;
        EXPECT_TRUE(Call(function, std::move(arguments), result)) << "function " << function;
        return static_cast<int>(static_cast<std::uint32_t>(result));
    }
    static chipmunk::CTrelEngine& Engine() { return *chipmunk::GetEngine(); }
    static chipmunk::CTextSpriteProperty& Style() { return Engine().m_textProperty; }
};

TEST_F(SpriteEngineLibraryTest, FlagsStartAsDocumentedAndReadBackAsOneOrZero) {
    struct Case {
        int set, get, initial;
    };
    const std::vector<Case> cases = {{15, 16, 1}, {19, 20, 1}, {21, 22, 0},
                                     {23, 24, 0}, {25, 26, 1}, {27, 28, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(IntResult(c.get), c.initial);
        HLLCell result;
        ASSERT_TRUE(Call(c.set, {Int(7)}, result));
        if (c.set == 15)
            EXPECT_EQ(result, 1u);  // the one setter that answers
        else
            EXPECT_EQ(result, 0xDEADu);
        EXPECT_EQ(IntResult(c.get), 1);
        IntResult(c.set, {Int(0)});
        EXPECT_EQ(IntResult(c.get), 0);
        IntResult(c.set, {Int(-1)});
        EXPECT_EQ(IntResult(c.get), 1);
    }
}

TEST_F(SpriteEngineLibraryTest, FunctionNumbersOutsideTheTableFailAndTheLastOnesDoNothing) {
    HLLCell result;
    for (int function : {34, 35, -1, 1000}) {
        EXPECT_FALSE(Call(function, {}, result)) << function;
        EXPECT_EQ(result, 0xDEADu);
    }
    for (int function : {32, 33}) {
        EXPECT_TRUE(Call(function, {}, result)) << function;
        EXPECT_EQ(result, 0xDEADu);
    }
    EXPECT_TRUE(Call(31, {}, result));
    EXPECT_EQ(result, 0u);
    // A null result cell and a null argument block are not touched.
    EXPECT_TRUE(chipmunk::HLLDispatch(13, nullptr, nullptr));
    EXPECT_TRUE(chipmunk::HLLDispatch(2, nullptr, &result));
    EXPECT_EQ(Style().m_size, 0);
}

TEST_F(SpriteEngineLibraryTest, TextStyleFunctionsKeepTheLowByteOfEachComponent) {
    const chipmunk::CTextSpriteProperty defaults;
    EXPECT_EQ(Style().m_size, 16);
    EXPECT_EQ(Style().m_textColor, 0xFFFFFFFFu);
    EXPECT_EQ(Style().m_edgeColor, 0xFF000000u);

    IntResult(1, {Int(257)});
    IntResult(2, {Int(24)});
    IntResult(3, {Int(300), Int(0), Int(0)});
    IntResult(4, {Float(1.5f)});
    IntResult(5, {Float(2.25f)});
    IntResult(6, {Int(1), Int(-1), Int(0x1234)});
    EXPECT_EQ(Style().m_fontType, 257);
    EXPECT_EQ(Style().m_size, 24);
    EXPECT_EQ(Style().m_textColor, 0xFF00002Cu);  // red 300 & 255 = 44
    EXPECT_EQ(Style().m_boldWidth, 1.5f);
    EXPECT_EQ(Style().m_edgeWidth, 2.25f);
    EXPECT_EQ(Style().m_edgeColor, 0xFF34FF01u);
}

TEST_F(SpriteEngineLibraryTest, MeasuresTextInTheCurrentStyle) {
    struct Case {
        int fontType;
        float edge;
        const char* text;
        int answer, width;
    };
    const std::vector<Case> cases = {
        {0, 0, "A", 1, 8},          // half-width cell of size 16
        {0, 2, "A", 1, 12},         // plus an edge margin on each side
        {0, 0, "\x82\xA0", 1, 16},  // full-width character
        {256, 0, "A", 1, 5},        // the pack's 20 samples: ceil(20 / 4)
        {256, 1.5f, "A", 1, 9},     // 5 + 2 x 2
        {256, 0, "Z", 0, 8},        // no glyph: the host cell, answer 0
        {300, 0, "A", 0, 8},        // no such font in the pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IntResult(1, {Int(c.fontType)});
        IntResult(5, {Float(c.edge)});
        common::CStringWrapper text(c.text);
        int width = -1;
        EXPECT_EQ(IntResult(7, {Pointer(static_cast<IString*>(&text)), Pointer(&width)}), c.answer);
        EXPECT_EQ(width, c.width);
    }
    int width = -1;
    EXPECT_EQ(IntResult(7, {0, Pointer(&width)}), 0);  // no string
    EXPECT_EQ(width, 0);
    IntResult(1, {Int(0)});
    common::CStringWrapper text("A");
    EXPECT_EQ(IntResult(7, {Pointer(static_cast<IString*>(&text)), 0}), 1);  // no reference to write
}

TEST_F(SpriteEngineLibraryTest, FrameSkippingBuildsOneUpdateInTen) {
    // A skipped update restarts the pacing window (frame count 0); a build
    // leaves the count it made.
    IntResult(23, {Int(1)});
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(IntResult(0), 1);
        EXPECT_EQ(Engine().m_frameCount, 0) << i;
    }
    EXPECT_EQ(IntResult(0), 1);
    EXPECT_EQ(Engine().m_frameCount, 1);
    EXPECT_EQ(Engine().m_skipCounter, 0);

    // Blocked, or not allowed: every update builds.
    IntResult(27, {Int(1)});
    IntResult(0);
    IntResult(0);
    EXPECT_EQ(Engine().m_frameCount, 3);
    IntResult(27, {Int(0)});
    IntResult(25, {Int(0)});
    IntResult(0);
    EXPECT_EQ(Engine().m_frameCount, 4);
    EXPECT_EQ(Engine().m_skipCounter, 0);

    // Mode 1 without its renderer: the build fails with its message.
    Engine().m_renderMode = 1;
    EXPECT_EQ(IntResult(0), 0);
    Engine().m_renderMode = 0;
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 1u);
}

TEST_F(SpriteEngineLibraryTest, FrameRateComesFromTicksOverAtLeastOneSecond) {
    auto rate = [] {
        HLLCell result;
        EXPECT_TRUE(Call(8, {}, result));
        const auto bits = static_cast<std::uint32_t>(result);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    EXPECT_EQ(rate(), 0.0f);
    // Skipped updates tick too.
    IntResult(23, {Int(1)});
    for (int i = 0; i < 9; ++i)
        IntResult(0);
    m_main.m_time = 999;
    IntResult(0);
    EXPECT_EQ(rate(), 0.0f);  // under a second: no figure yet
    m_main.m_time = 2000;
    IntResult(0);
    EXPECT_FLOAT_EQ(rate(), 5.5f);  // 11 frames in 2000 ms
    EXPECT_EQ(Engine().m_fps.m_count, 0);
}

TEST_F(SpriteEngineLibraryTest, AdaptiveWaitMovesOneMillisecondPerThreeSecondWindow) {
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i)
            IntResult(0);
    };
    // Inside the window: the current wait, then 1 ms.
    frames(10);
    IntResult(18);
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{0, 1}));

    struct Step {
        int frames;
        std::uint32_t time;
        int wait;
    };
    // 300 updates are a rate of 100 (too fast), 150 of 50 (too slow), 200 of
    // 66 (kept). The window start follows each step.
    const std::vector<Step> steps = {{290, 3000, 1},  {300, 6000, 2},  {200, 9000, 2},
                                     {150, 12000, 1}, {150, 15000, 0}, {150, 18000, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        frames(step.frames);
        m_main.m_time = step.time;
        g_sleeps.clear();
        IntResult(18);
        EXPECT_EQ(Engine().m_waitTime, step.wait);
        EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(step.wait), 1}));
        EXPECT_EQ(Engine().m_frameCount, 0);
        EXPECT_EQ(Engine().m_measureStart, step.time);
    }

    // Off: only the 1 ms.
    IntResult(19, {Int(0)});
    g_sleeps.clear();
    m_main.m_time = 30000;
    IntResult(18);
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{1}));
}

TEST_F(SpriteEngineLibraryTest, FramesEndNoSoonerThanTheFastestRateAllows) {
    // The time each frame takes before its wait, and where the wait holds it
    // (0: not held). 11112 us is 1/90 s rounded up.
    struct Frame {
        std::int64_t work;
        std::int64_t heldUntil;
    };
    const std::int64_t start = g_pacingClockUs;
    const std::vector<Frame> frames = {
        {0, 0},                         // the first frame is not held
        {2000, start + 11112},          // a fast frame waits for the spacing
        {11112, 0},                     // a frame exactly as long is not held
        {30000, 0},                     // a late frame is not held...
        {1000, start + 52224 + 11112},  // ...and the spacing starts again from its end
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        g_pacingClockUs += frames[i].work;
        g_sleepsUntil.clear();
        g_sleeps.clear();
        IntResult(18);
        EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{0, 1}));  // the adaptive wait as before
        if (frames[i].heldUntil == 0)
            EXPECT_TRUE(g_sleepsUntil.empty());
        else
            EXPECT_EQ(g_sleepsUntil, (std::vector<std::int64_t>{frames[i].heldUntil}));
    }

    // With the adaptive wait off, frames are not held.
    IntResult(19, {Int(0)});
    g_sleepsUntil.clear();
    IntResult(18);
    IntResult(18);
    EXPECT_TRUE(g_sleepsUntil.empty());
}

TEST_F(SpriteEngineLibraryTest, AFastGameStaysWithinTheFastestRateFromItsFirstSecond) {
    // Frames that take 1 ms each, the timer following the pacing clock: every
    // second from the first holds at most 90 frames, so the adaptive wait's
    // window never finds the game too fast and its wait stays 0.
    const std::int64_t start = g_pacingClockUs;
    std::vector<int> perSecond(6, 0);
    for (;;) {
        g_pacingClockUs += 1000;
        m_main.m_time = static_cast<std::uint32_t>((g_pacingClockUs - start) / 1000);
        IntResult(0);
        IntResult(18);
        const std::int64_t second = (g_pacingClockUs - start) / 1000000;
        if (second >= static_cast<std::int64_t>(perSecond.size()))
            break;
        ++perSecond[static_cast<std::size_t>(second)];
    }
    for (int frames : perSecond) {
        EXPECT_LE(frames, 90);
        EXPECT_GE(frames, 89);
    }
    EXPECT_EQ(Engine().m_waitTime, 0);
}

TEST_F(SpriteEngineLibraryTest, AdaptiveWaitSetTwiceKeepsItsWindow) {
    m_main.m_time = 500;
    IntResult(0);
    IntResult(0);
    IntResult(19, {Int(1)});  // already on
    EXPECT_EQ(Engine().m_frameCount, 2);
    EXPECT_EQ(Engine().m_measureStart, 0u);
    IntResult(19, {Int(0)});
    IntResult(19, {Int(1)});  // turned on again: a new window
    EXPECT_EQ(Engine().m_frameCount, 0);
    EXPECT_EQ(Engine().m_measureStart, 500u);
}

TEST_F(SpriteEngineLibraryTest, InactiveWindowPausesOnlyWhenAsked) {
    InactiveWindow window;
    Engine().m_mainWindow = &window;
    IntResult(19, {Int(0)});
    IntResult(18);
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{1}));
    IntResult(21, {Int(1)});
    g_sleeps.clear();
    IntResult(18);
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{50, 1}));
    Engine().m_mainWindow = nullptr;
}

TEST_F(SpriteEngineLibraryTest, WorkingSetIsMeasuredOnlyInDebugMode) {
    IntResult(0);
    EXPECT_EQ(IntResult(29), 0);
    EXPECT_EQ(IntResult(30), 0);

    m_main.m_debugMode = true;
    ASSERT_TRUE(chipmunk::Create());
    ASSERT_TRUE(chipmunk::Init());
    Engine().m_peakWorkingSetMB = 100000;
    IntResult(0);
    EXPECT_GT(IntResult(29), 0);
    EXPECT_EQ(IntResult(30), 100000);  // the peak only grows
    Engine().m_peakWorkingSetMB = 0;
    EXPECT_EQ(IntResult(10, {Float(0.5f)}), 1);
    EXPECT_EQ(IntResult(30), IntResult(29));
}

TEST_F(SpriteEngineLibraryTest, RenderModeAndTransitionsWithoutADevice) {
    EXPECT_EQ(IntResult(13), 0);
    EXPECT_EQ(IntResult(12, {Int(2)}), 0);
    EXPECT_EQ(IntResult(12, {Int(0)}), 1);
    EXPECT_EQ(IntResult(13), 0);
    // No renderer: no transition to start or end.
    EXPECT_EQ(IntResult(9, {Int(1)}), 0);
    EXPECT_EQ(IntResult(11), 0);
    // In mode 0 a build with progress counts a frame and succeeds.
    const int frames = Engine().m_frameCount;
    EXPECT_EQ(IntResult(10, {Float(0.25f)}), 1);
    EXPECT_EQ(Engine().m_frameCount, frames + 1);
}

TEST_F(SpriteEngineLibraryTest, DrawOffsetAndSecondScene) {
    IntResult(14, {Int(-3), Int(12)});
    EXPECT_EQ(Engine().GetModel().m_drawOffsetX, -3);
    EXPECT_EQ(Engine().GetModel().m_drawOffsetY, 12);

    ASSERT_TRUE(chipmunk::CreateSpriteSurface(2, 4, 4));
    ASSERT_TRUE(chipmunk::CreateSpriteSurface(5, 4, 4));
    chipmunk::CSpriteList& second = Engine().GetModel().GetSecondScene().GetSpriteList();
    EXPECT_EQ(IntResult(17), 1);
    ASSERT_NE(second.Find(5), nullptr);
    EXPECT_EQ(second.Find(5)->m_surface, chipmunk::GetOrCreateSprite(5)->m_surface);

    EXPECT_EQ(IntResult(15, {Int(0)}), 1);  // off: the frozen picture goes
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(IntResult(17), 1);
    EXPECT_TRUE(second.IsEmpty());
}

TEST_F(SpriteEngineLibraryTest, WithoutAnEngineEveryFunctionAnswersEmpty) {
    chipmunk::Destroy();
    int width = -1;
    common::CStringWrapper text("A");
    for (int function = 0; function <= 33; ++function) {
        HLLCell result = 0;
        std::vector<HLLCell> arguments = {Int(1), Int(1), Int(1)};
        if (function == 7)
            arguments = {Pointer(static_cast<IString*>(&text)), Pointer(&width)};
        const HLLCell before = function >= 32 ? 0xDEAD : 0;
        EXPECT_TRUE(Call(function, arguments, result, before)) << function;
        if (function != 15) {
            EXPECT_TRUE(result == 0 || result == 0xDEAD) << function;
        }
    }
    EXPECT_EQ(width, 0);
}

TEST_F(SpriteEngineLibraryTest, TheBinderAcceptsTheDispatcher) {
    ASSERT_TRUE(hllbinder::RegisterDispatcher("ChipmunkSpriteEngine", &chipmunk::HLLDispatch));
    EXPECT_EQ(hllbinder::CHLLBinder("ChipmunkSpriteEngine").GetDispatcher(), &chipmunk::HLLDispatch);
    hllbinder::RegisterDispatcher("ChipmunkSpriteEngine", nullptr);
}

// Text sprites through the engine's operations, in the style the library sets.
TEST_F(SpriteEngineLibraryTest, TextSpritesShareTheCachedSurface) {
    IntResult(1, {Int(256)});
    IntResult(3, {Int(255), Int(0), Int(0)});
    common::CStringWrapper a("A");
    ASSERT_TRUE(chipmunk::SetSpriteText(&a, 3));
    ASSERT_TRUE(chipmunk::SetSpriteText(&a, 4));
    chipmunk::CSprite* sprite = chipmunk::GetOrCreateSprite(3);
    ISurface* surface = sprite->m_surface;
    EXPECT_EQ(chipmunk::GetOrCreateSprite(4)->m_surface, surface);
    ASSERT_EQ(sprite->m_width, 5);  // the glyph's 20 samples
    ASSERT_EQ(sprite->m_height, 16);
    // Two columns of 4 samples set, then none.
    for (int x = 0; x < 5; ++x) {
        const std::uint8_t* p = surface->GetPixelAddress(x, 7);
        EXPECT_EQ(p[2], 255) << x;
        EXPECT_EQ(p[3], x < 2 ? 255 : 0) << x;
    }

    // A refused text keeps what the sprite had.
    IntResult(2, {Int(0)});
    EXPECT_FALSE(chipmunk::SetSpriteText(&a, 3));
    EXPECT_FALSE(chipmunk::SetSpriteText(nullptr, 3));
    EXPECT_EQ(sprite->m_surface, surface);
}

TEST_F(SpriteEngineLibraryTest, DashRectNeedsRoomInsideItsEdge) {
    IntResult(5, {Float(3.0f)});
    ASSERT_TRUE(chipmunk::CreateSpriteDashRect(40, 20, 6));
    chipmunk::CSprite* sprite = chipmunk::GetOrCreateSprite(6);
    ISurface* surface = sprite->m_surface;
    EXPECT_EQ(sprite->m_width, 40);
    EXPECT_EQ(sprite->m_height, 20);
    // 40 - 2 x 3 leaves room; 6 - 2 x 3 does not.
    EXPECT_FALSE(chipmunk::CreateSpriteDashRect(40, 6, 6));
    EXPECT_EQ(sprite->m_surface, surface);
    EXPECT_FALSE(chipmunk::CreateSpriteDashRect(0, 20, 7));
}

// A transition driven by the script's calls, read back on the OpenGL device.
class SpriteEngineLibraryGl : public graphtest::SpriteRendererTest {
protected:
    void SetUp() override {
        SpriteRendererTest::SetUp();
        StartEngine(true);
    }
    static int Call(int function, std::vector<HLLCell> arguments = {}) {
        arguments.resize(4, 0);
        HLLCell result = 0xDEAD;
        EXPECT_TRUE(chipmunk::HLLDispatch(function, arguments.data(), &result));
        return static_cast<int>(result);
    }
};

TEST_F(SpriteEngineLibraryGl, ScriptRunsACrossFadeFromTheFrozenScene) {
    EXPECT_EQ(Call(13), 1);
    Put(1, Solid(kWidth, kHeight, 0xFFC04010u), 0, 0);
    EXPECT_EQ(Call(17), 1);
    chipmunk::GetOrCreateSprite(1)->SetSurface(nullptr);
    Put(1, Solid(kWidth, kHeight, 0xFF1040C0u), 0, 0);
    EXPECT_EQ(Call(9, {Int(1)}), 1);  // cross fade

    EXPECT_EQ(Call(10, {Float(0.5f)}), 1);
    const testsupport::Pixel half = PixelAt(DrawFrame(), 50, 50);
    EXPECT_NEAR(half.r, (0x10 + 0xC0) / 2, 2);
    EXPECT_NEAR(half.b, (0xC0 + 0x10) / 2, 2);

    EXPECT_EQ(Call(11), 1);
    EXPECT_EQ(Call(0), 1);
    const testsupport::Pixel after = PixelAt(DrawFrame(), 5, 5);
    EXPECT_NEAR(after.r, 0x10, 1);
    EXPECT_NEAR(after.b, 0xC0, 1);
    EXPECT_EQ(Call(11), 0);  // nothing runs any more

    EXPECT_EQ(Call(12, {Int(0)}), 1);
    EXPECT_EQ(Call(13), 0);
}

}  // namespace
