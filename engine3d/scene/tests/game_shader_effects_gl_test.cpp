#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/post_effect.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "engine3d/scene/tests/material_scene.h"
#include "engine3d/drawing/shaders/shader_source.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/effect_shader_asm.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"
#include "testing/shader_assembler.h"
#include "testing/slk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"

// The shadowed scene, a skinned caster's shadow map and the blur post effect
// drawn twice: once from a game folder whose "Data\Shader.slk" holds the
// hand-written assembly of testing/effect_shader_asm.cpp (translated by the
// device), once from a folder without it (our GLSL). The two pictures agree
// within a small tolerance, and every shader the archive run asked for came
// from the archive.
namespace {

using sealengine::CDrawParam;
using scenetest::kMaterialVertexKinds;
using scenetest::MaterialVertex;

constexpr int kFxSize = 64;


// How two read-backs (four bytes a pixel) differ.
struct FxDifference {
    int worst = 0;     // the largest channel difference
    int beyond = 0;    // pixels with a channel differing by more than the limit
    std::string where;  // the first such pixel
};

FxDifference CompareFxPictures(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                               int limit) {
    FxDifference out;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int pixelWorst = 0;
        for (int ch = 0; ch < 4; ++ch)
            pixelWorst = std::max(pixelWorst, std::abs(int(a[i + ch]) - int(b[i + ch])));
        out.worst = std::max(out.worst, pixelWorst);
        if (pixelWorst > limit) {
            if (out.beyond == 0) {
                const int p = static_cast<int>(i / 4);
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): bgra %d %d %d %d against %d %d %d %d", p % width,
                              p / width, a[i], a[i + 1], a[i + 2], a[i + 3], b[i], b[i + 1], b[i + 2], b[i + 3]);
                out.where = text;
            }
            ++out.beyond;
        }
    }
    return out;
}

class GameShaderEffectsGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = std::make_unique<testsupport::CEglTestContext>(kFxSize, kFxSize);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kFxSize, kFxSize));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        ASSERT_TRUE(m_archiveFolder.Ok());
        ASSERT_TRUE(m_plainFolder.Ok());
        WriteArchive();
    }
    void TearDown() override {
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        sealengine::g_errorQueue.clear();
    }

    // Every key of the table, assembled, as "Data\Shader.slk" of the
    // archive folder.
    void WriteArchive() {
        testsupport::CSLKWriter writer;
        for (std::uint32_t key : testsupport::EffectShaderKeys()) {
            std::string error;
            const std::vector<std::uint8_t> bytes =
                testsupport::AssembleShaderBytes(testsupport::EffectShaderAssembly(key), &error);
            ASSERT_FALSE(bytes.empty()) << std::hex << "key 0x" << key << ": " << error;
            // The manager refuses vertex byte code silently: the device's
            // word on each key, with its log, says why a scene went wrong.
            const int length = static_cast<int>(bytes.size());
            if ((key & 0x4) != 0) {
                IPixelShader* shader = m_engine->CreatePixelShader();
                EXPECT_TRUE(shader->Create(bytes.data(), length))
                    << std::hex << "key 0x" << key << ": " << shader->GetCreateLog();
                shader->Release();
            } else {
                IVertexShader* shader = m_engine->CreateVertexShader();
                EXPECT_TRUE(shader->Create(bytes.data(), length))
                    << std::hex << "key 0x" << key << ": " << shader->GetCreateLog();
                shader->Release();
            }
            writer.AddStored(key, bytes);
        }
        ASSERT_TRUE(m_archiveFolder.Write("Data/Shader.slk", writer.Build()));
    }

    // A manager over the folder; the keys it looks up among our own GLSL
    // programs are added to `asked`.
    std::unique_ptr<sealengine::CShaderManager> MakeManager(const testsupport::TempFolder& folder,
                                                            std::set<std::uint32_t>* asked) {
        auto manager = std::make_unique<sealengine::CShaderManager>(
            m_engine.get(), false, folder.SystemFolder(), [asked](std::uint32_t key) {
                asked->insert(key);
                return sealengine::FindShaderSource(key);
            });
        EXPECT_TRUE(manager->Load());
        return manager;
    }

    // The engine's messages since the last call, emptied.
    static std::vector<std::string> TakeErrors() {
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        std::vector<std::string> errors;
        errors.swap(sealengine::g_errorQueue);
        return errors;
    }

    // The scene of the shadowed cube: a cube over a plane, the cube cast into
    // a 256 x 256 shadow map (blurred by "ps_shadeoff5g.fx") from the scene
    // light, the plane drawn with the shadow option reading the blurred map
    // at stage 5, the cube lit without it.
    std::vector<std::uint8_t> DrawShadowedCube(sealengine::CShaderManager* manager) {
        std::vector<std::uint8_t> pixels;
        auto* factory = new surfacefactory::CSurfaceFactory;
        auto resources = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, factory, nullptr);
        auto renderer = std::make_unique<sealengine::CRenderer>();
        IRenderTexture* target = m_engine->CreateRenderTexture();
        std::vector<IVertexBuffer*> buffers;
        DrawShadowedCubeWith(manager, renderer.get(), resources.get(), target, buffers, pixels);
        for (IVertexBuffer* b : buffers)
            b->Release();
        target->Release();
        renderer.reset();
        resources.reset();
        factory->Release();
        return pixels;
    }

    void DrawShadowedCubeWith(sealengine::CShaderManager* manager, sealengine::CRenderer* renderer,
                              sealengine::CResourceManager* resources, IRenderTexture* target,
                              std::vector<IVertexBuffer*>& buffers, std::vector<std::uint8_t>& pixels) {
        ASSERT_TRUE(renderer->Init(m_engine.get(), manager, resources));
        renderer->m_config.m_renderMode = 2;
        ASSERT_TRUE(target->Create(kFxSize, kFxSize, 1, 1, 0, true));
        ASSERT_TRUE(target->BeginRender());
        m_engine->SetCullMode(0);
        m_engine->SetBlendType(0);
        m_engine->SetDepthTest(false);
        m_engine->SetDepthWrite(false);
        renderer->SetTextureFiltering(m_engine.get(), 1);

        // A light from above, sky and ground ambient (no fog in this scene).
        auto* light = new sealengine::CLightParamList;
        auto& P = light->Values();
        std::fill(P.begin(), P.end(), 0.0f);
        const float values[20] = {
            1.0f,  1.0f,  0.0f, 0.0f,   // P0-P3: direct, ambient, -, wrap
            0.0f,  0.0f,  0.0f, 0.0f,   // P4-P7
            -0.3f, -1.0f, 0.2f,         // P8-P10: the light's direction
            1.0f,  0.95f, 0.9f,         // P11-P13: light colour
            0.30f, 0.35f, 0.45f,        // P14-P16: sky
            0.15f, 0.12f, 0.10f,        // P17-P19: ground
        };
        std::copy(values, values + 20, P.begin());
        auto& render = renderer->m_param;
        render.SetLightParamList(light);
        sealengine::ReleaseShared(light);
        const math::Vector3 eye{0, 3.0f, -3.5f};
        render.m_eye[0] = eye.x;
        render.m_eye[1] = eye.y;
        render.m_eye[2] = eye.z;
        render.m_view = math::MatrixLookAt(eye, {0, 0, 0}, {0, 1, 0});
        render.m_projection = scenetest::PerspectiveSixty();
        render.m_near = 0.5f;
        render.m_far = 200.0f;

        const scenetest::CubeOverPlane scene = scenetest::MakeCubeOverPlane();
        const std::vector<MaterialVertex>& cube = scene.cube;
        const std::vector<MaterialVertex>& plane = scene.plane;
        auto makeBuffer = [&](const std::vector<MaterialVertex>& vertices) {
            IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
            buffers.push_back(buffer);
            EXPECT_TRUE(buffer->Create(static_cast<int>(vertices.size()), kMaterialVertexKinds, 10, false));
            void* bytes = buffer->Lock();
            if (bytes != nullptr)
                std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(MaterialVertex));
            EXPECT_TRUE(buffer->Unlock());
            return buffer;
        };

        // The caster pass, nested inside the target.
        sealengine::CShadowMap map(m_engine.get());
        map.m_shaderManager = manager;
        ASSERT_TRUE(map.Create(4));
        math::Vector3 direction{P[8], P[9], P[10]};
        math::Vec3NormalizeInPlace(&direction);
        map.m_lightDirection[0] = direction.x;
        map.m_lightDirection[1] = direction.y;
        map.m_lightDirection[2] = direction.z;
        map.m_cameraDirection[1] = -3.0f;
        map.m_cameraDirection[2] = 3.5f;
        sealengine::CSphereVolumeList spheres;
        spheres.m_list = {{0, 0.3f, 0, 2.2f}};
        map.FitSphere(spheres);
        m_engine->SetCullMode(0);
        ASSERT_TRUE(map.Begin());
        ASSERT_TRUE(map.SetCasterTransform(nullptr, sealengine::IdentityMatrix(), false, nullptr));
        IVertexBuffer* casters = makeBuffer(cube);
        ASSERT_TRUE(casters->SetStream());
        ASSERT_TRUE(casters->DrawTriangleList(0, static_cast<int>(cube.size() / 3)));
        ASSERT_TRUE(map.End());

        // The receivers.
        render.m_shadowsOn = true;
        render.m_shadowValue = 0.6f;
        render.m_shadows[0].m_shadowTexture = map.m_shadowTextureMatrix;
        ASSERT_TRUE(map.m_blur.m_targetB.m_texture->SetToStage(5));
        m_engine->SetSamplerFilter(5, 1, false);
        m_engine->SetTextureClamp(5, true);
        m_engine->SetDepthTest(true);
        m_engine->SetDepthWrite(true);
        m_engine->ClearTargetAndDepth(0xFF303840, 1.0f);
        auto draw = [&](const std::vector<MaterialVertex>& vertices, const CDrawParam& param) {
            IVertexBuffer* buffer = makeBuffer(vertices);
            ASSERT_TRUE(renderer->BeginShader(param));
            ASSERT_TRUE(buffer->SetStream());
            ASSERT_TRUE(buffer->DrawTriangleList(0, static_cast<int>(vertices.size() / 3)));
            ASSERT_TRUE(renderer->EndShader());
        };
        CDrawParam receiver;
        receiver.m_receivesShadow = true;
        draw(plane, receiver);
        draw(cube, CDrawParam{});
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        EXPECT_TRUE(target->EndRender());
    }

    // A white cross (column 13, row 9) on black, 32 x 32, blurred both ways
    // by the blur of k taps; the read-back of the blurred target.
    std::vector<std::uint8_t> BlurCross(sealengine::CShaderManager* manager, int k, bool gaussian, bool paired) {
        std::vector<std::uint8_t> pixels;
        auto* surface = new testsupport::CTestSurface(kCrossSize, kCrossSize, true, true);
        surface->Fill([](int x, int y) { return x == kCrossColumn || y == kCrossRow ? 0xFFFFFFFFu : 0u; });
        ITexture* source = m_engine->CreateTexture();
        EXPECT_TRUE(source->CreateFromSurface(surface, false));
        surface->Release();
        {
            sealengine::CBlurBuffer blur;
            blur.m_shaderManager = manager;
            EXPECT_TRUE(blur.Create(1, kCrossSize, kCrossSize, k, m_engine.get(), gaussian, paired)) << k;
            EXPECT_TRUE(blur.Blur(m_engine.get(), source, kCrossSize, kCrossSize)) << k;
            if (blur.m_targetB.m_texture != nullptr && blur.m_targetB.m_texture->BeginRender()) {
                platform::gpu::IGpuDevice* device = m_engine->GetDevice();
                EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
                EXPECT_TRUE(blur.m_targetB.m_texture->EndRender());
            }
        }
        source->Release();
        return pixels;
    }

    // The shadow map (256 x 256, unblurred) of a skinned caster seen from
    // straight above, every square 0.2 above the ground: square A on slot 0
    // (the identity) at x -0.6..-0.2, z -0.2..0.2; square B at x and z
    // 0.3..0.6 weighed half and half on slots 1 and 2, turned +100 and -100
    // degrees about y, whose rotations lie on opposite sides (the blend
    // flips one: a half turn about y, putting B at -0.6..-0.3); square C,
    // 0.3 wide about the origin, on slot 3: turned 45 degrees and moved to
    // (0.5, -0.5), a diamond.
    std::vector<std::uint8_t> DrawSkinnedCaster(sealengine::CShaderManager* manager) {
        std::vector<std::uint8_t> pixels;
        sealengine::CShadowMap map(m_engine.get());
        map.m_shaderManager = manager;
        EXPECT_TRUE(map.Create(4));
        map.m_lightDirection[1] = -1.0f;
        map.m_cameraDirection[2] = 1.0f;
        sealengine::CSphereVolumeList spheres;
        spheres.m_list = {{0, 0, 0, 1}};
        map.FitSphere(spheres);

        std::vector<MaterialVertex> vertices;
        auto square = [&](float x0, float z0, float x1, float z1, std::uint8_t slot, std::uint8_t second) {
            for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x0, z1}, {x1, z0}, {x1, z1}, {x0, z1}}) {
                MaterialVertex v;
                v.x = x, v.y = 0.2f, v.z = z;
                v.bones[0] = slot;
                v.bones[1] = second;
                v.weights[0] = slot == second ? 1.0f : 0.5f;
                v.weights[1] = slot == second ? 0.0f : 0.5f;
                vertices.push_back(v);
            }
        };
        square(-0.6f, -0.2f, -0.2f, 0.2f, 0, 0);
        square(0.3f, 0.3f, 0.6f, 0.6f, 1, 2);
        square(-0.15f, -0.15f, 0.15f, 0.15f, 3, 3);
        auto turn = [](float degrees) {
            return math::MatrixFromQuaternion(
                math::QuaternionFromAxisAngle({0, 1, 0}, degrees * std::numbers::pi_v<float> / 180.0f));
        };
        math::Matrix moved = turn(45.0f);
        moved.m[3][0] = 0.5f;
        moved.m[3][2] = -0.5f;
        const std::vector<math::Matrix> bones = {sealengine::IdentityMatrix(), turn(100.0f), turn(-100.0f), moved};
        const std::vector<int> palette = {0, 1, 2, 3};

        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        EXPECT_TRUE(buffer->Create(static_cast<int>(vertices.size()), kMaterialVertexKinds, 10, false));
        void* bytes = buffer->Lock();
        if (bytes != nullptr)
            std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(MaterialVertex));
        EXPECT_TRUE(buffer->Unlock());
        m_engine->SetCullMode(0);
        m_engine->SetBlendType(0);
        if (map.Begin()) {
            EXPECT_TRUE(map.SetCasterTransform(&bones, sealengine::IdentityMatrix(), true, &palette));
            EXPECT_TRUE(buffer->SetStream());
            EXPECT_TRUE(buffer->DrawTriangleList(0, static_cast<int>(vertices.size() / 3)));
            EXPECT_TRUE(map.End());
            if (map.m_shadowTexture->BeginRender()) {
                platform::gpu::IGpuDevice* device = m_engine->GetDevice();
                EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
                EXPECT_TRUE(map.m_shadowTexture->EndRender());
            }
        } else {
            ADD_FAILURE() << "the shadow map did not begin";
        }
        buffer->Release();
        return pixels;
    }

    static constexpr int kCrossSize = 32;
    static constexpr int kCrossColumn = 13;
    static constexpr int kCrossRow = 9;

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    testsupport::TempFolder m_archiveFolder;
    testsupport::TempFolder m_plainFolder;
};

