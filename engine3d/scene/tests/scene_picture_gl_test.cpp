// The whole scene drawn by the scene view on the EGL context: a ground, a
// box, a skinned figure posed at frame 15 of its motion, a billboard, a
// particle effect at frame 30, a line list and a background image, in
// render mode 1, in mode 3 with shadows, with depth of field and with
// ambient occlusion, each against its reviewed picture.
#include <gtest/gtest.h>

#include "engine3d/scene/instance.h"
#include "foundation/sjis_literal.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"

namespace {

using sealengine::CInstance;
using sealengine::CSealView;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class ScenePictureGlTest : public scenetest::SceneViewFixture {
protected:
    void SetUp() override {
        SceneViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The recording device goes; the scene draws on the EGL context.
        m_shaders.reset();
        m_engine.reset();
        m_context = std::make_unique<testsupport::CEglTestContext>(kWidth, kHeight);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kWidth, kHeight));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        m_shaders = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_shaders->Load());
        m_model = MakeModel();
        BuildScene();
        m_view = std::make_unique<CSealView>(nullptr, &m_workers, m_shaders.get());
        m_view->SetResourceManager(m_manager.get());
        m_view->SetTextureManager(m_textures);
        m_view->SetThreadLoading(false);
        ASSERT_TRUE(m_view->Init(m_engine.get(), m_model.get()));
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kWidth, kHeight, 1, 1, 0, true));
        ClearErrors();
    }
    void TearDown() override {
        if (m_target)
            m_target->Release();
        m_view.reset();
        m_model.reset();
        SceneViewFixture::TearDown();
        m_shaders.reset();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
    }

    CInstance* Add(int type, const char* name) {
        CInstance* instance = m_model->m_instances.GetInstance(m_model->m_instances.Add(&m_model->m_ground));
        instance->SetType(type);
        instance->SetBackground(false);
        if (name) {
            EXPECT_TRUE(instance->Load(name)) << name;
        }
        return instance;
    }
    void BuildScene() {
        m_model->m_instances.SetBackground(false);
        m_model->m_viewport[2] = kWidth;
        m_model->m_viewport[3] = kHeight;
        m_model->m_projection.Setup(kWidth, kHeight, 0.1f, 20.0f, 60.0f);
        m_model->m_camera.m_y = 0.5f;
        m_model->m_camera.m_z = -3.0f;
        m_model->m_camera.m_angleX = -10.0f;
        CInstance* ground = Add(CInstance::kModel, "Ground");
        ground->m_receivesShadows = true;
        CInstance* box = Add(CInstance::kModel, "Box");
        box->m_castsShadow = true;
        box->m_receivesShadows = true;
        box->m_yaw = 30.0f;
        CInstance* figure = Add(CInstance::kSkinnedModel, "Figure");
        ASSERT_TRUE(figure->LoadMotion("Pose"));
        figure->m_motionState.m_frame = 15.0f;
        figure->m_castsShadow = true;
        figure->SetPosition(0.3f, -0.5f, 0.2f);
        CInstance* leaf = Add(CInstance::kBillboard, "Leaf");
        leaf->SetPosition(0.9f, 0.4f, -0.4f);
        leaf->m_billboardCorners = {{-0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}};
        CInstance* effect = Add(CInstance::kEffect, "Fx\\Glint");
        effect->m_motionState.m_frame = 30.0f;
        effect->SetPosition(-0.6f, 0.5f, -0.5f);
        CInstance* lines = Add(CInstance::kLines, nullptr);
        lines->AddLine({-1.5f, -0.4f, -1.0f}, 0xFFFF2020u, {1.5f, -0.4f, -1.0f}, 0xFFFFFF20u);
        lines->AddLine({-1.5f, -0.4f, -1.0f}, 0xFFFF2020u, {-1.5f, 1.0f, 1.0f}, 0xFF20FF20u);
        m_model->m_backCGs.SetName(0, "sky");
        m_model->m_backCGs.m_entries[0].m_scale = 5.0f;
        // The pose at frame 15 (the motion does not play on).
        ASSERT_TRUE(m_model->m_instances.Update(0, 1));
    }
    // Draws the scene into the picture target and reads it back.
    std::vector<std::uint8_t> DrawPicture() {
        // Twice: a view shows its drawables from its second build on.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(m_view->Build(0)) << (Errors().empty() ? "" : Errors()[0]);
            EXPECT_TRUE(m_engine->BeginScene());
            EXPECT_TRUE(m_target->BeginRender());
            EXPECT_TRUE(m_engine->ClearTargetAndDepth(0xFF000000u, 1.0f));
            EXPECT_TRUE(m_view->Draw()) << (Errors().empty() ? "" : Errors()[0]);
            if (frame == 0) {
                EXPECT_TRUE(m_target->EndRender());
                EXPECT_TRUE(m_engine->EndScene());
            }
        }
        std::vector<std::uint8_t> pixels;
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        EXPECT_TRUE(m_target->EndRender());
        EXPECT_TRUE(m_engine->EndScene());
        return pixels;
    }
    void ExpectPicture(const char* name) {
        const std::vector<std::uint8_t> pixels = DrawPicture();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
        const testsupport::GoldenResult result =
            testsupport::CompareWithGolden(name, kWidth, kHeight, pixels, {3, 0.005});
        EXPECT_TRUE(result.matched) << result.message;
        // The colour count of the same scene: blue, green and red bytes of
        // every pixel, as in the picture read back.
        int counted[256] = {};
        ASSERT_TRUE(m_view->CountColours(counted));
        int expected[256] = {};
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                ++expected[pixels[i + k]];
        long long sum = 0;
        for (int n : counted)
            sum += n;
        EXPECT_EQ(sum, 3ll * kWidth * kHeight);
        EXPECT_TRUE(std::equal(std::begin(counted), std::end(counted), std::begin(expected)));
        EXPECT_TRUE(Errors().empty()) << Errors()[0];
    }

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    std::unique_ptr<sealengine::CSealModel> m_model;
    std::unique_ptr<CSealView> m_view;
    IRenderTexture* m_target = nullptr;
};

