// scene_frame: one frame of a whole scene through the scene view on the
// OpenGL device (headless EGL pbuffer) at 1280 x 720 in render mode 3 with
// shadows, depth of field and ambient occlusion: a ground, a box, a skinned
// column posed by its motion, a billboard, a line list and a background
// image. Ours is the view's Build and Draw; the baseline drives the same
// drawables and passes straight through the renderer (the instance views'
// update, the draw-list sort, the shadow map, depth map, occlusion, main
// passes and depth of field), with the targets the view made. Both end the
// frame with glFinish. Cases scene_frame/ours and scene_frame/baseline (wall
// time); their ratio is the view's own cost.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/model/seal_model.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/drawing/shader_manager.h"
#include "foundation/worker_thread_manager.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/temp_folder.h"

namespace {

// The frame size is used for the context, engine, viewport, projection, render target and
// occlusion pass, so a change here reaches every one of them.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
using Pol = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;

// Copies the characters only, with no terminating zero, so an entry holds exactly the text given.
Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The constructor builds the scene in stages and returns at the first failure, which leaves ready
// false and the later pointers null. Folder, context and workers are members declared ahead of
// their users, and the destructor body tears those users down before any of the three goes.
struct Shared {
    testsupport::TempFolder folder{"veltorun-scene-bench"};
    testsupport::CEglTestContext context{kWidth, kHeight};
    engine3dtest::FakeDecoder* decoder = new engine3dtest::FakeDecoder;
    ISurfaceFactory* factory = new surfacefactory::CSurfaceFactory;
    std::unique_ptr<sealengine::CResourceManager> resources;
    sealengine::CGameTextureManager* textures = new sealengine::CGameTextureManager;
    thread::CWorkerThreadManager workers;
    graphengine::CGraphEngine* engine = nullptr;
    std::unique_ptr<sealengine::CShaderManager> shaders;
    std::unique_ptr<sealengine::CSealModel> model;
    std::unique_ptr<sealengine::CSealView> view;
    IRenderTexture* target = nullptr;
    bool ready = false;

