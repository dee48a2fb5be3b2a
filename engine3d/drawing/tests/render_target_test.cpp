/*
 * Tests the renderer's texture filtering and the life cycle of a render target on a recording
 * device. Filtering is checked by comparing the logged calls with the same calls issued by hand on
 * a second engine. The target is taken through use before creation, success, a failed re-creation
 * and release, with its failure message read from the global error queue, which is accessed under
 * its lock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/render_target.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/tests/engine_test_support.h"

namespace {

// Gives each test a new device and an empty error queue, so the queue's size can be checked
// exactly.
class RendererDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_state = std::make_shared<platform::gpu::CRecordingState>();
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        sealengine::g_errorQueue.clear();
    }

    graphtest::CTestDXOption m_option;
    std::shared_ptr<platform::gpu::CRecordingState> m_state;
    graphtest::EnginePtr m_engine;
};

TEST_F(RendererDeviceTest, TextureFilteringSetsStagesZeroToFourAndTheSpecularStage) {
    sealengine::CRenderer renderer;
    // Set by hand so the outcome doesn't depend on what the device reports; setting 4 is then
    // expected to become filter 3 on stages 0 to 4.
    renderer.m_anisotropicSupported = true;
    renderer.m_maxAnisotropy = 8;
    m_state->ClearLog();
    EXPECT_TRUE(renderer.SetTextureFiltering(m_engine.get(), 4));
    const std::vector<std::string> made = m_state->log;

    // The same calls made directly on a fresh engine (an engine skips states
    // it has already set).
    auto state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::EnginePtr engine = graphtest::MakeRecordingEngine(state, &m_option);
    ASSERT_TRUE(engine->CreateDevice());
    state->ClearLog();
    for (int stage = 0; stage <= 4; ++stage)
        engine->SetSamplerFilter(stage, 3, true);
    engine->SetSamplerFilter(7, 1, false);
    engine->SetTextureClamp(7, true);
    // Guards the comparison below, which two empty logs would also satisfy.
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(made, state->log);
    EXPECT_TRUE(renderer.EndShader());
}

TEST_F(RendererDeviceTest, RenderTargetMadeOrReported) {
    sealengine::CRenderTarget target;
    // Before Create there is nothing to render to, so beginning fails, while ending is harmless
    // and succeeds.
    EXPECT_FALSE(target.BeginRender());
    EXPECT_TRUE(target.EndRender());

    ASSERT_TRUE(target.Create(0, 64, 32, 1, true, m_engine.get()));
    EXPECT_TRUE(target.m_created);
    EXPECT_EQ(target.m_width, 64);
    EXPECT_EQ(target.m_height, 32);
    EXPECT_TRUE(target.m_withDepth);
    EXPECT_EQ(target.m_texture->GetWidth(), 64);
    EXPECT_TRUE(target.BeginRender());
    EXPECT_TRUE(target.EndRender());

    // A format the device does not know.
    EXPECT_FALSE(target.Create(0, 64, 32, 99, false, m_engine.get()));
    EXPECT_FALSE(target.m_created);
    EXPECT_EQ(target.m_width, 0);
    {
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        // Has to end the test if the queue is empty, because the next check reads its first entry.
        ASSERT_EQ(sealengine::g_errorQueue.size(), 1u);
        EXPECT_EQ(
            sealengine::g_errorQueue[0],
            common::SJ(
                "レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります"));
        sealengine::g_errorQueue.clear();
    }
    target.Release();
    EXPECT_EQ(target.m_texture, nullptr);
    EXPECT_FALSE(target.BeginRender());
}

}  // namespace
