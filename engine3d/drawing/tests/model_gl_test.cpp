// Model drawables on the EGL context: exact unlit colours, reviewed pictures
// of the lit static and skinned models, bind pose against the static model,
// redraw after device loss and line colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <numbers>

#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "graphics/graph_engine.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"
#include "testing/material_model.h"

namespace modeltest {
namespace {

// The fixtures bring up a graphics engine on an EGL context, draw model, skinned and line objects
// into an off-screen target and read its pixels back. Those pixels are then held against computed
// colours, stored pictures or an earlier read. The base fixture opens the target in SetUp and
// leaves it open, so clearing, drawing and reading all act on it until TearDown. A model frame
// follows a fixed order: update or skin the object, set its mesh draw parameters, clear, draw the
// passes, then read. The camera set on the renderer feeds both the drawing and the pixel lookup,
// so it has to be in place before the update.
constexpr int kSize = 128;

// Builds a row-vector projection with a 60 degree field of view: ys is 1/tan(30°), about 1.732, on
// both axes because the target is square. Depth 0.1 maps to 0 and depth 50 to 1 after the divide
// by w, which takes the view-space z.
math::Matrix Perspective() {
    const float zn = 0.1f, zf = 50.0f, ys = 1.0f / std::tan(std::numbers::pi_v<float> / 6.0f);
    return math::Matrix{{{ys, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
}

testsupport::CTestSurface* Checker(std::uint32_t a, std::uint32_t b, bool alpha) {
    auto* surface = new testsupport::CTestSurface(8, 8, true, alpha, 32);
    // Integer division groups the texels into 2 by 2 squares. Texel (0,0) gives sum 0 and colour
    // b, texel (2,0) gives sum 1 and colour a, texel (2,2) gives sum 2 and b again.
    surface->Fill([a, b](int x, int y) { return ((x / 2 + y / 2) % 2) ? a : b; });
    return surface;
}

class ModelGlTest : public ::testing::Test {
protected:
    // Only the two textures with alpha below 0xFF in their colours are created with the alpha
    // flag. Half of the leaf squares are fully transparent, while both glass colours are partly
    // so.
    ModelGlTest()
        : m_world({{"wood", Checker(0xFFB07840u, 0xFF805020u, false)},
                   {"glass", Checker(0x8040A0FFu, 0x6080C0FFu, true)},
                   {"glow", Checker(0xFFFF6020u, 0xFFC0A000u, false)},
                   {"leaf", Checker(0xFF30C040u, 0x00000000u, true)}}) {}
    // Each step needs the one before it: the context is registered under the window handle before
    // the engine is built on that handle, and the shader manager and renderer are then built on
    // the engine. A skip or fatal failure leaves SetUp early, but gtest still runs TearDown, which
    // therefore has to cope with a half-built fixture.
    void SetUp() override {
        ASSERT_TRUE(m_world.Ok());
        m_context = std::make_unique<testsupport::CEglTestContext>(kSize, kSize);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        // Tells TearDown that there is a registration to undo, since a skip above returns before
        // this point.
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kSize, kSize));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_world.Folder());
        ASSERT_TRUE(m_manager->Load());
        m_renderer = std::make_unique<sealengine::CRenderer>();
        ASSERT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_world.Resources()));
        m_renderer->m_config.m_renderMode = 2;
        // The default light parameters.
        auto* light = new sealengine::CLightParamList;
        m_renderer->m_param.SetLightParamList(light);
        // Gives up the reference held since creation, now that the parameter block has been handed
        // the list.
        sealengine::ReleaseShared(light);
        SetCamera({0.0f, 0.4f, -2.2f}, {0.0f, 0.25f, 0.0f});
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kSize, kSize, 1, 1, 0, true));
        // Stays open for the whole test, as Read takes whatever render target the device has
        // bound.
        ASSERT_TRUE(m_target->BeginRender());
        // The result is dropped on purpose, so that messages from start-up do not count in the
        // check a test makes at its end.
        TakeErrors();
    }
    // Takes things down in reverse order of need: drawables, target and textures go while the
    // engine still exists, then renderer, shader manager and engine, and the context last because
    // the engine draws through it. After a skip the pointers are null and the drawable list is
    // empty, so the guards and the loop pass over them.
    void TearDown() override {
        for (sealengine::CDrawInstance* drawable : m_drawables)
            drawable->Release();
        m_drawables.clear();
        if (m_target) {
            m_target->EndRender();
            m_target->Release();
        }
        m_world.SurfaceTextures()->Clear();
        m_renderer.reset();
        m_manager.reset();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        TakeErrors();
    }
    // Sets eye, view, projection and depth range together. The near and far values repeat the
    // constants inside Perspective and must change with them.
    void SetCamera(const math::Vector3& eye, const math::Vector3& at) {
        auto& p = m_renderer->m_param;
        p.m_eye[0] = eye.x;
        p.m_eye[1] = eye.y;
        p.m_eye[2] = eye.z;
        p.m_view = math::MatrixLookAt(eye, at, {0, 1, 0});
        p.m_projection = Perspective();
        p.m_near = 0.1f;
        p.m_far = 50.0f;
    }
    // Hands the drawable to the fixture, which releases it once in TearDown. Callers may keep
    // using the returned pointer but must not release it themselves.
    template <typename T>
    T* Keep(T* drawable) {
        m_drawables.push_back(drawable);
        return drawable;
    }
    // Textures and buffers are made only after Create has taken in the model. The checks are
    // EXPECT rather than ASSERT because a fatal assertion returns void and cannot be used in a
    // function that returns a value.
    sealengine::CPolyObject* MakeStatic(sealengine::CPolyData* model) {
        auto* object = Keep(new sealengine::CPolyObject);
        EXPECT_TRUE(object->Create(model, true, m_world.SurfaceTextures()));
        EXPECT_TRUE(m_world.SurfaceTextures()->CreateTextures(m_engine.get(), false));
        EXPECT_TRUE(object->BuildBuffers(m_engine.get()));
        return object;
    }
    // The background reads back as the bytes 0x30, 0x28, 0x20 (blue, green, red), which other
    // tests compare with to tell drawn pixels from empty ones. A failed ASSERT in this or any
    // other helper ends only the helper, not the test that called it.
    void Clear() {
        ASSERT_TRUE(m_engine->ClearTargetAndDepth(0xFF202830u, 1.0f));
    }
    // The view's passes over a list of drawables: opaque, edge (when on),
    // translucent and additive, each list sorted as the view sorts it.
    void DrawPasses(const std::vector<sealengine::CDrawInstance*>& drawables, bool edge) {
        sealengine::CDrawInstanceList list;
        // Works on a copy, so sorting does not reorder the caller's vector.
        list.m_list = drawables;
        list.Sort();
        // Back faces (counter-clockwise on screen) culled.
        ASSERT_TRUE(m_engine->SetCullMode(2));
        ASSERT_TRUE(list.Draw(sealengine::kPassOpaque, m_renderer.get(), m_engine.get()));
        if (edge) {
            // The outline: the shell pushed out along the normals, its
            // facing sides culled so only the rim behind shows.
            m_renderer->m_param.m_edge = true;
            ASSERT_TRUE(m_engine->SetCullMode(1));
            ASSERT_TRUE(list.Draw(sealengine::kPassEdge, m_renderer.get(), m_engine.get()));
            ASSERT_TRUE(m_engine->SetCullMode(2));
            // The edge flag and the swapped culling apply to the outline pass alone; left on, they
            // would change the translucent and additive passes that follow.
            m_renderer->m_param.m_edge = false;
        }
        ASSERT_TRUE(list.Draw(sealengine::kPassTranslucent, m_renderer.get(), m_engine.get()));
        ASSERT_TRUE(list.Draw(sealengine::kPassAdditive, m_renderer.get(), m_engine.get()));
        ASSERT_TRUE(m_renderer->EndShader());
    }
    // Returns four bytes per pixel in the order blue, green, red, alpha, top row first, so pixel
    // (x, y) starts at (y * kSize + x) * 4. It reads the bound target, so it must be called
    // between BeginRender and EndRender.
    std::vector<std::uint8_t> Read() {
        std::vector<std::uint8_t> pixels;
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        return pixels;
    }
    void ExpectGolden(const char* name) {
        // Reads the target itself, so the picture compared is whatever was drawn last.
        const testsupport::GoldenResult result =
            testsupport::CompareWithGolden(name, kSize, kSize, Read(), {3, 0.005});
        EXPECT_TRUE(result.matched) << result.message;
    }
    // The pixel a model-space point lands on.
    std::pair<int, int> PixelOf(const math::Matrix& world, math::Vector3 p) {
        // Vectors are rows here, so the product runs world, view, projection from left to right.
        math::Matrix m;
        math::MatrixMultiply(world, m_renderer->m_param.m_view, &m);
        math::MatrixMultiplyInPlace(&m, m_renderer->m_param.m_projection);
        const math::Vector3 s = math::Vec3TransformCoord(m, p);
        // Maps -1..1 to 0..kSize and turns y over, because rows count downwards. For example (0.5,
        // 0.5) gives x = 1.5 * 0.5 * 128 = 96 and y = 0.5 * 0.5 * 128 = 32. Nothing is clamped, so
        // a point outside the view gives an index outside the picture.
        return {static_cast<int>(std::floor((s.x + 1.0f) * 0.5f * kSize)),
                static_cast<int>(std::floor((1.0f - s.y) * 0.5f * kSize))};
    }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives everything
    // below it.
    platform::dialog::CBoxRecorder m_recorder;
    ModelWorld m_world;
    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    // The engine is given this object's address, so it is declared ahead of the engine in order to
    // outlive it.
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
    // A bare pointer that TearDown closes and releases; null until SetUp has created the target.
    IRenderTexture* m_target = nullptr;
    std::vector<sealengine::CDrawInstance*> m_drawables;
};

