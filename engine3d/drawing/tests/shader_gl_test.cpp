/*
 * Runs the material shaders on a real OpenGL context and checks the pixels they produce. The
 * fixture creates an EGL context, an engine on it and a renderer, and opens a 64 by 64 render
 * target that stays open for the whole test. A test sets camera, light and options, clears the
 * target, draws through BeginShader and EndShader, and reads the target back. The result is
 * compared with a colour model on the CPU, with geometry worked out in the test or with a stored
 * picture. On a machine without EGL the tests are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shader_param.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "engine3d/drawing/drawables/sphere.h"
#include "engine3d/groundwork/sphere_volume.h"
#include "engine3d/scene/tests/material_scene.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"
#include "testing/material_model.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"

namespace {

using sealengine::CDrawParam;
using scenetest::kMaterialVertexKinds;
using scenetest::MaterialVertex;
using scenetest::AddQuad;
using scenetest::PerspectiveSixty;

// Several tests rely on this number: a 4 by 4 texture covers the target in blocks of 16 pixels,
// and one pixel is 2 / 64 wide in clip space.
constexpr int kTargetSize = 64;



// Owns everything a drawing test needs. Textures and vertex buffers made through its helpers are
// collected and released in TearDown, so tests can pass them around without keeping count of
// references.
class MaterialGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = std::make_unique<testsupport::CEglTestContext>(kTargetSize, kTargetSize);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        // The context is registered under the window handle before the engine is created with that
        // same handle.
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(
            new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kTargetSize, kTargetSize));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        ASSERT_TRUE(m_folder.Ok());
        m_factory = new surfacefactory::CSurfaceFactory;
        m_resources = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, m_factory, nullptr);
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        m_renderer = std::make_unique<sealengine::CRenderer>();
        ASSERT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_resources.get()));
        m_renderer->m_config.m_renderMode = 2;
        scenetest::SetTestLight(*m_renderer, 0.0f);
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kTargetSize, kTargetSize, 1, 1, 0, true));
        // The target stays bound from here to TearDown, so each test draws into it and reads from
        // it without binding anything.
        ASSERT_TRUE(m_target->BeginRender());
        // A plain starting state for flat quads. Tests that need culling or depth testing switch
        // them on themselves.
        m_engine->SetCullMode(0);
        m_engine->SetBlendType(0);
        m_engine->SetDepthTest(false);
        m_engine->SetDepthWrite(false);
        m_renderer->SetTextureFiltering(m_engine.get(), 1);
    }
    // Releases in the reverse order of creation: first the target and the other device objects,
    // then renderer and managers, then the engine, and the context last, because GL objects can
    // only be deleted while it exists.
    void TearDown() override {
        if (m_target) {
            m_target->EndRender();
            m_target->Release();
        }
        for (ITexture* t : m_textures)
            t->Release();
        for (IVertexBuffer* b : m_buffers)
            b->Release();
        m_renderer.reset();
        m_manager.reset();
        m_resources.reset();
        if (m_factory)
            m_factory->Release();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        // The error queue is global and guarded by this lock. It is emptied so that a failing test
        // does not pass its messages on to the next.
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        sealengine::g_errorQueue.clear();
    }

    // The eye is stored twice, in m_eye and within the view matrix, because the shaders receive it
    // as a constant of its own. Setting both here keeps them in step, which fog and highlights
    // depend on.
    void SetCamera(const math::Vector3& eye, const math::Vector3& at) {
        auto& p = m_renderer->m_param;
        p.m_eye[0] = eye.x;
        p.m_eye[1] = eye.y;
        p.m_eye[2] = eye.z;
        p.m_view = math::MatrixLookAt(eye, at, {0, 1, 0});
        p.m_projection = PerspectiveSixty();
        p.m_near = 0.5f;
        p.m_far = 200.0f;
    }

    // The function gives the colour of texel (x, y) as 0xAARRGGBB. The surface is released once
    // the texture has taken its content.
    ITexture* MakeTexture(int w, int h, bool alpha, const std::function<std::uint32_t(int, int)>& argb) {
        auto* surface = new testsupport::CTestSurface(w, h, true, alpha);
        surface->Fill(argb);
        ITexture* texture = m_engine->CreateTexture();
        EXPECT_TRUE(texture->CreateFromSurface(surface, false));
        surface->Release();
        m_textures.push_back(texture);
        return texture;
    }
    // The bytes are copied as they stand, so kMaterialVertexKinds has to describe exactly the
    // layout of MaterialVertex. A change to the struct needs the same change there.
    IVertexBuffer* MakeBuffer(const std::vector<MaterialVertex>& vertices) {
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        EXPECT_TRUE(buffer->Create(static_cast<int>(vertices.size()), kMaterialVertexKinds, 10, false));
        void* bytes = buffer->Lock();
        EXPECT_NE(bytes, nullptr);
        std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(MaterialVertex));
        EXPECT_TRUE(buffer->Unlock());
        m_buffers.push_back(buffer);
        return buffer;
    }
    // Draws triangles (three vertices each) with the draw's shader.
    void Draw(const std::vector<MaterialVertex>& vertices, const CDrawParam& param) {
        // The buffer stays alive until TearDown. A failing ASSERT leaves only this helper and not
        // the test that called it, so the picture is still compared afterwards.
        IVertexBuffer* buffer = MakeBuffer(vertices);
        ASSERT_TRUE(m_renderer->BeginShader(param));
        ASSERT_TRUE(buffer->SetStream());
        ASSERT_TRUE(buffer->DrawTriangleList(0, static_cast<int>(vertices.size() / 3)));
        ASSERT_TRUE(m_renderer->EndShader());
    }
    // Reads whatever target is bound. The result has four bytes a pixel in the order blue, green,
    // red, alpha, with the top row first.
    std::vector<std::uint8_t> Read() {
        std::vector<std::uint8_t> pixels;
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        return pixels;
    }
    // Reads the target at the moment of the call, so it belongs after the last draw.
    void ExpectGolden(const char* name) {
        const testsupport::GoldenResult result =
            testsupport::CompareWithGolden(name, kTargetSize, kTargetSize, Read(), {3, 0.005});
        EXPECT_TRUE(result.matched) << result.message;
    }

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    // True once the context is registered, so that TearDown does not unregister one that a skipped
    // test never had.
    bool m_registered = false;
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    testsupport::TempFolder m_folder;
    surfacefactory::CSurfaceFactory* m_factory = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
    IRenderTexture* m_target = nullptr;
    std::vector<ITexture*> m_textures;
    std::vector<IVertexBuffer*> m_buffers;
};

// Option sets of random draws, renderers and devices: every set Build makes
// is reachable.
std::vector<std::uint32_t> PairwiseOptionSets() {
    namespace key = sealengine::shaderkey;
    // Stands in for a texture where only its presence and its alpha flag matter. The two instances
    // are static, so the reference counting does nothing and returns a constant.
    struct Stub final : public ITexture {
        explicit Stub(bool alpha) : m_alpha(alpha) {}
        int AddRef() override { return 1; }
        int Release() override { return 1; }
        bool CreateFromSurface(ISurface*, bool) override { return true; }
        void Destroy() override {}
        bool Refresh() override { return true; }
        bool IsCreated() override { return true; }
        bool HasColour() override { return true; }
        bool HasAlpha() override { return m_alpha; }
        int GetTextureWidth() override { return 1; }
        int GetTextureHeight() override { return 1; }
        int GetWidth() override { return 1; }
        int GetHeight() override { return 1; }
        bool SetToStage(int) override { return true; }
        bool m_alpha;
    };
    static Stub alpha(true), plain(false);
    // A fixed seed, so that a run draws the same sequence as the one before and a failure can be
    // repeated.
    std::mt19937 random(67);
    auto coin = [&random] { return (random() & 1) != 0; };
    std::set<std::uint32_t> reachable;
    // Random draws stand in for a full list of combinations. Two coins joined with "or" come up
    // true three times in four, and with "and" once in four, which makes some options common and
    // others rare.
    for (int i = 0; i < 40000; ++i) {
        CDrawParam d;
        sealengine::CRenderParam r;
        d.m_baseTexture = coin() || coin() ? &alpha : nullptr;
        d.m_normalMap = coin() ? &alpha : coin() ? &plain : nullptr;
        d.m_lightMapTexture = coin() ? &alpha : nullptr;
        d.m_lappingTexture1 = coin() ? &alpha : nullptr;
        d.m_lappingTexture2 = coin() ? &alpha : nullptr;
        d.m_bumpMapping = coin();
        d.m_receivesShadow = coin();
        d.m_depthOutput = coin() && coin();
        d.m_softFogEdge = coin();
        d.m_skinned = coin();
        d.m_environmentMapping = coin();
        d.m_specularPower = coin() ? 8.0f : 0.0f;
        d.m_depthOffset = coin();
        d.m_grayscale = coin() ? 0.5f : 0.0f;
        d.m_skyDome = coin() && coin() && coin();
        d.m_edge = coin();
        d.m_lit = coin() || coin();
        r.m_shadowsOn = coin();
        r.m_fogLevel = coin();
        r.m_lightMapLevel = coin();
        r.m_specularLevel = coin();
        r.m_softFogEdgeLevel = coin();
        // Held at a value other than 0, so that the level and the draw's flag alone vary the soft
        // edge.
        r.m_softFogEdgeDistance = 1.0f;
        r.m_edge = coin() && coin();
        r.m_debugDisplay = static_cast<int>(random() % 4);
        sealengine::CShaderParam option;
        // Build can refuse a combination, and only accepted ones are counted. The set also removes
        // the many duplicates among 40000 tries.
        if (option.Build(d, r, 2, static_cast<int>(random() % 4), coin() || coin()))
            reachable.insert(option.GetOptionBits());
    }
    // Each option value as a number 0-71 (option × 4 + value; the shader
    // model as 0 or 1). A set is kept when it brings a pair of option values
    // not yet seen together, so every pair that occurs in a reachable set
    // occurs in a kept one.
    std::vector<std::uint32_t> shuffled(reachable.begin(), reachable.end());
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // One flag for each ordered pair of the 72 numbers, 18 options with 4 values each.
    std::vector<bool> seen(72 * 72, false);
    std::vector<std::uint32_t> chosen;
    for (std::uint32_t bits : shuffled) {
        // Room for 18 options. A longer kPreludeOrder would need this array and the 72s enlarged.
        int v[18];
        int n = 0;
        for (const key::Option& o : key::kPreludeOrder) {
            const int value = key::OptionValue(bits, o);
            // The option at position 2 with value 1 becomes 2 * 4 + 1 = 9. The shader model comes
            // as a multiple of 30 and is divided, since 30 itself would run into the numbers of
            // other options.
            v[n] = n * 4 + (o.shift == 3 ? value / 30 : value);
            ++n;
        }
        bool fresh = false;
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (!seen[v[a] * 72 + v[b]]) {
                    // Numbers rise with the option's position, so a pair is always stored with its
                    // smaller number first. The pair 1 and 9 is flag 1 * 72 + 9 = 81.
                    seen[v[a] * 72 + v[b]] = true;
                    fresh = true;
                }
        if (fresh)
            chosen.push_back(bits);
    }
    return chosen;
}

// Compiles and links both programs of each chosen option set with the real driver. The pairwise
// choice keeps the number of programs small while any two option values that can meet are still
// tried together.
TEST_F(MaterialGlTest, PairwiseOptionSetsCompileAndLink) {
    const std::vector<std::uint32_t> sets = PairwiseOptionSets();
    EXPECT_GT(sets.size(), 20u);
    // The picture does not matter here. The triangle only has to be a valid draw, because that is
    // what triggers linking.
    std::vector<MaterialVertex> triangle(3);
    triangle[1].x = 1;
    triangle[2].y = 1;
    IVertexBuffer* buffer = MakeBuffer(triangle);
    ASSERT_TRUE(buffer->SetStream());
    for (std::uint32_t bits : sets) {
        // The same option bits give the vertex key with 3 added and the pixel key with 7 added, so
        // the two stages agree on what passes between them.
        IVertexShader* vertex = m_manager->GetVertexShader(bits + 3);
        IPixelShader* pixel = m_manager->GetPixelShader(bits + 7);
        ASSERT_NE(vertex, nullptr) << std::hex << bits;
        ASSERT_NE(pixel, nullptr) << std::hex << bits;
        // Linking happens at the first draw with the pair.
        ASSERT_TRUE(vertex->Apply() && pixel->Apply());
        EXPECT_TRUE(buffer->DrawTriangleList(0, 1)) << "link failed: " << std::hex << bits;
        EXPECT_TRUE(pixel->End() && vertex->End());
        vertex->Release();
        pixel->Release();
    }
    std::printf("[ pairwise ] %zu option sets, %zu programs\n", sets.size(), sets.size() * 2);
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    // The streamed front() is evaluated only when the check fails, so it is never called on an
    // empty queue.
    EXPECT_TRUE(sealengine::g_errorQueue.empty()) << sealengine::g_errorQueue.front();
}

// The driver's log reaches the compile message.
TEST_F(MaterialGlTest, ACompileErrorCarriesTheDriversLog) {
    // The unknown name is there to be quoted: a driver that rejects it mentions it in its log, and
    // the test looks for it in the queued message.
    static const sealengine::ShaderSource broken{"broken_vs.glsl", "vec4 VertexMain() { return undefinedName; }\n"};
    sealengine::CShaderManager manager(m_engine.get(), false, m_folder.SystemFolder(),
                                       [](std::uint32_t) { return &broken; });
    EXPECT_EQ(manager.GetVertexShader(0x3), nullptr);
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    // Fatal, because the next statement reads the first message and needs it to exist.
    ASSERT_EQ(sealengine::g_errorQueue.size(), 1u);
    const std::string& message = sealengine::g_errorQueue[0];
    EXPECT_NE(message.find("broken_vs.glsl 0x00000003"), std::string::npos) << message;
    EXPECT_NE(message.find("undefinedName"), std::string::npos) << message;
}

// A textured quad with vertex colours, colour A and B, unlit, over the whole
// target: every pixel as the CPU model says, within 1.
TEST_F(MaterialGlTest, UnlitQuadMatchesTheCpuModel) {
    auto texel = [](int x, int y) -> std::uint32_t {
        // All channels stay within a byte. Texel (3, 3) has alpha 255 - 150 = 105, red 200, green
        // 105 and blue 30. Neighbouring texels differ clearly, so a shifted lookup cannot pass.
        const std::uint32_t a = 255 - static_cast<std::uint32_t>(x * 40 + y * 10);
        return a << 24 | static_cast<std::uint32_t>(60 * x + 20) << 16 | static_cast<std::uint32_t>(255 - 50 * y) << 8 |
               static_cast<std::uint32_t>(30 + 40 * ((x + y) % 3));
    };
    CDrawParam d;
    d.m_lit = false;
    d.m_baseTexture = MakeTexture(4, 4, true, texel);
    const float colourA[3] = {0.8f, 0.6f, 1.0f}, colourB[3] = {0.1f, 0.05f, 0.0f};
    std::copy(colourA, colourA + 3, d.m_colorA);
    d.m_colorAAlpha = 0.9f;
    std::copy(colourB, colourB + 3, d.m_colorB);
    // The model takes one texel for each block of 16 by 16 pixels, so stage 0 must not blend
    // neighbouring texels.
    m_engine->SetSamplerFilter(0, 0, false);
    // Corner colours affine in x and y, so both triangles interpolate one
    // plane: red 40 to 250 left to right, green 255 to 60 top to bottom,
    // alpha 255 - 100 x - 50 y.
    auto corner = [](float cx, float cy, int tx, int ty) {
        // tx and ty are 0 or 1 and pick the corner. The lower right one gets red 250, green 60 and
        // alpha 105, while blue is 200 throughout.
        MaterialVertex v;
        v.x = cx;
        v.y = cy;
        v.z = 0.5f;
        const std::uint32_t r = 40 + 210 * tx, g = 255 - 195 * ty, a = 255 - 100 * tx - 50 * ty;
        v.colour = a << 24 | r << 16 | g << 8 | 200;
        return v;
    };
    // Corners half a pixel up and left of the pixel edges, as every caller
    // places them: pixel (x, y) then samples at ((x + 0.5) / 64, (y + 0.5) / 64).
    const float h = 1.0f / kTargetSize;
    std::vector<MaterialVertex> quad;
    AddQuad(quad, corner(-1 - h, 1 + h, 0, 0), corner(1 - h, 1 + h, 1, 0), corner(-1 - h, -1 + h, 0, 1),
            corner(1 - h, -1 + h, 1, 1));
    m_engine->ClearTargetAndDepth(0, 1.0f);
    Draw(quad, d);
    const std::vector<std::uint8_t> pixels = Read();
    int worst = 0;
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x) {
            // The position of the pixel centre from 0 to 1. For x = 0 it is 0.0078, which makes
            // the interpolated red 40 + 210 * 0.0078, about 41.6.
            const float fx = (x + 0.5f) / kTargetSize, fy = (y + 0.5f) / kTargetSize;
            const std::uint32_t t = texel(x / 16, y / 16);
            const testsupport::MaterialRgba tex{((t >> 16) & 255) / 255.0f, ((t >> 8) & 255) / 255.0f,
                                                (t & 255) / 255.0f, (t >> 24) / 255.0f};
            const testsupport::MaterialRgba vertex{(40 + 210 * fx) / 255.0f, (255 - 195 * fy) / 255.0f,
                                                   200 / 255.0f, (255 - 100 * fx - 50 * fy) / 255.0f};
            const testsupport::MaterialRgba want =
                testsupport::UnlitMaterialColour(tex, vertex, colourA, 0.9f, colourB);
            const std::uint8_t* got = &pixels[(static_cast<std::size_t>(y) * kTargetSize + x) * 4];
            // Reordered to match the byte order of the pixels read back.
            const float channels[4] = {want.b, want.g, want.r, want.a};
            for (int c = 0; c < 4; ++c) {
                const int diff = std::abs(got[c] - static_cast<int>(std::lround(channels[c] * 255.0f)));
                worst = std::max(worst, diff);
                // Fatal, so that a wrong shader reports its first bad pixel and not thousands of
                // them.
                ASSERT_LE(diff, 1) << "pixel " << x << "," << y << " channel " << c << " got " << int(got[c]) << " want " << channels[c] * 255.0f;
            }
        }
    std::printf("[ unlit ] worst channel difference %d\n", worst);
}

// Draws the engine's own sphere, of radius 1 and seen from 2.6 away, with the test light and
// compares it with the stored picture.
TEST_F(MaterialGlTest, LitSphere) {
    SetCamera({0, 0, -2.6f}, {0, 0, 0});
    m_engine->ClearTargetAndDepth(0xFF404850, 1.0f);
    m_engine->SetCullMode(2);  // the sphere's back half stays hidden
    sealengine::CSphere* sphere = new sealengine::CSphere;
    ASSERT_TRUE(sphere->Create(m_engine.get()));
    ASSERT_TRUE(sphere->SetVolume(sealengine::CSphereVolume(0, 0, 0, 1)));
    ASSERT_TRUE(sphere->Draw(4, m_renderer.get(), m_engine.get()));
    // The sphere's Draw goes through the renderer and leaves the shader begun, so it is ended
    // here, before the picture is read.
    ASSERT_TRUE(m_renderer->EndShader());
    sphere->Release();
    ExpectGolden("engine3d_lit_sphere");
}

TEST_F(MaterialGlTest, DebugNormalsOfTheSphere) {
    SetCamera({0, 0, -2.6f}, {0, 0, 0});
    // Set before the draw, because the debug display is one of the inputs from which the shader
    // options are built.
    m_renderer->m_param.m_debugDisplay = 1;
    m_engine->ClearTargetAndDepth(0xFF000000, 1.0f);
    m_engine->SetCullMode(2);
    sealengine::CSphere* sphere = new sealengine::CSphere;
    ASSERT_TRUE(sphere->Create(m_engine.get()));
    ASSERT_TRUE(sphere->SetVolume(sealengine::CSphereVolume(0, 0, 0, 1)));
    ASSERT_TRUE(sphere->Draw(4, m_renderer.get(), m_engine.get()));
    ASSERT_TRUE(m_renderer->EndShader());
    // After EndShader the current key is back to 0. Tests that want to know the key used look in
    // m_pixelShaders.
    EXPECT_EQ(m_renderer->GetShader()->GetPixelKey(), 0u);  // ended
    sphere->Release();
    ExpectGolden("engine3d_debug_normals");
}

TEST_F(MaterialGlTest, SpecularPlane) {
    SetCamera({0, 1.5f, -1.5f}, {0, 0, 1.5f});
    // The light from behind the plane, high: its mirror image lies on it.
    m_renderer->m_param.GetLightParamList()->Values()[8] = 0.0f;
    // With the zero before it the direction is (0, -0.6, -0.8), already of length 1. Seen from (0,
    // 1.5, -1.5) its mirror image falls on the plane at z = 0.5: the ray runs 2 forward while
    // dropping 1.5, the same slope as 0.8 to 0.6.
    m_renderer->m_param.GetLightParamList()->Values()[9] = -0.6f;
    m_renderer->m_param.GetLightParamList()->Values()[10] = -0.8f;
    m_renderer->m_param.m_specularLevel = 1;
    CDrawParam d;
    // Divided by the exponent scale of 32 this gives 0.9375.
    d.m_specularPower = 30.0f;  // near the table's top row (exponent 32)
    d.m_specularColor[0] = d.m_specularColor[1] = d.m_specularColor[2] = 0.7f;
    m_engine->ClearTargetAndDepth(0xFF202020, 1.0f);
    auto corner = [](float x, float z) {
        MaterialVertex v;
        v.x = x;
        v.z = z;
        // The normal points straight up, as the plane lies at y = 0.
        v.nx = 0;
        v.ny = 1;
        v.nz = 0;
        v.colour = 0xFF6080A0;
        return v;
    };
    std::vector<MaterialVertex> plane;
    AddQuad(plane, corner(-3, 6), corner(3, 6), corner(-3, 0), corner(3, 0));
    Draw(plane, d);
    // The renderer has drawn with a single pixel shader, so the first entry of the map is the one
    // used. The current key could not be asked, as Draw has already ended the shader.
    EXPECT_EQ(m_renderer->GetShader()->m_pixelShaders.begin()->first, 0x40008Fu);
    ExpectGolden("engine3d_specular_plane");
}

// Five quads of equal size on screen at depths 4, 8, 16, 32 and 64. They share one colour, so
// differences between them in the picture come from the fog.
TEST_F(MaterialGlTest, QuadsRecedingIntoFog) {
    SetCamera({0, 0, 0}, {0, 0, 1});
    m_renderer->m_param.m_fogLevel = 1;
    m_engine->ClearTargetAndDepth(0xFF102040, 1.0f);
    // Tangent of 30 degrees, half the field of view. Multiplied by z it is half the visible height
    // at that depth.
    const float halfFov = std::tan(std::numbers::pi_v<float> / 6.0f);
    std::vector<MaterialVertex> quads;
    const float screenX[5] = {-0.64f, -0.32f, 0.0f, 0.32f, 0.64f};
    for (int k = 0; k < 5; ++k) {
        const float z = 4.0f * static_cast<float>(1 << k);  // 4 to 64
        // Position and size grow with z, and the perspective division cancels that growth. The
        // quad at z = 64 sits at x = 23.6 and is 9.6 wide, yet covers 0.51 to 0.77 of the half
        // screen.
        const float cx = screenX[k] * z * halfFov, half = 0.13f * z * halfFov;
        auto corner = [&](float dx, float dy) {
            MaterialVertex v;
            v.x = cx + dx * half;
            v.y = dy * half;
            v.z = z;
            v.colour = 0xFFE08030;
            return v;
        };
        AddQuad(quads, corner(-1, 1), corner(1, 1), corner(-1, -1), corner(1, -1));
    }
    CDrawParam d;
    Draw(quads, d);
    EXPECT_EQ(m_renderer->GetShader()->m_pixelShaders.begin()->first, 0x2087u);
    ExpectGolden("engine3d_fog_quads");
}

// A quad tilted away, with a checker base and a 4 × 4 grid of domes in the
// normal map (height in alpha), in each bump mode.
TEST_F(MaterialGlTest, NormalMappedQuadInBumpModes) {
    ITexture* base = MakeTexture(64, 64, false, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) != 0 ? 0xFFD0C8B0u : 0xFF907860u;
    });
    ITexture* normals = MakeTexture(64, 64, true, [](int x, int y) {
        // Position within one dome's 16 by 16 cell, from -0.9375 to 0.9375, taken at texel centres
        // so that the dome is symmetric.
        const float u = (static_cast<float>(x % 16) + 0.5f) / 16.0f * 2.0f - 1.0f;
        const float v = (static_cast<float>(y % 16) + 0.5f) / 16.0f * 2.0f - 1.0f;
        const float r = 0.8f, dx = u / r, dy = v / r, d2 = dx * dx + dy * dy;
        float n[3] = {0, 0, 1}, h = 0;
        // Inside the circle of radius 0.8 the surface is half a sphere. Outside it stays flat,
        // with height 0 and a normal of (0, 0, 1).
        if (d2 < 1.0f) {
            h = std::sqrt(1.0f - d2);
            const float l = std::sqrt(dx * dx + dy * dy + h * h);
            n[0] = dx / l;
            n[1] = dy / l;
            n[2] = h / l;
        }
        // Maps -1 to 1 onto 0 to 255. A component of 0 is 127.5 and rounds to 128.
        auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround((c * 0.5f + 0.5f) * 255.0f)); };
        // Height goes into alpha and the normal's x, y and z into red, green and blue.
        return static_cast<std::uint32_t>(std::lround(h * 255.0f)) << 24 | byte(n[0]) << 16 | byte(n[1]) << 8 |
               byte(n[2]);
    });
    SetCamera({0, 1.2f, -2.2f}, {0, 0, 0});
    // Both textures are shared by the three modes. The target is cleared for each, as each mode
    // has its own stored picture.
    for (int mode = 1; mode <= 3; ++mode) {
        m_renderer->m_config.m_bumpMode = mode;
        CDrawParam d;
        d.m_baseTexture = base;
        d.m_normalMap = normals;
        d.m_bumpMapping = true;
        d.m_bumpScale1 = 0.04f;
        d.m_bumpScale2 = 0.08f;
        m_engine->ClearTargetAndDepth(0xFF000000, 1.0f);
        // Lying on y = 0 facing up; u along x, v towards the camera.
        auto corner = [](float x, float z) {
            MaterialVertex v;
            v.x = x;
            v.z = z;
            v.nx = 0;
            v.ny = 1;
            v.nz = 0;
            return v;
        };
        std::vector<MaterialVertex> quad;
        AddQuad(quad, corner(-1.2f, 1.2f), corner(1.2f, 1.2f), corner(-1.2f, -1.2f), corner(1.2f, -1.2f));
        Draw(quad, d);
        // The map keeps the shaders of earlier modes too, so the test searches all its keys. The
        // mode is read from bits 17 and 18: 0x22009F shifted right by 17 is 0x11, whose low two
        // bits are 1.
        bool used = false;
        for (const auto& entry : m_renderer->GetShader()->m_pixelShaders)
            used = used || ((entry.first >> 17) & 3) == static_cast<std::uint32_t>(mode);
        EXPECT_TRUE(used) << mode;
        const char* names[] = {"", "engine3d_bump_mode1", "engine3d_bump_mode2", "engine3d_bump_mode3"};
        ExpectGolden(names[mode]);
    }
}

// A strip of three segments along x, its vertices on three palette slots
// (palette 5, 3, 1 of six bones), bent 45 degrees about (1, 0, 0): the
// covered pixels are those of the strip the bend predicts.
TEST_F(MaterialGlTest, ThreeBoneStripBent45Degrees) {
    auto& p = m_renderer->m_param;
    // With the view doing nothing, the projection alone maps world units to the target: x = -0.5
    // becomes -1 and x = 3.5 becomes 1.
    p.m_view = math::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // World x -0.5 to 3.5 and y -1 to 3 onto the target.
    p.m_projection = math::Matrix{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.01f, 0}, {-0.75f, -0.5f, 0.5f, 1}}};
    const float c = std::cos(std::numbers::pi_v<float> / 4), s = std::sin(std::numbers::pi_v<float> / 4);
    // Rotation by 45 degrees about z around the pivot (1, 0, 0).
    const math::Matrix bend{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {1 - c, -s, 0, 1}}};
    // The bones that the palette does not name move a vertex far off the target. A shader or
    // upload using the wrong bone would lose part of the strip instead of bending it slightly
    // wrong.
    const math::Matrix far = math::MatrixTranslation({9, 9, 9});
    const std::vector<math::Matrix> bones = {far, bend, far, bend, far,
                                             math::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}};
    // Slot 0 is bone 5, the identity. Slots 1 and 2 are bones 3 and 1, both holding the bend.
    const std::vector<int> palette = {5, 3, 1};
    const float halfWidth = 0.15f;
    // Per column x = 0..3: slots and weights.
    struct Column {
        // These are palette slots, not bone numbers.
        std::uint8_t a, b;
        float wa, wb, angle;  // the angle the blend predicts
    };
    // Column 1 mixes rest and bend half and half, which a blend of rotations turns into 22.5
    // degrees. Column 2 mixes two slots with the same bend and so must stay at the full 45.
    const Column columns[4] = {{0, 0, 1, 0, 0}, {0, 1, 0.5f, 0.5f, 22.5f}, {1, 2, 0.5f, 0.5f, 45}, {2, 2, 1, 0, 45}};
    std::vector<MaterialVertex> grid;
    std::vector<std::pair<float, float>> predicted;
    for (int x = 0; x < 4; ++x)
        for (int side = 0; side < 2; ++side) {
            MaterialVertex v;
            v.x = static_cast<float>(x);
            v.y = side == 0 ? halfWidth : -halfWidth;
            v.z = 0.5f;
            v.bones[0] = columns[x].a;
            v.bones[1] = columns[x].b;
            v.weights[0] = columns[x].wa;
            v.weights[1] = columns[x].wb;
            grid.push_back(v);
            // Rotates the vertex about the pivot (1, 0) by the predicted angle. The upper vertex
            // of column 2, at (2, 0.15), lands near (1.60, 0.81).
            const float a = columns[x].angle * std::numbers::pi_v<float> / 180, ca = std::cos(a), sa = std::sin(a);
            predicted.push_back({1 + (v.x - 1) * ca - v.y * sa, (v.x - 1) * sa + v.y * ca});
        }
    std::vector<MaterialVertex> strip;
    std::vector<std::array<int, 3>> triangles;
    for (int x = 0; x < 3; ++x) {
        // The grid holds two vertices a column, upper then lower, so column x starts at index 2 x.
        // The same triangles serve for drawing and for the prediction below.
        const int tl = 2 * x, bl = 2 * x + 1, tr = 2 * x + 2, br = 2 * x + 3;
        triangles.push_back({tl, tr, bl});
        triangles.push_back({tr, br, bl});
    }
    for (const auto& t : triangles)
        for (int i : t)
            strip.push_back(grid[i]);
    CDrawParam d;
    d.m_lit = false;
    d.m_skinned = true;
    d.m_boneMatrices = &bones;
    d.m_boneIndexList = &palette;
    m_engine->ClearTargetAndDepth(0xFF000000, 1.0f);
    Draw(strip, d);
    const std::vector<std::uint8_t> pixels = Read();

    // Pixel centre (i, j) in world units, and the signed distance in pixels
    // to the predicted strip (positive inside), from its triangles.
    const float pixel = 4.0f / kTargetSize;
    int checked = 0, covered = 0;
    for (int j = 0; j < kTargetSize; ++j)
        for (int i = 0; i < kTargetSize; ++i) {
            // Rows run downwards while world y runs upwards, hence the subtraction from 3.
            const float wx = -0.5f + (i + 0.5f) * pixel, wy = 3.0f - (j + 0.5f) * pixel;
            float best = -1e9f;
            // The distance inside a triangle is the smallest of its three edge distances, and the
            // strip as a whole takes the largest value among its triangles.
            for (const auto& t : triangles) {
                float inside = 1e9f;
                for (int e = 0; e < 3; ++e) {
                    const auto& a = predicted[t[e]];
                    const auto& b = predicted[t[(e + 1) % 3]];
                    const auto& o = predicted[t[(e + 2) % 3]];
                    const float ex = b.first - a.first, ey = b.second - a.second, len = std::hypot(ex, ey);
                    // The cross product divided by the edge length is the distance from the edge's
                    // line. Its sign depends on the winding, so it is flipped when the third
                    // vertex lies on the negative side, and positive then means inside for either
                    // winding.
                    float dist = (ex * (wy - a.second) - ey * (wx - a.first)) / len;
                    if ((ex * (o.second - a.second) - ey * (o.first - a.first)) < 0)
                        dist = -dist;
                    inside = std::min(inside, dist / pixel);
                }
                best = std::max(best, inside);
            }
            // Within 0.75 pixels of an edge, rounding decides whether the pixel is covered. Pixels
            // along the inner edges between triangles are left out too, which only lowers the
            // count.
            if (std::abs(best) < 0.75f)
                continue;  // an edge pixel either way
            // Offset 2 is the red byte. The target was cleared to black, so a bright value means
            // the strip covered the pixel.
            const bool lit = pixels[(static_cast<std::size_t>(j) * kTargetSize + i) * 4 + 2] > 128;
            ++checked;
            covered += best > 0 ? 1 : 0;
            EXPECT_EQ(lit, best > 0) << "pixel " << i << "," << j;
        }
    // Keeps the loop from passing on nothing: enough pixels must lie inside the strip, and most of
    // the 4096 must have been judged at all.
    EXPECT_GT(covered, 60);
    EXPECT_GT(checked, 3500);
}

// A cube over a plane: the cube cast into a 256 x 256 shadow map from the
// scene light, the plane drawn with the shadow option reading the blurred
// map at stage 5.
TEST_F(MaterialGlTest, ShadowedCubeOverPlane) {
    // Draws in two passes: the cube into the shadow map as seen from the light, then plane and
    // cube into the fixture's target, with the plane looking up the finished map.
    SetCamera({0, 3.0f, -3.5f}, {0, 0, 0});
    auto& P = m_renderer->m_param.GetLightParamList()->Values();
    P[8] = -0.3f;
    P[9] = -1.0f;
    P[10] = 0.2f;
    const scenetest::CubeOverPlane scene = scenetest::MakeCubeOverPlane();
    const std::vector<MaterialVertex>& cube = scene.cube;
    const std::vector<MaterialVertex>& plane = scene.plane;

    // The caster pass, nested inside the fixture's target.
    sealengine::CShadowMap map(m_engine.get());
    map.m_shaderManager = m_manager.get();
    ASSERT_TRUE(map.Create(4));
    math::Vector3 light{P[8], P[9], P[10]};
    // The shadow map gets a direction of length 1, while the light list keeps the raw values,
    // whose length is about 1.06.
    math::Vec3NormalizeInPlace(&light);
    map.m_lightDirection[0] = light.x;
    map.m_lightDirection[1] = light.y;
    map.m_lightDirection[2] = light.z;
    // The way from the eye (0, 3, -3.5) to the origin, matching the camera set above.
    map.m_cameraDirection[1] = -3.0f;
    map.m_cameraDirection[2] = 3.5f;
    sealengine::CSphereVolumeList spheres;
    // One sphere around (0, 0.3, 0) with radius 2.2 is what the map is fitted to.
    spheres.m_list = {{0, 0.3f, 0, 2.2f}};
    map.FitSphere(spheres);
    m_engine->SetCullMode(0);
    ASSERT_TRUE(map.Begin());
    ASSERT_TRUE(map.SetCasterTransform(nullptr, sealengine::IdentityMatrix(), false, nullptr));
    IVertexBuffer* casters = MakeBuffer(cube);
    ASSERT_TRUE(casters->SetStream());
    ASSERT_TRUE(casters->DrawTriangleList(0, static_cast<int>(cube.size() / 3)));
    // The map renders to a target of its own. After End the drawing goes to the fixture's target
    // again, which the clear and the draws below count on.
    ASSERT_TRUE(map.End());

    // The receivers.
    auto& render = m_renderer->m_param;
    render.m_shadowsOn = true;
    render.m_shadowValue = 0.6f;
    // BeginShader multiplies this matrix by the draw's world matrix and uploads the result in c12
    // to c15.
    render.m_shadows[0].m_shadowTexture = map.m_shadowTextureMatrix;
    // The test binds the blurred map to stage 5 itself, and it stays bound for both draws.
    ASSERT_TRUE(map.m_blur.m_targetB.m_texture->SetToStage(5));
    m_engine->SetSamplerFilter(5, 1, false);
    m_engine->SetTextureClamp(5, true);
    // The fixture starts with depth testing off, but here the cube has to cover the plane behind
    // it whatever the draw order.
    m_engine->SetDepthTest(true);
    m_engine->SetDepthWrite(true);
    m_engine->ClearTargetAndDepth(0xFF303840, 1.0f);
    CDrawParam receiver;
    receiver.m_receivesShadow = true;
    Draw(plane, receiver);
    // The cube is drawn with default parameters and so receives no shadow, not even its own.
    Draw(cube, CDrawParam{});
    ExpectGolden("engine3d_shadowed_cube");
}

}  // namespace
