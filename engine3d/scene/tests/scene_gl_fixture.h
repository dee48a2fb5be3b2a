// The scene view drawing on an EGL context into a 320 x 240 render texture:
// the recording device of SceneViewFixture makes way for a real one, with
// the engine's material programs loaded. A test builds its scene in
// BuildScene, before the view is made on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/scene/seal_view.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"

namespace scenetest {

class SceneGlFixture : public SceneViewFixture {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // Adds the test's instances to m_model.
    virtual void BuildScene() = 0;

    void SetUp() override {
        SceneViewFixture::SetUp();
        if (HasFatalFailure())
            return;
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
        m_view = std::make_unique<sealengine::CSealView>(nullptr, &m_workers, m_shaders.get());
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

    // The picture's whole area as the viewport, seen through a 60-degree
    // projection from 0.1 to 20; nothing of the scene drawn as background.
    void SetPictureView() {
        m_model->m_instances.SetBackground(false);
        m_model->m_viewport[2] = kWidth;
        m_model->m_viewport[3] = kHeight;
        m_model->m_projection.Setup(kWidth, kHeight, 0.1f, 20.0f, 60.0f);
    }

    // A new instance of `type` on the scene's ground, not part of the
    // background, with the model `name` loaded (none when null).
    sealengine::CInstance* AddInstance(int type, const char* name) {
        sealengine::CInstance* instance =
            m_model->m_instances.GetInstance(m_model->m_instances.Add(&m_model->m_ground));
        instance->SetType(type);
        instance->SetBackground(false);
        if (name) {
            EXPECT_TRUE(instance->Load(name)) << name;
        }
        return instance;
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

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    std::unique_ptr<sealengine::CSealModel> m_model;
    std::unique_ptr<sealengine::CSealView> m_view;
    IRenderTexture* m_target = nullptr;
};

}  // namespace scenetest