TEST_F(ModelGlTest, UnlitVertexColoursTimesColourAPlusColourB) {
    // Four panels of their own vertex colours, no texture, no lighting.
    const std::uint32_t colours[4] = {0xFFFF8040u, 0xFF20C0F0u, 0xFF808080u, 0xFF00FF10u};
    Pol::Model pol;
    pol.materials = {Material("Plain")};
    for (int i = 0; i < 4; ++i) {
        // The panels are 13 units wide on a 14 unit pitch, which leaves a gap of one unit. Panel 0
        // spans x -14 to -1 and panel 1 spans 0 to 13, both with y from 0 to 13; panels 2 and 3
        // sit above them.
        const float x = static_cast<float>(i % 2) * 14.0f - 14.0f, y = static_cast<float>(i / 2) * 14.0f;
        pol.objects.push_back(Grid("Panel(nolighting)", 0, x, y, x + 13.0f, y + 13.0f, 0.0f, 1, colours[i]));
    }
    sealengine::CPolyData* model = m_world.Build(pol);
    ASSERT_NE(model, nullptr);
    sealengine::CPolyObject* object = MakeStatic(model);
    // The pairs are chosen so that no channel can pass 1: red reaches at most 0.6, green 1.0 and
    // blue 0.95. Clamping therefore cannot hide a wrong sum.
    const float colourA[4] = {0.5f, 1.0f, 0.75f, 1.0f}, colourB[4] = {0.1f, 0.0f, 0.2f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        object->m_mulColour[i] = colourA[i];
        object->m_addColour[i] = colourB[i];
    }
    ASSERT_TRUE(object->Update(m_renderer->m_param.m_view, m_renderer->m_param.m_projection, 0.0f));
    object->SetMeshDrawParams(false);
    Clear();
    DrawPasses({object}, false);
    const std::vector<std::uint8_t> pixels = Read();
    for (int i = 0; i < 4; ++i) {
        // The centre of the panel, with 0.0254 carrying grid units over to the model's own scale.
        // For panel 0, x is (-14 + 6.5) * 0.0254 = -0.1905 and y is 6.5 * 0.0254 = 0.1651.
        const float x = (static_cast<float>(i % 2) * 14.0f - 14.0f + 6.5f) * 0.0254f;
        const float y = (static_cast<float>(i / 2) * 14.0f + 6.5f) * 0.0254f;
        const auto [px, py] = PixelOf(object->m_world, {x, y, 0.0f});
        auto channel = [](std::uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
        const testsupport::MaterialRgba vertex{channel(colours[i], 16), channel(colours[i], 8), channel(colours[i], 0), 1};
        // Panel 0 is 0xFF, 0x80, 0x40, so red is 255 * 0.5 + 25.5 = 153, green stays 128 and blue
        // is 64 * 0.75 + 51 = 99.
        const testsupport::MaterialRgba expected =
            testsupport::UnlitMaterialColour({1, 1, 1, 1}, vertex, colourA, 1.0f, colourB);
        // A 9 by 9 block around the centre. A panel is roughly 16 pixels wide in this view, so the
        // block keeps clear of its rims.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const std::uint8_t* p = &pixels[static_cast<std::size_t>(((py + dy) * kSize + px + dx) * 4)];
                EXPECT_NEAR(p[2], expected.r * 255.0f, 1.0f) << "panel " << i;
                EXPECT_NEAR(p[1], expected.g * 255.0f, 1.0f) << "panel " << i;
                EXPECT_NEAR(p[0], expected.b * 255.0f, 1.0f) << "panel " << i;
            }
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ModelGlTest, LitStaticModelWithEdgesAndAfterDeviceLoss) {
    sealengine::CPolyData* model = m_world.Build(StaticScene(), kStaticSceneProperties);
    ASSERT_NE(model, nullptr);
    sealengine::CPolyObject* object = MakeStatic(model);
    object->m_edgeOn = true;
    object->m_rotation = sealengine::RotationY(0.5f);
    object->m_position[1] = 0.25f;
    // Both frames run through the same steps with the same inputs, so a difference between them
    // can come only from the device loss.
    auto frame = [&]() {
        ASSERT_TRUE(object->Update(m_renderer->m_param.m_view, m_renderer->m_param.m_projection, 16.0f));
        object->SetMeshDrawParams(false);
        sealengine::CDrawInstanceList meshes;
        object->AddToDrawList(meshes);
        // One entry for each separately drawn mesh, so the passes can sort and draw them one by
        // one.
        ASSERT_EQ(meshes.m_list.size(), 5u);
        Clear();
        DrawPasses(meshes.m_list, true);
    };
    frame();
    ExpectGolden("engine3d_model_static");
    const std::vector<std::uint8_t> before = Read();

    // A lost device: the next Update writes both buffers again.
    m_target->EndRender();
    m_engine->GetDevice()->SimulateLoss(platform::gpu::CooperativeLevel::kNotReset);
    ASSERT_TRUE(m_engine->WaitForDeviceReset());
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    ASSERT_TRUE(m_world.SurfaceTextures()->CreateTextures(m_engine.get(), false));
    ASSERT_TRUE(m_target->BeginRender());
    // Shows that the restore alone does not fill the buffers. Without this check the second frame
    // could pass without the refill in Update being exercised.
    EXPECT_FALSE(object->m_vertexBuffer->IsFilled());
    EXPECT_FALSE(object->m_indexBuffer->IsFilled());
    frame();
    // Compared byte for byte, with no tolerance, since the same device draws the same scene twice.
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}


class SkinnedGlTest : public ModelGlTest {
protected:
    // Model and motion are both built from these two values, so that their bones agree in number
    // and length.
    static constexpr int kBones = 60;
    static constexpr float kSegment = 1.5f;
    void SetUp() override {
        ModelGlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested again
        // before the renderer, which is then null, is used.
        if (IsSkipped())
            return;
        SetCamera({1.6f, 1.3f, -3.4f}, {-0.2f, 1.0f, 0.0f});
        m_model = m_world.Build(SkinnedColumn(kBones, kSegment, 8.0f));
        ASSERT_NE(m_model, nullptr);
        const Bytes mot = BendMotion(kBones, kSegment, 31, 0.1f);
        m_motion = new sealengine::CMotionData;
        ASSERT_TRUE(m_motion->Create(mot.data(), mot.size(), nullptr, 0));
    }
    void TearDown() override {
        // Null when SetUp was skipped or stopped early.
        if (m_motion)
            sealengine::ReleaseShared(m_motion);
        ModelGlTest::TearDown();
    }
    std::vector<math::Matrix> Pose(float frame) {
        std::vector<math::Matrix> pose;
        // Both sides of the blend are the same motion at the same frame, so the result is the
        // plain pose at that frame.
        sealengine::CMotionData::GetBlendedBoneMatrices(pose, *m_motion, frame, *m_motion, frame, 0.0f);
        return pose;
    }
    sealengine::CMotionObject* MakeSkinned() {
        auto* skinned = Keep(new sealengine::CMotionObject);
        EXPECT_TRUE(skinned->Create(m_model, false, m_world.SurfaceTextures()));
        EXPECT_TRUE(m_world.SurfaceTextures()->CreateTextures(m_engine.get(), false));
        EXPECT_TRUE(skinned->BuildBuffers(m_engine.get()));
        // Neutral settings: multiply by 1, add 0 and full alpha, so the model shows its own
        // material colours and can be compared with the static drawing.
        skinned->m_meshes.ApplyMeshMulDiffuse(nullptr, 0, {1, 1, 1, 1});
        skinned->m_meshes.ApplyMeshAddAmbient(nullptr, 0, {0, 0, 0, 0});
        skinned->m_meshes.ApplyMeshMulAlpha(nullptr, 0, 1.0f);
        skinned->m_meshes.ApplyMeshTextureAnime(nullptr, 0);
        return skinned;
    }
    // One whole frame for a given pose. It clears first, so it may be called repeatedly in a test
    // without the earlier pose showing through.
    void DrawSkinned(sealengine::CMotionObject* skinned, const std::vector<math::Matrix>& pose) {
        ASSERT_TRUE(skinned->Skin(pose, m_renderer->m_param.m_view, m_renderer->m_param.m_projection, 16.0f, 0.0f, 2));
        skinned->SetMeshDrawParams();
        Clear();
        DrawPasses({skinned}, false);
    }

    sealengine::CPolyData* m_model = nullptr;
    sealengine::CMotionData* m_motion = nullptr;
};

TEST_F(SkinnedGlTest, BentByItsMotionAtFrames0And15) {
    sealengine::CMotionObject* skinned = MakeSkinned();
    // The bind pose is the motion's first frame.
    std::vector<math::Matrix> inverseBind;
    // A matrix times its inverse is the identity, so at frame 0 the bones leave the vertices where
    // the model has them. At frame 15 only the change since frame 0 moves them.
    for (const math::Matrix& bind : Pose(0.0f)) {
        math::Matrix inverse;
        ASSERT_TRUE(math::MatrixInverse(bind, &inverse));
        inverseBind.push_back(inverse);
    }
    ASSERT_EQ(inverseBind.size(), static_cast<std::size_t>(kBones));
    skinned->SetInverseBindMatrices(inverseBind);
    DrawSkinned(skinned, Pose(0.0f));
    ExpectGolden("engine3d_model_skinned_frame0");
    DrawSkinned(skinned, Pose(15.0f));
    ExpectGolden("engine3d_model_skinned_frame15");
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(SkinnedGlTest, BindPoseWithoutInverseBindDrawsAsTheStaticModel) {
    sealengine::CPolyObject* still = MakeStatic(m_model);
    ASSERT_TRUE(still->Update(m_renderer->m_param.m_view, m_renderer->m_param.m_projection, 16.0f));
    still->SetMeshDrawParams(false);
    Clear();
    DrawPasses({still}, false);
    // Must be read before the skinned model is drawn, as both use the same target.
    const std::vector<std::uint8_t> expected = Read();

    sealengine::CMotionObject* skinned = MakeSkinned();
    DrawSkinned(skinned, Pose(15.0f));  // a bent pose, but no inverse bind matrices
    const std::vector<std::uint8_t> actual = Read();
    int beyond = 0, covered = 0;
    // Steps pixel by pixel and looks at the three colour bytes, leaving alpha out. A pixel counts
    // as different when its worst channel is off by more than 1.
    for (std::size_t i = 0; i < actual.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(static_cast<int>(actual[i + c]) - static_cast<int>(expected[i + c])));
        beyond += worst > 1;
        covered += expected[i] != 0x30 || expected[i + 1] != 0x28 || expected[i + 2] != 0x20;
    }
    // Up to 16384 / 200 = 81 pixels may differ, which leaves room for small differences along the
    // outlines.
    EXPECT_LE(beyond, kSize * kSize / 200);
    // More than 409 pixels must differ from the background; otherwise two empty pictures would
    // pass as equal.
    EXPECT_GT(covered, kSize * kSize / 40);  // the model covers a good part of the picture
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ModelGlTest, LinePixelsAreTheModulatedColours) {
    using sealengine::CLine;
    using sealengine::CPoint;
    // Looks straight along z, so lines of constant y fall on level pixel rows.
    SetCamera({0, 0, -2}, {0, 0, 0});
    // Horizontal lines of one colour each, start and end alike.
    const std::uint32_t colours[3] = {0xFFFF8000u, 0xFF40C0FFu, 0x80FFFFFFu};
    std::vector<CLine> lines;
    for (int i = 0; i < 3; ++i) {
        const float y = 0.3f - 0.3f * static_cast<float>(i);
        lines.emplace_back(CPoint(-0.5f, y, 0, colours[i]), CPoint(0.5f, y, 0, colours[i]));
    }
    auto* view = Keep(new sealengine::CLineListView);
    const float factor[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    ASSERT_TRUE(view->SetLines(m_engine.get(), lines, factor, true, true));
    Clear();
    m_engine->SetCullMode(0);
    ASSERT_TRUE(view->Draw(0, m_renderer.get(), m_engine.get()));
    ASSERT_TRUE(m_renderer->EndShader());
    const std::vector<std::uint8_t> pixels = Read();
    const std::uint32_t modulator = math::ColorToARGB({factor[0], factor[1], factor[2], factor[3]});
    for (int i = 0; i < 3; ++i) {
        // The expected value comes from the view's own Modulate, so this checks that the colour
        // reaches the screen unchanged, not the arithmetic of the modulation.
        const std::uint32_t expected = sealengine::CLineListView::Modulate(colours[i], modulator);
        // The lit row of the line around its middle.
        const auto [px, py] = PixelOf(sealengine::IdentityMatrix(), {0, 0.3f - 0.3f * static_cast<float>(i), 0});
        int found = -1;
        // Rasterising may put the line a row away from the computed one, so two rows on either
        // side are searched for the first pixel that is not background. The middle line, at y = 0,
        // is looked for in rows 62 to 66.
        for (int y = py - 2; y <= py + 2 && found < 0; ++y) {
            const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSize + px) * 4)];
            if (p[0] != 0x30 || p[1] != 0x28 || p[2] != 0x20)
                found = y;
        }
        ASSERT_GE(found, 0) << i;
        // The line runs about 27 pixels to each side of its middle (0.5 * 1.732 / 2 * 64), so 20
        // stays clear of the ends.
        for (int x = px - 20; x <= px + 20; ++x) {
            const std::uint8_t* p = &pixels[static_cast<std::size_t>((found * kSize + x) * 4)];
            EXPECT_EQ(p[2], (expected >> 16) & 0xFF) << i << " x " << x;
            EXPECT_EQ(p[1], (expected >> 8) & 0xFF) << i << " x " << x;
            EXPECT_EQ(p[0], expected & 0xFF) << i << " x " << x;
        }
    }
}


