// Particle effects drawn on the EGL context through the renderer: reviewed
// pictures of the billboard effect at three frames and of the polygon
// particles, the two textures that share a name CRC, and a check that the
// pictures' tolerance catches a billboard one pixel off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine3d/scene/tests/particle_fixture.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "graphics/graph_engine.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"

namespace particletest {
namespace {

// This edge length serves the EGL context, the window, the render target and the pixel lookups
// alike. The reference pictures are compared at this size, so changing it needs new pictures.
constexpr int kSize = 256;
// Rasterisation here is exact: a channel step of 2 and one pixel in a
// thousand absorb rounding, while a quad shifted by a pixel changes its
// whole rim.
constexpr testsupport::GoldenTolerance kTolerance{2, 0.001};

// Row vectors are assumed: the 1 in the third row copies view z into w. With ys = 1 / tan(30
// degrees), about 1.732, the field of view is 60 degrees both ways, which fits the square target.
// Depth runs from 0 at zn to 1 at zf.
math::Matrix Perspective() {
    const float zn = 0.1f, zf = 50.0f, ys = 1.0f / std::tan(std::numbers::pi_v<float> / 6.0f);
    return math::Matrix{{{ys, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
}

class ParticleGlTest : public ::testing::Test {
protected:
    // An assertion or the skip leaves this method early, and gtest still calls TearDown, so every
    // member must stay valid to tear down when only part of this has run.
    void SetUp() override {
        ASSERT_TRUE(m_world.Ok());
        m_context = std::make_unique<testsupport::CEglTestContext>(kSize, kSize);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        // The context is registered under the test window before the engine is created for that
        // same window. The flag below lets TearDown undo only a registration that took place.
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kSize, kSize));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_world.m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        m_renderer = std::make_unique<sealengine::CRenderer>();
        ASSERT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_world.m_resources.get()));
        m_renderer->m_config.m_renderMode = 2;
        auto* light = new sealengine::CLightParamList;
        m_renderer->m_param.SetLightParamList(light);
        // Drops the reference held here once the parameters have the list; the local pointer must
        // not be used afterwards.
        sealengine::ReleaseShared(light);
        auto& p = m_renderer->m_param;
        // Eye, view matrix and near and far planes describe one camera and must change together.
        // Picture repeats the eye as a literal, and Perspective the 0.1 and 50.
        p.m_eye[2] = -3.0f;
        p.m_view = math::MatrixLookAt({0, 0, -3}, {0, 0, 0}, {0, 1, 0});
        p.m_projection = Perspective();
        p.m_near = 0.1f;
        p.m_far = 50.0f;
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kSize, kSize, 1, 1, 0, true));
        // Rendering stays open for the whole test and is closed in TearDown, so Picture can draw
        // and read back several times without reopening the target.
        ASSERT_TRUE(m_target->BeginRender());
        TakeErrors();
    }
    // Goes from the users down to what they use: views, target and textures first, then renderer,
    // shader manager and engine, and the GL context last, since releasing graphics objects may
    // still need it.
    void TearDown() override {
        m_views.clear();
        // Null when SetUp stopped before creating the target, as on a machine without EGL.
        if (m_target) {
            m_target->EndRender();
            m_target->Release();
        }
        m_world.m_surfaceTextures.Clear();
        m_renderer.reset();
        m_manager.reset();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        TakeErrors();
    }
    // The effect's view at the frame, drawn in every pass over a cleared target.
    std::vector<std::uint8_t> Picture(const std::string& effect, float frame) {
        sealengine::CInstance* instance = m_world.Effect(effect);
        // Each call builds a new view and keeps it in m_views until TearDown, so no picture
        // depends on what an earlier one left in its view.
        m_views.push_back(m_world.Built(instance, m_engine.get()));
        sealengine::CParticleEffectView& view = *m_views.back();
        const auto& p = m_renderer->m_param;
        // View and projection come from the renderer's parameters, so a test that alters them
        // before calling Picture changes the result. The eye, up and right vectors are fixed here.
        EXPECT_TRUE(view.Update(instance, true, frame, {0, 0, -3}, {0, 1, 0}, {1, 0, 0}, p.m_view, p.m_projection,
                                0.0f, m_engine.get()));
        view.PrepareDraw();
        EXPECT_TRUE(m_engine->ClearTargetAndDepth(0xFF181C28u, 1.0f));
        EXPECT_TRUE(m_engine->SetCullMode(0));
        for (int pass : {0, 4, 5})
            EXPECT_TRUE(view.Draw(pass, m_renderer.get(), m_engine.get())) << pass;
        // The shader is ended before the surface is read, so the readback comes after all drawing
        // of the three passes.
        EXPECT_TRUE(m_renderer->EndShader());
        std::vector<std::uint8_t> pixels;
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        return pixels;
    }
    void ExpectGolden(const char* name, const std::vector<std::uint8_t>& pixels) {
        const testsupport::GoldenResult result = testsupport::CompareWithGolden(name, kSize, kSize, pixels, kTolerance);
        EXPECT_TRUE(result.matched) << result.message;
    }
    // Blue, green, red of the pixel at (x, y).
    static std::array<int, 3> At(const std::vector<std::uint8_t>& pixels, int x, int y) {
        // Four bytes per pixel, rows packed without padding: (10, 2) starts at byte (2 * 256 + 10)
        // * 4 = 2088. Coordinates aren't checked, so they must lie within the target.
        const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSize + x) * 4)];
        return {p[0], p[1], p[2]};
    }

    platform::dialog::CBoxRecorder m_recorder;
    ParticleWorld m_world;
    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
    IRenderTexture* m_target = nullptr;
    std::vector<ViewPtr> m_views;
};