    Shared() {
        using modeltest::Box;
        using modeltest::Material;
        auto* sky = new engine3dtest::CTestSurface(64, 48, true, false, 32);
        // Each row adds 2 to both middle bytes. Row 0 is 0xFF4060E0 and row 47 is 0xFF9EBEE0, so
        // neither byte carries into the next.
        sky->Fill([](int, int y) { return 0xFF4060E0u + static_cast<std::uint32_t>(y) * 0x00020200u; });
        decoder->Register("sky", sky);
        auto* leaf = new engine3dtest::CTestSurface(8, 8, true, true, 32);
        // Texels on every fourth diagonal are fully zero, 16 of the 64, so the billboard has holes
        // in its alpha.
        leaf->Fill([](int x, int y) { return (x + y) % 4 == 0 ? 0u : 0xFF30C040u; });
        decoder->Register("leaf", leaf);
        Pol::Model ground, box;
        ground.materials = {Material("Ground")};
        ground.objects = {Box("Ground", 0, {0, -22, 0}, {300, 2, 300}, 0xFF608040u)};
        box.materials = {Material("Wood")};
        box.objects = {Box("Box", 0, {-40, 0, 0}, {14, 14, 14}, 0xFFC08040u)};
        Pol::Model figure = modeltest::SkinnedColumn(3, 20, 6, "Figure");
        figure.materials = {Material("Skin")};
        const Bytes archive = testsupport::CQDRWriter::Write(
            {Entry("sky.bmp", B("IMGsky")), Entry("Leaf\\Leaf.png", B("IMGleaf")),
             Entry("Ground\\Ground.pol", Pol::Write(ground), 0), Entry("Box\\Box.pol", Pol::Write(box), 0),
             Entry("Figure\\Figure.pol", Pol::Write(figure), 0),
             Entry("Figure\\Pose.mot", testsupport::CMOTWriter::Write(testsupport::CMOTWriter::Simple(
                                           {"Root", "Bone1", "Bone2"}, {-1, 0, 1}, 31)))});
        if (!folder.Ok() || !context.IsValid() ||
            !folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())))
            return;
        // The resource manager is handed a decoder with one more reference, because the destructor
        // releases the decoder once itself, whether or not this line was reached.
        decoder->AddRef();
        resources = std::make_unique<sealengine::CResourceManager>(nullptr, decoder, factory, nullptr);
        if (!resources->OpenArchive(folder.SystemFolder()) || !workers.Start())
            return;
        textures->SetResourceManager(resources.get());
        resources->SetGameTextureManager(textures);
        // No window exists, so the handle is ignored and the device is made on the headless
        // context. The engine keeps a callback into this object and must not outlive it.
        engine = new graphengine::CGraphEngine(0, 1, nullptr, kWidth, kHeight, [this](platform::WindowHandle) {
            return platform::gpu::CreateOpenGLGpu(&context);
        });
        if (!engine->CreateDevice())
            return;
        engine->ResetRenderStates();
        shaders = std::make_unique<sealengine::CShaderManager>(engine, false, folder.SystemFolder());
        if (!shaders->Load() || !BuildScene())
            return;
        view = std::make_unique<sealengine::CSealView>(nullptr, &workers, shaders.get());
        view->SetResourceManager(resources.get());
        view->SetTextureManager(textures);
        view->SetThreadLoading(false);
        target = engine->CreateRenderTexture();
        // Order matters in this chain: Ours draws into target, so target must be created first.
        // The two untimed frames take first-use work out of the measurement, and they also leave
        // the view with the targets that Baseline borrows.
        ready = view->Init(engine, model.get()) && target && target->Create(kWidth, kHeight, 1, 1, 0, true) &&
                Ours() && Ours();
    }
    // Users go before what they use: the view before the model and shaders it points to, those
    // before the engine, and the resource manager before the factory and decoder it was given. The
    // null checks cover a constructor that returned early.
    ~Shared() {
        if (target)
            target->Release();
        view.reset();
        model.reset();
        shaders.reset();
        if (engine)
            engine->Release();
        resources.reset();
        factory->Release();
        decoder->Release();
    }
    // Needs the two managers already linked, since instances load from the archive here. A missing
    // motion or a failed first Update returns false, which keeps ready false.
    bool BuildScene() {
        model = std::make_unique<sealengine::CSealModel>(&workers);
        model->SetResourceManager(resources.get());
        model->SetTextureManager(textures);
        model->Reset();
        model->m_instances.SetResourceManager(resources.get());
        model->m_instances.SetTextureManager(textures);
        model->m_instances.SetBackground(false);
        model->m_viewport[2] = kWidth;
        model->m_viewport[3] = kHeight;
        // The 20.0f here, and the first two depth of field values below, are repeated as literals
        // in Baseline's depth of field call. Change both places together, or the two cases draw
        // different frames.
        model->m_projection.Setup(kWidth, kHeight, 0.1f, 20.0f, 60.0f);
        model->m_camera.m_y = 0.5f;
        model->m_camera.m_z = -3.0f;
        model->m_camera.m_angleX = -10.0f;
        model->m_renderMode = 3;
        model->m_shadowMode = 1;
        model->m_switches[2] = 1;
        model->m_dofOn = true;
        model->m_dofValues[0] = 3.0f;
        model->m_dofValues[1] = 1.5f;
        model->m_dofValues[2] = 2.0f;
        model->m_aoMode = 1;
        // Baseline passes this list to the occlusion pass, but writes the colour for Composite as
        // a literal. The first three values scaled to bytes give it: 0.1 * 255 rounds to 0x1A,
        // 0.05 * 255 to 0x0D, and 0 stays 0.
        model->m_sceneList1 = {0.1f, 0.05f, 0.0f, 0.02f, 3.0f, 0.05f, 0.4f, 5.0f, 15.0f};
        model->m_backCGs.SetName(0, "sky");
        model->m_backCGs.m_entries[0].m_scale = 20.0f;
        // The type is set before Load. A null name skips loading, as for the line list, whose
        // content comes from AddLine instead of the archive.
        const auto add = [&](int type, const char* name) {
            sealengine::CInstance* i = model->m_instances.GetInstance(model->m_instances.Add(&model->m_ground));
            i->SetType(type);
            i->SetBackground(false);
            if (name)
                i->Load(name);
            return i;
        };
        add(1, "Ground")->m_receivesShadows = true;
        add(1, "Box")->m_castsShadow = true;
        sealengine::CInstance* figure = add(2, "Figure");
        figure->m_castsShadow = true;
        if (!figure->LoadMotion("Pose"))
            return false;
        figure->m_motionState.m_frame = 15.0f;
        sealengine::CInstance* leaf = add(3, "Leaf");
        leaf->SetPosition(0.9f, 0.4f, -0.4f);
        // Corners run in rows, both at y = 0.25 and then both at y = -0.25, not around the
        // outline. They span a 0.5 by 0.5 square about the position.
        leaf->m_billboardCorners = {{-0.25f, 0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}};
        add(9, nullptr)->AddLine({-1.5f, -0.4f, -1.0f}, 0xFFFF2020u, {1.5f, -0.4f, -1.0f}, 0xFFFFFF20u);
        return model->m_instances.Update(0, 1);
    }

    bool Begin() { return engine->BeginScene() && target->BeginRender() && engine->ClearTargetAndDepth(0, 1.0f); }
    // Closes in the reverse order of Begin. glFinish runs even when closing failed, and it blocks
    // until the GPU is done, so the wall time includes the drawing and not just the queuing of
    // commands.
    bool End() {
        const bool ok = target->EndRender() && engine->EndScene();
        glFinish();
        return ok;
    }
    // Build runs before the scene is opened, as the instance update does in Baseline, and both are
    // given a step of 16.
    bool Ours() { return view->Build(16) && Begin() && view->Draw() && End(); }

    // The same frame without the view: the drawables updated and drawn and
    // the passes run over the targets the view holds.
    bool Baseline() {
        sealengine::CSealView& v = *view;
        sealengine::CRenderer& r = v.m_renderer;
        // Update, PrepareDraw and CollectDrawables run in this order, and the list is sorted once,
        // then reused by the depth map and main passes.
        if (!v.m_instanceViews.Update(model->m_instances, v.m_camera, model->m_debugMode, 16.0f, engine, 1))
            return false;
        v.m_instanceViews.PrepareDraw();
        sealengine::CDrawInstanceList list;
        v.m_instanceViews.CollectDrawables(list);
        list.Sort();
        sealengine::CSplitShadowMap& split = v.m_splitShadowMap;
        if (!Begin() || !split.Prepare(0, 0, v.m_sphereVolumes, 0.0f, 0.965f) || !split.BeginMap(0) ||
            !v.m_instanceViews.DrawShadows(engine, split.m_maps[0], 1) || !split.m_maps[0]->End())
            return false;
        // The depth map must be complete before the next steps, as both occlusion and depth of
        // field read its texture.
        if (!v.m_depthMap.BeginRender() || !engine->ClearTargetAndDepth(0, 1.0f) ||
            !list.Draw(sealengine::kPassDepthMap, &r, engine) || !v.m_depthMap.EndRender())
            return false;
        if (!v.m_aoFrame.Render(model->m_projection, engine, v.m_depthMap.m_texture, kWidth, kHeight,
                                model->m_sceneList1))
            return false;
        // The main passes go to an offscreen target because depth of field reads that picture
        // afterwards. The shadow texture is bound before the opaque pass. Occlusion is laid over
        // the opaque result before translucent and additive drawables, so it does not darken them.
        // Colour writes are off just for the depth-only pass and must be back on before the
        // translucent one.
        if (!v.m_dofTarget.BeginRender() || !engine->ClearTargetAndDepth(0, 1.0f) || !v.m_backCGs.Draw(engine) ||
            !split.m_maps[0]->m_blur.m_targetB.m_texture->SetToStage(5) ||
            !list.Draw(sealengine::kPassOpaque, &r, engine) || !r.EndShader() ||
            !v.m_aoFrame.Composite(engine, 0x1A0D00, false) || !engine->SetColourWrite(false) ||
            !list.Draw(sealengine::kPassDepthOnly, &r, engine) || !engine->SetColourWrite(true) ||
            !list.Draw(sealengine::kPassTranslucent, &r, engine) || !list.Draw(sealengine::kPassAdditive, &r, engine) ||
            !r.EndShader() || !v.m_dofTarget.EndRender())
            return false;
        // The third depth of field setting, 2.0 in the model, appears here as 0.002, a thousandth
        // of it.
        if (!v.m_dofFrame.Draw(engine, v.m_dofTarget.m_texture, v.m_depthMap.m_texture, 20.0f, 3.0f, 1.5f, 0.002f))
            return false;
        engine->ResetRenderStates();
        return End();
    }
};

// Built on the first call and shared by both cases, so they draw the same scene with the same
// view, and a failed set-up skips both.
Shared& Fixture() {
    static Shared shared;
    return shared;
}

template <bool kOurs>
void SceneFrame(benchmark::State& state) {
    Shared& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no OpenGL context or the scene could not be drawn");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!(kOurs ? f.Ours() : f.Baseline()))
            return state.SkipWithError("a frame failed");
        // Reports seconds for one frame, ending after glFinish. The library uses this value only
        // because the cases are registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

BENCHMARK_TEMPLATE(SceneFrame, true)->Name("scene_frame/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(SceneFrame, false)->Name("scene_frame/baseline")->UseManualTime()->Unit(benchmark::kMillisecond);
