/*
 * Checks how the game's picture reaches the window: its size and position, the order of engine
 * calls in a frame, the recovery after failures, and the mapping of points between game and
 * window. The updater gets a recording engine that logs each call as text, and most tests compare
 * that log. Setting option 1 makes the engine at once, so display size, failures and engine
 * features have to be arranged before it. The first frame is drawn unscaled, which is why tests of
 * the scaled path call Present twice.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "main_system/surface_updater.h"
#include "main_system/tests/recording_graph_engine.h"
#include "platform/dialog/box_recorder.h"

namespace kolm0 {
namespace {

using testing::CRecordingPresentationEngine;
using testing::EngineLog;

struct LayoutCase {
    int gameWidth, gameHeight, displayWidth, displayHeight;
    // Given in the order width, height, offsetX, offsetY.
    PictureLayout expected;
};

class PictureLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutTest, FitsCentredWithTheRatioKept) {
    const LayoutCase& c = GetParam();
    const PictureLayout got =
        ComputePictureLayout(c.gameWidth, c.gameHeight, c.displayWidth, c.displayHeight);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_EQ(got.offsetX, c.expected.offsetX);
    EXPECT_EQ(got.offsetY, c.expected.offsetY);
}

// The smaller of the two ratios sets the scale, and the rest is split evenly. 1280x720 in
// 1920x1200 scales by 1.5 to 1920x1080, leaving 120 rows, 60 above and 60 below. 640x480 in
// 1000x1000 scales by 1.5625 to 1000x750 with an offset of 125. In 1300x700 the picture is not
// shrunk: the spare 20 columns give an offset of 10, and the missing rows give 0 instead of a
// negative one.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureLayoutTest,
                         ::testing::Values(LayoutCase{1280, 720, 1280, 720, {1280, 720, 0, 0}},
                                           LayoutCase{1280, 720, 1920, 1080, {1920, 1080, 0, 0}},
                                           LayoutCase{1280, 720, 1920, 1200, {1920, 1080, 0, 60}},
                                           LayoutCase{1280, 720, 2560, 1080, {1920, 1080, 320, 0}},
                                           // Smaller than the game on one side: the game size.
                                           LayoutCase{1280, 720, 1300, 700, {1280, 720, 10, 0}},
                                           LayoutCase{640, 480, 1000, 1000, {1000, 750, 0, 125}}));

// Rounds up to the next power of two and leaves an exact power as it is.
TEST(PictureLayoutTest, TextureSizesArePowersOfTwo) {
    EXPECT_EQ(TextureSizeFor(1280), 2048);
    EXPECT_EQ(TextureSizeFor(720), 1024);
    EXPECT_EQ(TextureSizeFor(1024), 1024);
    EXPECT_EQ(TextureSizeFor(1), 1);
}

class SurfaceUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The updater owns the engine it gets; m_engine is just a view of it, usable while the
        // updater keeps it. m_shaderModel30 is read when the engine is made, so changing it later
        // has no effect on that engine.
        m_updater.SetEngineMaker(
            [this](platform::InstanceHandle, platform::WindowHandle, IDXOption*, int, int) {
                ++m_made;
                auto engine = std::make_unique<CRecordingPresentationEngine>(&m_log);
                m_engine = engine.get();
                m_engine->Engine().shaderModel30 = m_shaderModel30;
                return engine;
            });
        m_updater.SetGameSize(1280, 720);
    }
    // Calls from the first occurrence of `first` on.
    std::vector<std::string> From(const std::string& first) const {
        // If the call was never logged the result is empty, and a comparison with the expected
        // list then fails.
        auto at = std::find(m_log.calls.begin(), m_log.calls.end(), first);
        return {at, m_log.calls.end()};
    }

    platform::dialog::CBoxRecorder m_boxes;
    // Declared before m_updater and so destroyed after it, because the engine inside the updater
    // holds a pointer to this log.
    EngineLog m_log;
    CSurfaceUpdater m_updater;
    CRecordingPresentationEngine* m_engine = nullptr;
    bool m_shaderModel30 = true;
    int m_made = 0;
};

TEST_F(SurfaceUpdaterTest, GameSizeDrawsUnscaledWithoutARenderTexture) {
    m_updater.SetDisplaySize(1280, 720);
    m_updater.GetOption().SetOption(1, 1);  // vertical sync: the engine is made at once
    ASSERT_TRUE(m_updater.Present(0, 0));
    EXPECT_EQ(m_log.Count("CreateRenderTexture"), 0);
    EXPECT_EQ(From("BuildAllPlugins"),
              (std::vector<std::string>{"BuildAllPlugins", "ResetRenderStates", "BeginScene",
                                        "DrawAllPlugins", "EndScene", "Present"}));
    // The quad at the game size, shifted half a pixel, u and v up to the game's share of the texture.
    auto* vb = m_engine->Engine().lastVertices;
    // Vertex 0 is the top left corner and vertex 3 the bottom right: 1280 - 0.5 = 1279.5 and 720 -
    // 0.5 = 719.5. The texture is larger than the game, so u ends at 1280 / 2048 = 0.625 and v at
    // 720 / 1024 = 0.703125.
    EXPECT_FLOAT_EQ(vb->Float(0, 0), -0.5f);
    EXPECT_FLOAT_EQ(vb->Float(3, 0), 1279.5f);
    EXPECT_FLOAT_EQ(vb->Float(3, 1), 719.5f);
    EXPECT_FLOAT_EQ(vb->Float(3, 5), 1280.0f / 2048.0f);
    EXPECT_FLOAT_EQ(vb->Float(3, 6), 720.0f / 1024.0f);

    // A second frame with the same inputs makes nothing.
    m_log.calls.clear();
    ASSERT_TRUE(m_updater.Present(0, 0));
    EXPECT_EQ(m_log.Count("Create"), 0);
    EXPECT_EQ(m_made, 1);
}

TEST_F(SurfaceUpdaterTest, ScaledBilinearSequence) {
    m_updater.SetDisplaySize(1920, 1200);
    m_updater.GetOption().SetOption(1, 1);
    ASSERT_TRUE(m_updater.Present(0, 0));  // first frame: no device yet, unscaled
    m_log.calls.clear();
    ASSERT_TRUE(m_updater.Present(0, 0));  // now scaled
    // The texture is rounded up to 2048x1024, so the viewport has to confine the game to its own
    // 1280x720 corner.
    EXPECT_EQ(m_log.Count("rt.Create 2048x1024"), 1);
    EXPECT_EQ(m_log.Count("vp.Set 0,0,1280,720"), 1);
    // The game is drawn into the texture between rt.BeginRender and rt.EndRender, then the texture
    // goes to the screen as one quad. The old viewport is restored before the texture is left, and
    // the depth, filter, clamp and blend states are set afresh because the plugins may have
    // changed them. The target is cleared at the start, since the quad does not cover the bands
    // above and below.
    EXPECT_EQ(From("BuildAllPlugins"), (std::vector<std::string>{"BuildAllPlugins",
                                                                 "ResetRenderStates",
                                                                 "ClearTargetAndDepth 0 1.000000",
                                                                 "BeginScene",
                                                                 "rt.BeginRender",
                                                                 "vp.Apply",
                                                                 "DrawAllPlugins",
                                                                 "vp.Restore",
                                                                 "rt.EndRender",
                                                                 "SetDepthTest 0",
                                                                 "SetDepthWrite 0",
                                                                 "SetSamplerFilter 0 1",
                                                                 "SetTextureClamp 0 1",
                                                                 "SetBlendType 0",
                                                                 "UseFixedFunction",
                                                                 "rt.SetToStage 0",
                                                                 "vb.SetStream",
                                                                 "vb.DrawTriangleStrip",
                                                                 "EndScene",
                                                                 "Present"}));
    auto* vb = m_engine->Engine().lastVertices;
    // The picture is 1080 high and starts at row 60: the top is 60 - 0.5 = 59.5 and the bottom 60
    // + 1080 - 0.5 = 1139.5.
    EXPECT_FLOAT_EQ(vb->Float(0, 1), 59.5f);
    EXPECT_FLOAT_EQ(vb->Float(3, 0), 1919.5f);
    EXPECT_FLOAT_EQ(vb->Float(3, 1), 1139.5f);

    // A size change rebuilds.
    m_log.calls.clear();
    m_updater.SetDisplaySize(1920, 1080);
    ASSERT_TRUE(m_updater.Present(0, 0));
    // The texture would have the same size again, yet the old one is released and a new one made.
    EXPECT_EQ(m_log.Count("rt.Release"), 1);
    EXPECT_EQ(m_log.Count("CreateRenderTexture"), 1);
}

TEST_F(SurfaceUpdaterTest, APictureFillingTheClientClearsOnlyTheDepth) {
    m_updater.SetDisplaySize(1920, 1080);
    m_updater.GetOption().SetOption(1, 1);
    ASSERT_TRUE(m_updater.Present(0, 0));
    m_log.calls.clear();
    ASSERT_TRUE(m_updater.Present(0, 0));
    // The quad writes every client pixel: no colour clear before it.
    EXPECT_EQ(m_log.Count("ClearTargetAndDepth"), 0);
    const auto calls = From("ResetRenderStates");
    // Stops the test before the indexing below if the log is too short.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "ClearDepth 1.000000");
    EXPECT_EQ(calls[2], "BeginScene");
    EXPECT_EQ(m_log.Count("vb.DrawTriangleStrip"), 1);
}

TEST_F(SurfaceUpdaterTest, BicubicSetsItsEighteenRegisters) {
    m_updater.SetDisplaySize(1920, 1080);
    m_updater.GetOption().SetOption(1, 1);
    ASSERT_TRUE(m_updater.Present(0, 1));
    // The log is not cleared between the frames. The first one is unscaled and sets no filter or
    // shader, so the counts below describe this second one.
    ASSERT_TRUE(m_updater.Present(0, 1));
    const auto& regs = m_engine->Engine().lastShader->m_registers;
    // Register 0 holds the texture size; register 1 holds the game's last column and row, 1279 and
    // 719, as shares of the texture.
    EXPECT_EQ(regs[0], (std::vector<float>{2048, 1024, 0, 0}));
    EXPECT_EQ(regs[1], (std::vector<float>{1279.0f / 2048, 719.0f / 1024, 0, 0}));
    // Registers 2 to 17 hold the offsets of the 4 by 4 taps, row by row. Row -1, column -1 is
    // register 2, the centre tap at 0, 0 is 2 + 4 + 1 = 7, and row 2, column 2 is 2 + 12 + 3 = 17.
    // With the first two that makes the 18 calls counted below.
    for (int row = -1; row <= 2; ++row)
        for (int column = -1; column <= 2; ++column)
            EXPECT_EQ(regs[2 + 4 * (row + 1) + (column + 1)],
                      (std::vector<float>{column / 2048.0f, row / 1024.0f, 0, 0}));
    EXPECT_EQ(m_log.Count("SetSamplerFilter 0 0"), 1);  // point taps
    EXPECT_EQ(m_log.Count("ps.Apply"), 1);
    EXPECT_EQ(m_log.Count("UseFixedFunction"), 1);  // after the quad: the program off again
    // Calls on the shader object are logged with the prefix "ps.", so the constants went to the
    // shader and not to the engine.
    EXPECT_EQ(m_log.Count("SetConstantVector"), 0);
    EXPECT_EQ(m_log.Count("ps.SetConstantVector"), 18);
}

TEST_F(SurfaceUpdaterTest, BicubicWithoutShaderModel30DrawsBilinear) {
    // Has to come before SetOption, which makes the engine that copies this flag.
    m_shaderModel30 = false;
    m_updater.SetDisplaySize(1920, 1080);
    m_updater.GetOption().SetOption(1, 1);
    ASSERT_TRUE(m_updater.Present(0, 1));
    ASSERT_TRUE(m_updater.Present(0, 1));
    EXPECT_EQ(m_log.Count("CreatePixelShader"), 0);
    // Filter 1 is the one the bilinear frame uses, so asking for bicubic falls back without an
    // error.
    EXPECT_EQ(m_log.Count("SetSamplerFilter 0 1"), 1);
    EXPECT_EQ(m_log.Count("UseFixedFunction"), 1);
}

struct BuildFailure {
    // The logged text of the call that is to fail, arguments included where the log has them.
    const char* call;
    const char* message;
};

class PresenterBuildFailureTest : public SurfaceUpdaterTest,
                                  public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(PresenterBuildFailureTest, ShowsOnceAndSetsTheFailedFlag) {
    m_log.failOn = GetParam().call;
    m_updater.SetDisplaySize(1920, 1080);
    m_updater.GetOption().SetOption(1, 1);
    // Mode 1 is needed to reach the shader step, and the second frame to reach the render texture.
    // The further frames would show the box again if the failure were not remembered.
    for (int frame = 0; frame < 4; ++frame)
        m_updater.Present(0, 1);
    EXPECT_TRUE(m_updater.IsFailed());
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], GetParam().message);  // recorded in UTF-8
}

// The size in the first message is that of the rounded texture, not of the window.
INSTANTIATE_TEST_SUITE_P(
    Steps, PresenterBuildFailureTest,
    ::testing::Values(BuildFailure{"rt.Create 2048x1024",
                                   "レンダリングターゲットの作成に失敗しました\n(2048 x 1024)"},
                      BuildFailure{"vb.Create 4", "頂点バッファの作成に失敗しました"},
                      BuildFailure{"ps.Create", "シェーダの読み込みに失敗しました"}));

TEST_F(SurfaceUpdaterTest, LostDeviceIsRebuiltOnTheNextFrame) {
    m_updater.SetDisplaySize(1280, 720);
    m_updater.GetOption().SetOption(1, 1);
    ASSERT_TRUE(m_updater.Present(0, 0));
    m_engine->lost = true;
    // Cleared so that the first two entries are the recovery itself.
    m_log.calls.clear();
    ASSERT_TRUE(m_updater.Present(0, 0));
    EXPECT_EQ(m_log.calls[0], "ReleaseDeviceResources");
    EXPECT_EQ(m_log.calls[1], "RestoreDeviceResources");
    // The quad's vertices are written once more after the restore, and the same Present call still
    // succeeds.
    EXPECT_EQ(m_log.Count("vb.Lock"), 1);
}

TEST_F(SurfaceUpdaterTest, FailedReleaseDuringARebuildDoesNotStopPresentation) {
    m_updater.SetDisplaySize(1280, 720);
    m_updater.GetOption().SetOption(1, 1);
    ASSERT_TRUE(m_updater.Present(0, 0));
    m_log.failOn = "ReleaseDeviceResources";
    // Changing option 0 sets off a rebuild, which begins with the release that is made to fail.
    EXPECT_FALSE(m_updater.GetOption().SetOption(0, 2));
    // The rebuilding state has to end on the failure path too, or the updater would stay stuck in
    // it.
    EXPECT_FALSE(m_updater.IsRebuilding());
    EXPECT_FALSE(m_updater.GetOption().SetOption(0, 3));
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 1u);  // reported once
    m_log.failOn.clear();
    m_log.calls.clear();
    // Once the release works again, frames are presented as before: this failure is not kept as a
    // permanent one.
    ASSERT_TRUE(m_updater.Present(0, 0));
    EXPECT_EQ(m_log.Count("Present"), 1);
}

TEST_F(SurfaceUpdaterTest, PointMappingsRoundTripAndRefuseOutsidePoints) {
    m_updater.SetDisplaySize(1920, 1200);
    m_updater.GetOption().SetOption(1, 1);
    m_updater.Present(0, 0);
    m_updater.Present(0, 0);
    // The scale is 1.5 with an offset of 60 rows, so 1278, 718 maps to 1917, 1137. All the
    // coordinates are even, which keeps gx * 3 / 2 exact. Both functions overwrite their
    // arguments, so the mapped point is what goes back in.
    for (auto [gx, gy] : {std::pair{0, 0}, {640, 360}, {1278, 718}, {2, 4}}) {
        int x = gx, y = gy;
        ASSERT_TRUE(m_updater.GameToClient(x, y));
        EXPECT_EQ(x, gx * 3 / 2);
        EXPECT_EQ(y, 60 + gy * 3 / 2);
        ASSERT_TRUE(m_updater.ClientToGame(x, y));
        EXPECT_EQ(x, gx);
        EXPECT_EQ(y, gy);
    }
    int x = 100, y = 30;  // in the black band above the picture
    EXPECT_FALSE(m_updater.ClientToGame(x, y));
    // The picture covers rows 60 to 1139, so 1140 is the first row below it and already outside.
    x = 100, y = 1140;
    EXPECT_FALSE(m_updater.ClientToGame(x, y));
    // Game columns run from 0 to 1279; 1280 is the first one refused.
    x = 1280, y = 100;  // right of the game
    EXPECT_FALSE(m_updater.GameToClient(x, y));
}

}  // namespace
}  // namespace kolm0