TEST_F(ModelGlTest, EveryVertexElementReachesItsProgram) {
    // One triangle over the whole target, its three vertices alike but for
    // the position, holding every element kind 1 to 10; a program shows the
    // element that c0.x names as its colour.
    struct Vertex {
        float x, y, z;
        float normal[3] = {0.25f, 0.5f, 0.75f};
        float tangent[3] = {0.125f, 0.375f, 0.625f};
        std::uint32_t colour = 0x80C04020u;
        std::uint32_t colour2 = 0x10E0A060u;
        float uv0[2] = {0.2f, 0.4f};
        float uv1[2] = {0.6f, 0.8f};
        float uv2[2] = {0.3f, 0.9f};
        std::uint8_t slots[4] = {10, 20, 30, 40};
        float weights[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    };
    // The vertices are copied as raw bytes, so the struct must have no padding: 36 bytes of
    // vectors, 8 of colours, 24 of texture coordinates, 4 of slots and 16 of weights make 88.
    static_assert(sizeof(Vertex) == 88);
    // These are clip-space corners. The long sides reach to 3, so the slanted edge passes through
    // (1, 1) and the whole square from -1 to 1 is covered.
    const Vertex vertices[3] = {{-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}};
    // The kinds stand in the same order as the struct's members; the copy below relies on that.
    const std::uint32_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    ASSERT_TRUE(buffer->Create(3, kinds, 10, false));
    std::memcpy(buffer->Lock(), vertices, sizeof vertices);
    ASSERT_TRUE(buffer->Unlock());
    // Adding 0.5 before the cast rounds the float constant to the intended whole number. Kind 9 is
    // divided by 255 because slots arrive as 0 to 255, while the target takes 0 to 1: slot 10 is
    // written as 10/255 and reads back as byte 10. The position passes straight through as clip
    // coordinates, with no camera.
    const std::string vertexText = R"(
vec4 VertexMain() {
    int k = int(vr_c[0].x + 0.5);
    vec4 v = vec4(0.0, 0.0, 0.0, 1.0);
    if (k == 2) v = vec4(vr_inNormal.xyz, 1.0);
    if (k == 3) v = vec4(vr_inTangent.xyz, 1.0);
    if (k == 4) v = vr_inColor0;
    if (k == 5) v = vr_inColor1;
    if (k == 6) v = vec4(vr_inTexCoord0.xy, 0.0, 1.0);
    if (k == 7) v = vec4(vr_inTexCoord1.xy, 0.0, 1.0);
    if (k == 8) v = vec4(vr_inTexCoord2.xy, 0.0, 1.0);
    if (k == 9) v = vr_inBlendIndices / 255.0;
    if (k == 10) v = vr_inBlendWeight;
    vr_Color0 = v;
    return vec4(vr_inPosition.xyz, 1.0);
}
)";
    const std::string pixelText = "vec4 PixelMain() { return vr_Color0; }\n";
    IVertexShader* vertexShader = m_engine->CreateVertexShader();
    IPixelShader* pixelShader = m_engine->CreatePixelShader();
    ASSERT_TRUE(vertexShader->Create(vertexText.data(), static_cast<int>(vertexText.size())))
        << vertexShader->GetCreateLog();
    ASSERT_TRUE(pixelShader->Create(pixelText.data(), static_cast<int>(pixelText.size())));
    // Culling, depth test and blending could each drop or alter the triangle. Blending matters
    // most, as several elements write an alpha below 1 that must land unmixed.
    m_engine->SetCullMode(0);
    m_engine->SetDepthTest(false);
    m_engine->SetBlendType(0);
    struct Case {
        int kind;
        float rgba[4];
    };
    // Kind 1, the position, has no case of its own because every draw depends on it to cover the
    // target.
    const Case cases[] = {
        {2, {0.25f, 0.5f, 0.75f, 1}},
        {3, {0.125f, 0.375f, 0.625f, 1}},
        {4, {0xC0 / 255.0f, 0x40 / 255.0f, 0x20 / 255.0f, 0x80 / 255.0f}},
        {5, {0xE0 / 255.0f, 0xA0 / 255.0f, 0x60 / 255.0f, 0x10 / 255.0f}},
        {6, {0.2f, 0.4f, 0, 1}},
        {7, {0.6f, 0.8f, 0, 1}},
        {8, {0.3f, 0.9f, 0, 1}},
        {9, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f}},
        {10, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        Clear();
        ASSERT_TRUE(vertexShader->Apply());
        ASSERT_TRUE(pixelShader->Apply());
        ASSERT_TRUE(vertexShader->SetConstantVector(0, static_cast<float>(c.kind), 0, 0, 0));
        ASSERT_TRUE(buffer->SetStream());
        ASSERT_TRUE(buffer->DrawTriangleList(0, 1));
        const std::vector<std::uint8_t> pixels = Read();
        // First pixel, centre (index 8256) and last pixel. The vertices share their element
        // values, so interpolation gives the same colour everywhere, and the two corners also
        // prove full coverage.
        for (const int at : {0, kSize * kSize / 2 + kSize / 2, kSize * kSize - 1}) {
            const std::uint8_t* p = &pixels[static_cast<std::size_t>(at) * 4];
            // A tolerance of 1 is needed because some values fall between two bytes, such as 0.3 *
            // 255 = 76.5.
            EXPECT_NEAR(p[2], c.rgba[0] * 255.0f, 1.0f) << "kind " << c.kind;
            EXPECT_NEAR(p[1], c.rgba[1] * 255.0f, 1.0f) << "kind " << c.kind;
            EXPECT_NEAR(p[0], c.rgba[2] * 255.0f, 1.0f) << "kind " << c.kind;
            EXPECT_NEAR(p[3], c.rgba[3] * 255.0f, 1.0f) << "kind " << c.kind;
        }
    }
    // The shaders are ended and released, and the buffer with them, while the engine that made
    // them is still alive; TearDown knows nothing of these objects.
    ASSERT_TRUE(pixelShader->End());
    ASSERT_TRUE(vertexShader->End());
    pixelShader->Release();
    vertexShader->Release();
    buffer->Release();
}

}  // namespace
}  // namespace modeltest