TEST_F(ParticleGlTest, BillboardEffectAtThreeFrames) {
    ExpectGolden("engine3d_particles_a_frame0", Picture("Fx\\A", 0));
    ExpectGolden("engine3d_particles_a_frame30", Picture("Fx\\A", 30));
    ExpectGolden("engine3d_particles_a_frame60", Picture("Fx\\A", 60));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ParticleGlTest, PolygonParticles) {
    ExpectGolden("engine3d_particles_b_frame30", Picture("Fx\\B", 30));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ParticleGlTest, TexturesSharingANameCrcShowTheirOwnColours) {
    const std::vector<std::uint8_t> pixels = Picture("Fx\\C", 0);
    ExpectGolden("engine3d_particles_shared_crc", pixels);
    // The left spot red, the right one green, each at its centre (x -0.5
    // and 0.5 at depth 3).
    const float ys = 1.0f / std::tan(std::numbers::pi_v<float> / 6.0f);
    // Projects x -0.5 at depth 3 by hand: 0.5 * 1.732 / 3 is 0.289, and (1 - 0.289) * 0.5 * 256
    // gives column 91. The right spot is its mirror image, column 164.
    const int left = static_cast<int>((1.0f - 0.5f * ys / 3.0f) * 0.5f * kSize);
    const int right = kSize - 1 - left;
    const auto red = At(pixels, left, kSize / 2), green = At(pixels, right, kSize / 2);
    EXPECT_GT(red[2], 200);
    EXPECT_LT(red[1], 80);
    EXPECT_GT(green[1], 200);
    EXPECT_LT(green[2], 80);
}

TEST_F(ParticleGlTest, ToleranceCatchesABillboardOnePixelOff) {
    // The projection moved by one pixel to the right after the divide.
    math::Matrix& projection = m_renderer->m_param.m_projection;
    // Adding a multiple of the w column to the x column survives the divide as a constant shift.
    // The clip range of 2 spans 256 pixels, so 2 / 256 is one pixel at any depth.
    for (int row = 0; row < 4; ++row)
        projection.m[row][0] += projection.m[row][3] * (2.0f / kSize);
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_particles_a_frame30", kSize, kSize, Picture("Fx\\A", 30), kTolerance);
    EXPECT_FALSE(result.matched);
    // 65536 / 1000 is 65 in integers, so at least 66 pixels must differ, just above the share that
    // kTolerance forgives.
    EXPECT_GT(result.differing, kSize * kSize / 1000);
}

}  // namespace
}  // namespace particletest
