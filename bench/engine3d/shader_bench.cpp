// The per-draw shader set-up on the recording device: BeginShader and
// EndShader of a lit, fogged, textured, skinned draw over a 24-entry palette
// (the two shaders current from the previous draw, as in a run of draws of
// one material), against the bare device calls the same draw needs: the
// registers worked out as plain arrays and uploaded in the same calls, the
// textures set. Both count the same device uploads; what differs is our
// option set, key selection, register assembly and the engine's caches.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader.h"
#include "engine3d/drawing/shader_manager.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/recording_gpu.h"
#include "testing/test_surface.h"

namespace {

struct Scene {
    Scene() {
        state = std::make_shared<platform::gpu::CRecordingState>();
        engine = graphtest::MakeRecordingEngine(state, &option);
        engine->CreateDevice();
        factory = new surfacefactory::CSurfaceFactory;
        resources = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, factory, nullptr);
        manager = std::make_unique<sealengine::CShaderManager>(engine.get(), false, "");
        manager->Load();
        renderer.Init(engine.get(), manager.get(), resources.get());
        renderer.m_config.m_renderMode = 2;
        renderer.m_param.m_fogLevel = 1;
        auto* light = new sealengine::CLightParamList;
        renderer.m_param.SetLightParamList(light);
        sealengine::ReleaseShared(light);
        auto* surface = new testsupport::CTestSurface(8, 8, true, false);
        texture = engine->CreateTexture();
        texture->CreateFromSurface(surface, false);
        surface->Release();
        for (int i = 0; i < 24; ++i) {
            bones.push_back(math::MatrixTranslation({0.1f * i, 0.0f, 0.0f}));
            palette.push_back(23 - i);
        }
        draw.m_baseTexture = texture;
        draw.m_skinned = true;
        draw.m_boneMatrices = &bones;
        draw.m_boneIndexList = &palette;
        state->log.reserve(1 << 16);
    }
    ~Scene() {
        renderer.m_shader.reset();
        manager.reset();
        resources.reset();
        texture->Release();
        factory->Release();
    }
    graphtest::CTestDXOption option;
    std::shared_ptr<platform::gpu::CRecordingState> state;
    graphtest::EnginePtr engine;
    surfacefactory::CSurfaceFactory* factory = nullptr;
    std::unique_ptr<sealengine::CResourceManager> resources;
    std::unique_ptr<sealengine::CShaderManager> manager;
    sealengine::CRenderer renderer;
    ITexture* texture = nullptr;
    std::vector<math::Matrix> bones;
    std::vector<int> palette;
    sealengine::CDrawParam draw;
};

void MaterialDrawSetup_ours(benchmark::State& st) {
    Scene scene;
    int n = 0;
    for (auto _ : st) {
        // A different world matrix each draw, so every upload reaches the device.
        scene.draw.m_world.m[3][0] = static_cast<float>(++n & 1023);
        if (!scene.renderer.BeginShader(scene.draw)) {
            st.SkipWithError("BeginShader failed");
            break;
        }
        if ((n & 4095) == 0)
            scene.state->ClearLog();
    }
    scene.renderer.EndShader();
}

void MaterialDrawSetup_baseline(benchmark::State& st) {
    Scene scene;
    platform::gpu::IGpuDevice* device = scene.engine->GetDevice();
    std::vector<float> transforms(12 * 4, 0.5f), upper((32 + 48 - 16) * 4, 0.25f), pixel(8 * 4, 0.125f);
    int n = 0;
    for (auto _ : st) {
        transforms[12] = static_cast<float>(++n & 1023);
        device->SetVertexShaderConstantF(0, transforms.data(), 12);
        device->SetVertexShaderConstantF(16, upper.data(), static_cast<int>(upper.size() / 4));
        device->SetPixelShaderConstantF(0, pixel.data(), 8);
        scene.texture->SetToStage(0);
        benchmark::DoNotOptimize(transforms.data());
        if ((n & 4095) == 0)
            scene.state->ClearLog();
    }
}

}  // namespace

BENCHMARK(MaterialDrawSetup_ours)->Name("MaterialDrawSetup/ours");
BENCHMARK(MaterialDrawSetup_baseline)->Name("MaterialDrawSetup/baseline");