// Render mode 1 has no material programs: every drawable (models,
// billboards, effects, line lists) fails the draw with
// "非アルファインスタンス描画に失敗しました"; what mode 1 draws is the background.
TEST_F(ScenePictureGlTest, RenderMode1) {
    m_model->m_renderMode = 1;
    EXPECT_TRUE(m_view->Build(0));
    EXPECT_TRUE(m_view->Build(0));
    EXPECT_FALSE(m_view->Draw());
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), common::SJ("非アルファインスタンス描画に失敗しました"));
    ClearErrors();
    m_model->m_instances.Clear();
    m_model->m_backCGs.m_entries[0].m_scale = 3.0f;
    m_model->m_backCGs.m_entries[0].m_x = 64.0f;
    m_model->m_backCGs.m_entries[0].m_y = 48.0f;
    m_model->m_backCGs.SetCGNumber(1, 5);
    m_model->m_backCGs.m_entries[1].m_scale = 4.0f;
    m_model->m_backCGs.m_entries[1].m_alpha = 0.5f;
    ExpectPicture("engine3d_scene_mode1");
}

TEST_F(ScenePictureGlTest, RenderMode3WithShadows) {
    m_model->m_renderMode = 3;
    m_model->m_shadowMode = 1;
    m_model->m_shadowLightDirection[0] = 0.4f;
    m_model->m_shadowLightDirection[2] = 0.3f;
    ExpectPicture("engine3d_scene_mode3_shadows");
}

TEST_F(ScenePictureGlTest, DepthOfField) {
    m_model->m_renderMode = 3;
    m_model->m_switches[2] = 1;
    m_model->m_dofOn = true;
    m_model->m_dofValues[0] = 3.0f;
    m_model->m_dofValues[1] = 1.5f;
    m_model->m_dofValues[2] = 2.0f;
    ExpectPicture("engine3d_scene_dof");
}

TEST_F(ScenePictureGlTest, AmbientOcclusion) {
    m_model->m_renderMode = 3;
    m_model->m_aoMode = 1;
    m_model->m_sceneList1 = {0.1f, 0.05f, 0.0f, 0.02f, 3.0f, 0.05f, 0.4f, 5.0f, 15.0f};
    ExpectPicture("engine3d_scene_ao");
}

}  // namespace
