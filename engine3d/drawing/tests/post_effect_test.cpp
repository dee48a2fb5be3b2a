/*
 * Runs the screen quad, blur, depth of field and ambient occlusion effects on a recording device,
 * then compares the vertices, pixel shader constants and draw calls they produced. An effect is
 * created from the fixture's engine and, where it needs shaders, its shader manager; after a pass
 * runs, the constants it left in the recorded state are read back through PixelReg. Because a
 * later pass overwrites the registers of an earlier one, some tests release a resource to stop an
 * effect halfway and see the earlier values. Reported errors collect in a queue that TakeErrors
 * empties, so a test can demand an exact list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/post_effect.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/drawing/screen_quad.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/groundwork/tests/error_queue.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/tests/engine_test_support.h"
#include "testing/temp_folder.h"

namespace {

using sealengine::CBlurBuffer;
using Vec4 = std::vector<float>;

using scenetest::TakeErrors;

// Mirrors the quad's vertex in memory: seven 4-byte fields, 28 bytes with no padding. That lets
// the test copy vertices out with memcpy and compare them with memcmp, so field order and types
// must match what the quad writes.
struct QuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// Holds one engine and shader manager per test. The manager is built from a raw engine pointer, so
// it is declared after the engine and reset in TearDown, before the engine goes away.
class PostEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        // Empties the queue so that messages left over from earlier work or from this setup don't
        // appear in a test's expected list.
        TakeErrors();
    }
    void TearDown() override {
        m_manager.reset();
        TakeErrors();
    }
    // Register r occupies floats r * 4 to r * 4 + 3; register 2, for example, is floats 8 to 11.
    Vec4 PixelReg(int r) const {
        return Vec4(m_state->pixelConstants.begin() + r * 4, m_state->pixelConstants.begin() + r * 4 + 4);
    }
    // Reads the four corners back through a lock on the quad's own buffer. If the lock gives null,
    // the test is marked failed but continues with zeroed vertices instead of copying from null.
    static std::vector<QuadVertex> Vertices(sealengine::CSprite& quad) {
        std::vector<QuadVertex> out(4);
        void* bytes = quad.m_vertexBuffer->Lock();
        EXPECT_NE(bytes, nullptr);
        if (bytes)
            std::memcpy(out.data(), bytes, sizeof(QuadVertex) * 4);
        quad.m_vertexBuffer->Unlock();
        return out;
    }
    // Returns a raw pointer that the caller must Release. A failed Create only records a failure,
    // so the pointer comes back either way.
    IRenderTexture* MakeTarget(int w, int h) {
        IRenderTexture* t = m_engine->CreateRenderTexture();
        EXPECT_TRUE(t->Create(w, h, 1, 1, 0, false));
        return t;
    }

    testsupport::TempFolder m_folder;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
};

TEST_F(PostEffectTest, ScreenQuadCornersShiftedHalfAPixelAndRewrittenAfterLoss) {
    sealengine::CSprite quad;
    ASSERT_TRUE(quad.Create(m_engine.get(), 0, 0, 40, 30, 0.625f, 0.46875f));
    EXPECT_TRUE(quad.m_created);
    // Each edge moves by half a pixel: 0 becomes -0.5, 40 becomes 39.5 and 30 becomes 29.5.
    const float x0 = -0.5f, y0 = -0.5f, x1 = 39.5f, y1 = 29.5f;
    // Strip order: top left, top right, bottom left, bottom right. The texture coordinates run
    // from 0 to the two values given to Create. All these numbers are exact in binary, so a byte
    // comparison is fair.
    const QuadVertex expected[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                    {x1, y0, 0.5f, 1, 0xFFFFFFFF, 0.625f, 0},
                                    {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 0.46875f},
                                    {x1, y1, 0.5f, 1, 0xFFFFFFFF, 0.625f, 0.46875f}};
    auto check = [&](const char* when) {
        const std::vector<QuadVertex> v = Vertices(quad);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::memcmp(&v[i], &expected[i], sizeof(QuadVertex)), 0) << when << " vertex " << i;
    };
    check("created");
    m_state->ClearLog();
    EXPECT_TRUE(quad.Draw());
    EXPECT_EQ(m_state->Count("DrawPrimitive 1 0 2"), 1u);  // a strip of two triangles

    // A lost device leaves the buffer empty; Restore writes the same vertices.
    m_state->device->SimulateLoss(platform::gpu::CooperativeLevel::kNotReset);
    // The engine's resources are released and restored before the quad's own Restore, which needs
    // a working device to write to.
    ASSERT_TRUE(m_engine->WaitForDeviceReset());
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    // The buffer object survives the reset but has no contents, and Draw must refuse it rather
    // than draw undefined corners.
    EXPECT_FALSE(quad.m_vertexBuffer->IsFilled());
    EXPECT_FALSE(quad.Draw());
    ASSERT_TRUE(quad.Restore(m_engine.get()));
    EXPECT_TRUE(quad.m_vertexBuffer->IsFilled());
    check("restored");

    quad.Release();
    EXPECT_FALSE(quad.m_created);
    EXPECT_EQ(quad.m_vertexBuffer, nullptr);
    EXPECT_TRUE(quad.Restore(m_engine.get()));  // nothing to restore
}

// Plain taps sit on whole texels, -(k / 2) to k / 2, with weight 0. Paired taps sit midway between
// two texels and weigh 2, except the centre at 0, which weighs 1. With k = 5 the paired offsets
// 1.5 and 3.5 stand for texels 1-2 and 3-4, so five taps span nine texels and the weights add up
// to 9.
TEST_F(PostEffectTest, BlurTapsPlainAndPaired) {
    struct Case {
        int k;
        bool paired;
        std::vector<float> offsets;
        std::vector<float> weights;
    };
    const Case cases[] = {
        {3, false, {-1, 0, 1}, {0, 0, 0}},
        {5, false, {-2, -1, 0, 1, 2}, {0, 0, 0, 0, 0}},
        {11, false, {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, true, {-1.5f, 0, 1.5f}, {2, 1, 2}},
        {5, true, {-3.5f, -1.5f, 0, 1.5f, 3.5f}, {2, 2, 1, 2, 2}},
        {11, true, {-9.5f, -7.5f, -5.5f, -3.5f, -1.5f, 0, 1.5f, 3.5f, 5.5f, 7.5f, 9.5f},
         {2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<sealengine::BlurTap> taps = sealengine::BlurTaps(c.k, c.paired);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(taps.size(), c.offsets.size()) << c.k;
        for (std::size_t i = 0; i < taps.size(); ++i) {
            EXPECT_EQ(taps[i].offset, c.offsets[i]) << c.k << " " << c.paired << " tap " << i;
            EXPECT_EQ(taps[i].weight, c.weights[i]) << c.k << " " << c.paired << " tap " << i;
        }

        // Blur uploads them per direction, divided by the source's size:
        // horizontally (offset / 32, 0, weight, 0), then vertically.
        CBlurBuffer blur;
        // Create looks up the pixel shader through this pointer, so it has to be set first.
        blur.m_shaderManager = m_manager.get();
        // Only the kernels the engine asks for have programs; the plain
        // 3, 5 and 11 exist as well.
        ASSERT_TRUE(blur.Create(1, 32, 8, c.k, m_engine.get(), false, c.paired)) << c.k;
        IRenderTexture* source = MakeTarget(32, 8);
        m_state->ClearLog();
        ASSERT_TRUE(blur.Blur(m_engine.get(), source, 32, 8));
        // After a complete blur the registers hold the vertical pass, which ran last. For offset
        // 3.5 and height 8 the second component is 0.4375. Sizes that are powers of two keep the
        // division exact, so equality is safe to demand.
        for (int i = 0; i < c.k; ++i)
            EXPECT_EQ(PixelReg(i), (Vec4{0, c.offsets[i] / 8, c.weights[i], 0})) << c.k << " tap " << i;
        EXPECT_EQ(m_state->Count("DrawPrimitive 1 0 2"), 2u);
        // Without target B the blur stops after the horizontal pass.
        blur.m_targetB.Release();
        EXPECT_FALSE(blur.Blur(m_engine.get(), source, 32, 8));
        // The horizontal values are now the last ones uploaded: offset 3.5 over width 32 gives
        // 0.109375 in the first component.
        for (int i = 0; i < c.k; ++i)
            EXPECT_EQ(PixelReg(i), (Vec4{c.offsets[i] / 32, 0, c.weights[i], 0})) << c.k << " tap " << i;
        source->Release();
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(PostEffectTest, BlurCreateFailures) {
    const std::string noManager = common::SJ("CBlurBuffer::Create()\nシェーダマネージャが設定されていません");
    const std::string noTarget =
        common::SJ("CBlurBuffer::Create()\nレンダーターゲットテクスチャの作成に失敗しました\n"
                   "ビデオカードがこのテクスチャフォーマットに対応していない可能性があります");
    const std::string targetOwn =
        common::SJ("レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります");
    const std::string noShader = common::SJ("ピクセルシェーダの作成に失敗しました");

    CBlurBuffer blur;
    m_state->ClearLog();
    EXPECT_FALSE(blur.Create(1, 32, 8, 5, m_engine.get(), true, false));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{noManager});
    // The manager is checked before anything is made, so a refused Create leaves no device calls
    // and no texture behind.
    EXPECT_EQ(m_state->Count("Create"), 0u);
    EXPECT_EQ(blur.m_targetA.m_texture, nullptr);

    blur.m_shaderManager = m_manager.get();
    // An unknown format produces two messages in a fixed order: the render target's own, then the
    // blur's.
    EXPECT_FALSE(blur.Create(99, 32, 8, 5, m_engine.get(), true, false));
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{targetOwn, noTarget}));

    // No program is named "ps_shadeoff7w.fx".
    EXPECT_FALSE(blur.Create(1, 32, 8, 7, m_engine.get(), false, true));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{noShader});
    EXPECT_FALSE(blur.Blur(m_engine.get(), static_cast<IRenderTexture*>(nullptr), 32, 8));

    // The three the engine uses.
    EXPECT_EQ(sealengine::BlurShaderName(5, true, false), "ps_shadeoff5g.fx");
    EXPECT_EQ(sealengine::BlurShaderName(11, false, true), "ps_shadeoff11w.fx");
    EXPECT_EQ(sealengine::BlurShaderName(3, false, true), "ps_shadeoff3w.fx");
    EXPECT_EQ(sealengine::BlurShaderName(5, false, false), "ps_shadeoff5.fx");
    // The same object is reused after the failed calls above, so a failed Create must not prevent
    // a later one from succeeding.
    for (auto [k, gaussian, paired] : {std::tuple{5, true, false}, {11, false, true}, {3, false, true}}) {
        ASSERT_TRUE(blur.Create(1, 32, 8, k, m_engine.get(), gaussian, paired));
        EXPECT_NE(blur.m_pixelShader, nullptr);
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

// Register 0 receives the distance, A, a computed scale and 0. For A = 10 and B = 2 the scale is
// 0.25 / 20 × (320 × 27.777777), about 111.1. If any of the three inputs is 0, the scale is 0
// instead of a division by zero.
TEST_F(PostEffectTest, DepthOfFieldConstants) {
    struct Case {
        float a, b, c;
        float s;
    };
    const float w = 320.0f;
    const Case cases[] = {
        {10.0f, 2.0f, 0.5f, 0.25f / 20.0f * (w * 27.777777f)},
        {0.0f, 2.0f, 0.5f, 0.0f},  // A × B = 0
        {10.0f, 0.0f, 0.5f, 0.0f},
        {10.0f, 2.0f, 0.0f, 0.0f},
    };
    // One object serves all cases, so the zero cases also show that the scale from the first draw
    // isn't kept.
    sealengine::CDOFFrame dof;
    ASSERT_TRUE(dof.Create(m_engine.get(), 320, 240, m_manager.get()));
    IRenderTexture* sharp = MakeTarget(320, 240);
    IRenderTexture* depth = MakeTarget(320, 240);
    for (const Case& c : cases) {
        ASSERT_TRUE(dof.Draw(m_engine.get(), sharp, depth, 150.0f, c.a, c.b, c.c));
        EXPECT_EQ(PixelReg(0), (Vec4{150.0f, c.a, c.s, 0.0f})) << c.a << " " << c.b;
    }
    sharp->Release();
    depth->Release();
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(PostEffectTest, AmbientOcclusionConstants) {
    sealengine::CProjection projection;
    projection.Setup(320, 240, 0.5f, 150.0f, 60.0f);
    // The view angle is in degrees and halved: 60 gives tan(30°), about 0.577.
    const float t = std::tan(60.0f * std::numbers::pi_v<float> / 180.0f * 0.5f);
    struct Case {
        std::vector<float> values;
        Vec4 c0;
    };
    const std::vector<float> nine = {0.2f, 0.3f, 0.4f, 0.05f, 2.0f, 0.1f, 0.9f, 1.0f, 3.0f};
    // Register 0 is S3, 1 / (S8 - S7), S8 and 0; the first case gives 1 / (3 - 1) = 0.5. Equal S7
    // and S8 give 0. An empty list counts as nine zeros.
    const Case cases[] = {
        {nine, {0.05f, 1.0f / 2.0f, 3.0f, 0.0f}},
        {{0, 0, 0, 0.05f, 2.0f, 0.1f, 0.9f, 3.0f, 3.0f}, {0.05f, 0.0f, 3.0f, 0.0f}},  // S8 = S7
        {{}, {0, 0, 0, 0}},
    };
    sealengine::CSSAOFrame ssao;
    EXPECT_FALSE(ssao.Create(320, 240, m_engine.get()));  // no manager
    ssao.m_shaderManager = m_manager.get();
    ASSERT_TRUE(ssao.Create(320, 240, m_engine.get()));
    IRenderTexture* depth = MakeTarget(320, 240);
    // Without the blur, Render stops after the occlusion pass: the
    // registers hold that pass's constants.
    ssao.m_blur.Release();
    for (const Case& c : cases) {
        EXPECT_FALSE(ssao.Render(projection, m_engine.get(), depth, 320, 240, c.values));
        EXPECT_EQ(PixelReg(0), c.c0);
        EXPECT_EQ(PixelReg(1), (Vec4{0.5f, 150.0f, 0, 0}));
        const Vec4 c2{t, t * 240.0f / 320.0f, 1.0f / t, 320.0f / (t * 240.0f)};
        // The tolerance scales with the expected value, as the tangent may be rounded differently
        // along the way.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(PixelReg(2)[i], c2[i], 1e-6f * std::abs(c2[i]));
        std::vector<float> S(9, 0.0f);
        std::copy(c.values.begin(), c.values.end(), S.begin());
        for (int i = 0; i < 24; ++i) {
            // The 24 samples form a spiral: S4 is the number of turns, and the radius grows from
            // S5 towards S6 without reaching it. With nine's values, sample 6 has angle π and
            // radius 0.1 + 6 × 0.8 / 24 = 0.3, so it lies at about (0, -0.3).
            const float angle = static_cast<float>(i) / 24 * S[4] * 2.0f * std::numbers::pi_v<float>;
            const float radius = S[5] + static_cast<float>(i) * (S[6] - S[5]) / 24;
            EXPECT_EQ(PixelReg(3 + i), (Vec4{std::sin(angle) * radius, std::cos(angle) * radius, 0, 0})) << i;
        }
    }
    // Creating again brings back the blur released above, so Render can now run to its end.
    ASSERT_TRUE(ssao.Create(320, 240, m_engine.get()));
    EXPECT_TRUE(ssao.Render(projection, m_engine.get(), depth, 320, 240, nine));
    // A zero field of view or height gives 0 where t or t × H divides.
    projection.Setup(320, 0, 0.5f, 150.0f, 60.0f);
    float c[sealengine::CSSAOFrame::kConstantCount][4];
    sealengine::CSSAOFrame::Constants(projection, nine, c);
    EXPECT_EQ(c[2][3], 0.0f);
    projection.Setup(320, 240, 0.5f, 150.0f, 0.0f);
    sealengine::CSSAOFrame::Constants(projection, nine, c);
    // At a zero angle t itself is 0, so both the third and fourth components would divide by it.
    EXPECT_EQ(c[2][2], 0.0f);
    EXPECT_EQ(c[2][3], 0.0f);
    for (float v : c[2])
        EXPECT_TRUE(std::isfinite(v));

    // The composite: the blurred occlusion through the sprite shader, blend
    // type 7 only in debug form.
    m_state->ClearLog();
    ASSERT_TRUE(ssao.Composite(m_engine.get(), 0x336699, false));
    EXPECT_EQ(m_state->Count("DrawPrimitive 1 0 2"), 1u);
    ASSERT_TRUE(ssao.Composite(m_engine.get(), 0x336699, true));
    depth->Release();
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

}  // namespace