// The two runs of a scene: each manager's requests and messages, and that
// every key our GLSL run needed is in the archive.
struct FxRuns {
    std::set<std::uint32_t> askedPlain, askedArchive;
};

void ExpectEveryKeyFromTheArchive(const FxRuns& runs, const std::vector<std::string>& archiveErrors) {
    const std::vector<std::uint32_t> keys = testsupport::EffectShaderKeys();
    EXPECT_FALSE(runs.askedPlain.empty());
    for (std::uint32_t key : runs.askedPlain)
        EXPECT_TRUE(std::find(keys.begin(), keys.end(), key) != keys.end())
            << std::hex << "the scene needs key 0x" << key << ", which the archive lacks";
    // A key missing from the archive or refused by the device is reported;
    // our GLSL is not consulted while the archive is there.
    EXPECT_EQ(archiveErrors, std::vector<std::string>{});
    EXPECT_EQ(runs.askedArchive, std::set<std::uint32_t>{});
}

TEST_F(GameShaderEffectsGlTest, ShadowedCubeOverPlaneMatchesOurGlsl) {
    FxRuns runs;
    std::vector<std::uint8_t> plain, archive;
    {
        auto manager = MakeManager(m_plainFolder, &runs.askedPlain);
        plain = DrawShadowedCube(manager.get());
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
    {
        auto manager = MakeManager(m_archiveFolder, &runs.askedArchive);
        archive = DrawShadowedCube(manager.get());
    }
    ExpectEveryKeyFromTheArchive(runs, TakeErrors());
    ASSERT_EQ(plain.size(), std::size_t{kFxSize * kFxSize * 4});
    ASSERT_EQ(archive.size(), plain.size());

    // Within 2 a channel: the assembly orders some float work unlike our GLSL
    // (a reciprocal times in place of a division, the light's terms summed in
    // another order), which may move a channel across a rounding edge after
    // the lighting's products. On llvmpipe the two came out equal.
    const FxDifference d = CompareFxPictures(archive, plain, kFxSize, 2);
    EXPECT_EQ(d.beyond, 0) << "worst " << d.worst << ", first at " << d.where;
    const testsupport::GoldenResult golden =
        testsupport::CompareWithGolden("engine3d_game_shaders_shadowed_cube", kFxSize, kFxSize, archive, {2, 0.0});
    EXPECT_TRUE(golden.matched) << golden.message;
}

TEST_F(GameShaderEffectsGlTest, SkinnedCasterMatchesOurGlsl) {
    // The case means to blend two rotations of opposite sides.
    auto rotation = [](float degrees) {
        return math::QuaternionFromMatrix(math::MatrixFromQuaternion(
            math::QuaternionFromAxisAngle({0, 1, 0}, degrees * std::numbers::pi_v<float> / 180.0f)));
    };
    const math::Quaternion a = rotation(100.0f), b = rotation(-100.0f);
    ASSERT_LT(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w, 0.0f);

    FxRuns runs;
    std::vector<std::uint8_t> plain, archive;
    {
        auto manager = MakeManager(m_plainFolder, &runs.askedPlain);
        plain = DrawSkinnedCaster(manager.get());
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
    {
        auto manager = MakeManager(m_archiveFolder, &runs.askedArchive);
        archive = DrawSkinnedCaster(manager.get());
    }
    ExpectEveryKeyFromTheArchive(runs, TakeErrors());
    constexpr int kMap = 256;
    ASSERT_EQ(archive.size(), std::size_t{kMap * kMap * 4});
    ASSERT_EQ(plain.size(), archive.size());

    // Where the squares must be: the map's red (d; 255 where nothing is
    // cast) at world (x, z), column (x / 1.03 + 1) x 128, row (1 - z / 1.03)
    // x 128.
    auto red = [&](float x, float z) {
        const int column = static_cast<int>((x / 1.03f + 1.0f) * 128.0f);
        const int row = static_cast<int>((1.0f - z / 1.03f) * 128.0f);
        return archive[(row * kMap + column) * 4 + 2];
    };
    const int cast = static_cast<int>(std::lround((1.0 - 0.2) / 2.2 * 255.0));
    EXPECT_NEAR(red(-0.4f, 0.0f), cast, 2);     // A in place
    EXPECT_NEAR(red(-0.45f, -0.45f), cast, 2);  // B turned half round
    EXPECT_EQ(red(0.45f, 0.45f), 255);          // not left where it was
    EXPECT_NEAR(red(0.5f, -0.5f), cast, 2);     // C's centre
    EXPECT_NEAR(red(0.7f, -0.5f), cast, 2);     // a corner of the diamond
    EXPECT_EQ(red(0.64f, -0.36f), 255);         // a corner of the square it was

    // Within 1: the depth moments through another order of the same float
    // work, stored at 8 bits in the read-back. On llvmpipe: equal.
    const FxDifference d = CompareFxPictures(archive, plain, kMap, 1);
    EXPECT_EQ(d.beyond, 0) << "worst " << d.worst << ", first at " << d.where;
    const testsupport::GoldenResult golden =
        testsupport::CompareWithGolden("engine3d_game_shaders_skinned_caster", kMap, kMap, archive, {1, 0.0});
    EXPECT_TRUE(golden.matched) << golden.message;
}

TEST_F(GameShaderEffectsGlTest, BlurOfAWhiteCrossMatchesOurGlslAndTheModel) {
    struct Case {
        int k;
        bool gaussian, paired;
        const char* golden;
    };
    for (const Case& c : {Case{3, false, true, "engine3d_game_shaders_blur_3w"},
                          Case{5, true, false, "engine3d_game_shaders_blur_5g"}}) {
        SCOPED_TRACE(c.golden);
        FxRuns runs;
        std::vector<std::uint8_t> plain, archive;
        {
            auto manager = MakeManager(m_plainFolder, &runs.askedPlain);
            plain = BlurCross(manager.get(), c.k, c.gaussian, c.paired);
        }
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
        {
            auto manager = MakeManager(m_archiveFolder, &runs.askedArchive);
            archive = BlurCross(manager.get(), c.k, c.gaussian, c.paired);
        }
        ExpectEveryKeyFromTheArchive(runs, TakeErrors());
        ASSERT_EQ(archive.size(), std::size_t{kCrossSize * kCrossSize * 4});
        ASSERT_EQ(plain.size(), archive.size());

        // The model: our weights, linear filtering between texel centres,
        // the horizontal pass stored in 8 bits before the vertical one.
        const std::vector<sealengine::BlurTap> taps = sealengine::BlurTaps(c.k, c.paired);
        auto pass = [&](const std::vector<double>& line) {
            const int n = static_cast<int>(line.size());
            auto texel = [&](int i) { return line[std::clamp(i, 0, n - 1)]; };
            std::vector<double> out(n);
            for (int x = 0; x < n; ++x) {
                double sum = 0, total = 0, binomial = 1;
                for (int i = 0; i < c.k; ++i) {
                    double w = taps[i].weight == 0 ? 1.0 : taps[i].weight;
                    if (c.gaussian)
                        w *= binomial;
                    binomial = binomial * (c.k - 1 - i) / (i + 1);
                    const double at = x + taps[i].offset, lo = std::floor(at), f = at - lo;
                    sum += w * (texel(static_cast<int>(lo)) * (1 - f) + texel(static_cast<int>(lo) + 1) * f);
                    total += w;
                }
                out[x] = sum / total;
            }
            return out;
        };
        std::vector<std::vector<double>> rows(kCrossSize);
        for (int y = 0; y < kCrossSize; ++y) {
            std::vector<double> row(kCrossSize);
            for (int x = 0; x < kCrossSize; ++x)
                row[x] = x == kCrossColumn || y == kCrossRow ? 1.0 : 0.0;
            rows[y] = pass(row);
            for (double& v : rows[y])
                v = std::round(v * 255.0) / 255.0;
        }
        int wrong = 0;
        std::string first;
        for (int x = 0; x < kCrossSize; ++x) {
            std::vector<double> column(kCrossSize);
            for (int y = 0; y < kCrossSize; ++y)
                column[y] = rows[y][x];
            const std::vector<double> blurred = pass(column);
            for (int y = 0; y < kCrossSize; ++y) {
                const int want = static_cast<int>(std::lround(blurred[y] * 255.0));
                for (int ch = 0; ch < 4; ++ch) {
                    const int got = archive[(y * kCrossSize + x) * 4 + ch];
                    if (std::abs(got - want) > 1 && wrong++ == 0)
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                std::to_string(ch) + ": " + std::to_string(got) + " against " + std::to_string(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << first;

        // Within 1: the same sums of the same samples, rounded once more or
        // less at the 8-bit store between the passes. On llvmpipe: equal.
        const FxDifference d = CompareFxPictures(archive, plain, kCrossSize, 1);
        EXPECT_EQ(d.beyond, 0) << "worst " << d.worst << ", first at " << d.where;
        const testsupport::GoldenResult golden =
            testsupport::CompareWithGolden(c.golden, kCrossSize, kCrossSize, archive, {1, 0.0});
        EXPECT_TRUE(golden.matched) << golden.message;
    }
}

}  // namespace
