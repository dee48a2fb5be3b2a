// Scenes drawn through a game's own material shaders: the hand-written
// assembly of testing/material_shader_asm.cpp, assembled and packed as the
// game folder's "Data\Shader.slk", against the same scene drawn from a folder
// without the archive (our GLSL).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/scene/tests/material_scene.h"
#include "engine3d/drawing/shaders/shader_source.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"
#include "testing/material_shader_asm.h"
#include "testing/shader_assembler.h"
#include "testing/slk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"

namespace game_material_test {

using sealengine::CDrawParam;
using scenetest::kMaterialVertexKinds;
using scenetest::MaterialVertex;
using scenetest::AddQuad;
using scenetest::PerspectiveSixty;

constexpr int kPictureSize = 128;



// Pixels of two pictures compared channel by channel.
struct PictureDifference {
    int worst = 0;
    int beyond = 0;  // pixels with a channel more than the tolerance apart
};
PictureDifference ComparePictures(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                  int tolerance) {
    PictureDifference result;
    for (std::size_t p = 0; p + 3 < a.size() && p + 3 < b.size(); p += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(a[p + c] - b[p + c]));
        result.worst = std::max(result.worst, worst);
        result.beyond += worst > tolerance ? 1 : 0;
    }
    return result;
}

class GameShaderMaterialGlTest : public ::testing::Test {
protected:
    // One drawing of a scene: a game folder (with or without the archive),
    // the shader manager over it and a renderer.
    struct Pass {
        testsupport::TempFolder folder{"veltorun-game-shaders"};
        // Keys the manager took from our GLSL.
        std::vector<std::uint32_t> glslKeys;
        std::unique_ptr<sealengine::CShaderManager> manager;
        std::unique_ptr<sealengine::CRenderer> renderer;
    };
    using Scene = std::function<void(sealengine::CRenderer&)>;

    void SetUp() override {
        m_context = std::make_unique<testsupport::CEglTestContext>(kPictureSize, kPictureSize);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(
            new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kPictureSize, kPictureSize));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        m_factory = new surfacefactory::CSurfaceFactory;
        m_resources = std::make_unique<sealengine::CResourceManager>(nullptr, nullptr, m_factory, nullptr);
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kPictureSize, kPictureSize, 1, 1, 0, true));
        ClearErrors();
    }
    void TearDown() override {
        if (m_target)
            m_target->Release();
        for (ITexture* t : m_textures)
            t->Release();
        for (IVertexBuffer* b : m_buffers)
            b->Release();
        m_resources.reset();
        if (m_factory)
            m_factory->Release();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        ClearErrors();
    }

    static std::vector<std::string> TakeErrors() {
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        std::vector<std::string> errors(sealengine::g_errorQueue.begin(), sealengine::g_errorQueue.end());
        sealengine::g_errorQueue.clear();
        return errors;
    }
    static void ClearErrors() { TakeErrors(); }

    // The archive of every hand-written key, each entry the assembled bytes.
    static std::vector<std::uint8_t> BuildArchive() {
        testsupport::CSLKWriter writer;
        for (std::uint32_t key : testsupport::MaterialShaderAssemblyKeys()) {
            std::string error;
            const std::vector<std::uint8_t> bytes =
                testsupport::AssembleShaderBytes(testsupport::MaterialShaderAssembly(key), &error);
            EXPECT_FALSE(bytes.empty()) << std::hex << "key 0x" << key << ": " << error;
            writer.AddStored(key, bytes);
        }
        return writer.Build();
    }

    static void SetCamera(sealengine::CRenderer& renderer, const math::Vector3& eye, const math::Vector3& at) {
        auto& p = renderer.m_param;
        p.m_eye[0] = eye.x;
        p.m_eye[1] = eye.y;
        p.m_eye[2] = eye.z;
        p.m_view = math::MatrixLookAt(eye, at, {0, 1, 0});
        p.m_projection = PerspectiveSixty();
        p.m_near = 0.5f;
        p.m_far = 200.0f;
    }

    ITexture* MakeTexture(int w, int h, const std::function<std::uint32_t(int, int)>& argb) {
        auto* surface = new testsupport::CTestSurface(w, h, true, true);
        surface->Fill(argb);
        ITexture* texture = m_engine->CreateTexture();
        EXPECT_TRUE(texture->CreateFromSurface(surface, false));
        surface->Release();
        m_textures.push_back(texture);
        return texture;
    }
    // Draws triangles (three vertices each) with the draw's shaders.
    void DrawTriangles(sealengine::CRenderer& renderer, const std::vector<MaterialVertex>& vertices,
                       const CDrawParam& param) {
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        m_buffers.push_back(buffer);
        ASSERT_TRUE(buffer->Create(static_cast<int>(vertices.size()), kMaterialVertexKinds, 10, false));
        void* bytes = buffer->Lock();
        ASSERT_NE(bytes, nullptr);
        std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(MaterialVertex));
        ASSERT_TRUE(buffer->Unlock());
        ASSERT_TRUE(renderer.BeginShader(param));
        ASSERT_TRUE(buffer->SetStream());
        ASSERT_TRUE(buffer->DrawTriangleList(0, static_cast<int>(vertices.size() / 3)));
        ASSERT_TRUE(renderer.EndShader());
    }

    // Draws the scene from a fresh game folder, with the archive of the
    // hand-written shaders or without any, and reads the picture back.
    std::vector<std::uint8_t> DrawScene(bool archive, std::uint32_t background, const Scene& scene, Pass& pass) {
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(pass.folder.Ok());
        if (archive) {
            EXPECT_TRUE(pass.folder.Write("Data/Shader.slk", BuildArchive()));
        }
        pass.manager = std::make_unique<sealengine::CShaderManager>(
            m_engine.get(), false, pass.folder.SystemFolder(), [&pass](std::uint32_t key) {
                pass.glslKeys.push_back(key);
                return sealengine::FindShaderSource(key);
            });
        EXPECT_TRUE(pass.manager->Load());
        pass.renderer = std::make_unique<sealengine::CRenderer>();
        EXPECT_TRUE(pass.renderer->Init(m_engine.get(), pass.manager.get(), m_resources.get()));
        pass.renderer->m_config.m_renderMode = 2;
        // The lit side reaches a little round, as a game light would.
        scenetest::SetTestLight(*pass.renderer, 0.2f);
        EXPECT_TRUE(m_target->BeginRender());
        m_engine->SetCullMode(0);
        m_engine->SetBlendType(0);
        m_engine->SetDepthTest(true);
        m_engine->SetDepthWrite(true);
        pass.renderer->SetTextureFiltering(m_engine.get(), 1);
        m_engine->SetTextureClamp(0, false);  // the base texture repeats
        m_engine->ClearTargetAndDepth(background, 1.0f);
        scene(*pass.renderer);
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        EXPECT_TRUE(m_target->EndRender());
        pass.renderer.reset();
        pass.manager.reset();
        return pixels;
    }

    // The scene drawn through the archive and through our GLSL: the keys it
    // asks for are `keys` (vertex, pixel), every one of them served from the
    // archive without a message, and the two pictures agree within
    // kTolerance a channel on every pixel. The archive's picture is the
    // reviewed golden `golden`.
    void CompareScene(const char* golden, std::uint32_t background, const std::set<std::uint32_t>& keys,
                      const Scene& scene) {
        Pass ours;
        const std::vector<std::uint8_t> glsl = DrawScene(false, background, scene, ours);
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
        EXPECT_EQ(std::set<std::uint32_t>(ours.glslKeys.begin(), ours.glslKeys.end()), keys);

        Pass game;
        const std::vector<std::uint8_t> bytecode = DrawScene(true, background, scene, game);
        // A missing entry would report its key; a fallback to our GLSL would
        // show in the lookups.
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
        EXPECT_EQ(game.glslKeys, std::vector<std::uint32_t>{});

        ASSERT_EQ(glsl.size(), static_cast<std::size_t>(kPictureSize * kPictureSize * 4));
        ASSERT_EQ(bytecode.size(), glsl.size());
        const PictureDifference difference = ComparePictures(bytecode, glsl, kTolerance);
        std::printf("[ %s ] worst channel difference %d, %d pixels beyond %d\n", golden, difference.worst,
                    difference.beyond, kTolerance);
        EXPECT_EQ(difference.beyond, 0);
        if (difference.beyond > 0 || HasFailure()) {
            const std::string build = std::getenv("VELTORUN_BUILD_DIR") ? std::getenv("VELTORUN_BUILD_DIR") : "build";
            testsupport::WritePNGFile(build + "/" + golden + "-GLSL.png", kPictureSize, kPictureSize, glsl);
        }
        const testsupport::GoldenResult result =
            testsupport::CompareWithGolden(golden, kPictureSize, kPictureSize, bytecode, {3, 0.005});
        EXPECT_TRUE(result.matched) << result.message;
    }

    // Both programs work the same formulas in 32-bit floats, in the same
    // order where it matters; what they differ by (a reciprocal square root
    // for a normalize, exp2 for exp) moves a colour by far less than a step,
    // so a channel byte can only flip at a rounding boundary. Seen: no pixel
    // differs at all in any of the scenes. A 3% error in one constant of the
    // fog or of the ambient blend already moves channels by 3.
    static constexpr int kTolerance = 1;

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    surfacefactory::CSurfaceFactory* m_factory = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    IRenderTexture* m_target = nullptr;
    std::vector<ITexture*> m_textures;
    std::vector<IVertexBuffer*> m_buffers;
};

// A checker of 8-texel squares in two colours.
std::function<std::uint32_t(int, int)> Checker(std::uint32_t a, std::uint32_t b) {
    return [a, b](int x, int y) { return ((x / 8 + y / 8) % 2) != 0 ? a : b; };
}

// Lit and textured (0x93, 0x97): a unit sphere of 16 rings and 24 slices,
// its checker wrapped twice around it (texture factor 2) and scrolled, tinted
// by colour A, colour B added, in front of the camera.
TEST_F(GameShaderMaterialGlTest, LitTexturedSphere) {
    ITexture* checker = MakeTexture(64, 64, Checker(0xFFE0C040, 0xFF3080A0));
    const int rings = 16, slices = 24;
    auto point = [](int ring, int slice) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / rings;
        const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(slice) / slices;
        MaterialVertex v;
        v.nx = std::sin(theta) * std::cos(phi);
        v.ny = std::cos(theta);
        v.nz = std::sin(theta) * std::sin(phi);
        v.x = v.nx, v.y = v.ny, v.z = v.nz;
        v.u0 = static_cast<float>(slice) / slices;
        v.v0 = static_cast<float>(ring) / rings;
        return v;
    };
    std::vector<MaterialVertex> sphere;
    for (int ring = 0; ring < rings; ++ring)
        for (int slice = 0; slice < slices; ++slice) {
            const MaterialVertex a = point(ring, slice), b = point(ring, slice + 1), c = point(ring + 1, slice),
                                 d = point(ring + 1, slice + 1);
            for (const MaterialVertex& v : {a, b, c, b, d, c})
                sphere.push_back(v);
        }
    CompareScene("engine3d_game_material_lit_sphere", 0xFF404850, {0x93, 0x97},
                 [&](sealengine::CRenderer& renderer) {
                     SetCamera(renderer, {0, 0, -2.6f}, {0, 0, 0});
                     CDrawParam d;
                     d.m_baseTexture = checker;
                     d.m_textureFactor1 = 2.0f;
                     d.m_uvScrollU = 0.0625f;
                     d.m_uvScrollV = 0.03f;
                     d.m_colorA[0] = 1.0f;
                     d.m_colorA[1] = 0.9f;
                     d.m_colorA[2] = 0.8f;
                     d.m_colorB[0] = 0.05f;
                     d.m_colorB[1] = 0.02f;
                     d.m_colorB[2] = 0.1f;
                     DrawTriangles(renderer, sphere, d);
                 });
}

// Lit and textured with fog (0x2093, 0x2097): five checkered quads of the
// same apparent size, 4 to 64 units away.
TEST_F(GameShaderMaterialGlTest, TexturedQuadsRecedingIntoFog) {
    ITexture* checker = MakeTexture(32, 32, Checker(0xFFE08030, 0xFF80C0E0));
    const float halfFov = std::tan(std::numbers::pi_v<float> / 6.0f);
    std::vector<MaterialVertex> quads;
    const float screenX[5] = {-0.64f, -0.32f, 0.0f, 0.32f, 0.64f};
    for (int k = 0; k < 5; ++k) {
        const float z = 4.0f * static_cast<float>(1 << k);
        const float cx = screenX[k] * z * halfFov, half = 0.13f * z * halfFov;
        auto corner = [&](float dx, float dy) {
            MaterialVertex v;
            v.x = cx + dx * half;
            v.y = dy * half;
            v.z = z;
            return v;
        };
        AddQuad(quads, corner(-1, 1), corner(1, 1), corner(-1, -1), corner(1, -1));
    }
    CompareScene("engine3d_game_material_fog_quads", 0xFF102040, {0x2093, 0x2097},
                 [&](sealengine::CRenderer& renderer) {
                     SetCamera(renderer, {0, 0, 0}, {0, 0, 1});
                     renderer.m_param.m_fogLevel = 1;
                     CDrawParam d;
                     d.m_baseTexture = checker;
                     DrawTriangles(renderer, quads, d);
                 });
}

// Skinned, lit and textured (0x4093, 0x4097): two striped strips on palette
// slots 5, 3, 1, 0 of six bones.
// - Three segments along x: the bones of slots 1 and 2 bend it 45 degrees
//   about (1, 0, 0) in the picture plane and tilt it 50 degrees about its own
//   axis, so the blend turns its normal and its shading changes from segment
//   to segment.
// - Three segments up from (0, 0.7), more and more of slot 3 (0, 0.15, 0.3,
//   0.4): a turn of 160 degrees clockwise about (0, 0.7), whose rotation
//   quaternion lies on the other side of the identity's (w < 0). Turned to
//   the identity's side, the blend curls the strip clockwise, to the right,
//   by about 19, 43 and 61 degrees; left unturned it would curl it to the
//   left, out of the picture.
TEST_F(GameShaderMaterialGlTest, SkinnedStripsBentByBones) {
    ITexture* stripes = MakeTexture(64, 64, [](int x, int) { return (x / 8) % 2 != 0 ? 0xFFC03030u : 0xFFF0E0C0u; });
    const float pi = std::numbers::pi_v<float>;
    const float c = std::cos(pi / 4), s = std::sin(pi / 4);
    const float ct = std::cos(50.0f * pi / 180), st = std::sin(50.0f * pi / 180);
    // Tilt about x, then the bend: 45 degrees about z around (1, 0, 0).
    const math::Matrix tilt{{{1, 0, 0, 0}, {0, ct, st, 0}, {0, -st, ct, 0}, {0, 0, 0, 1}}};
    const math::Matrix bend{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {1 - c, -s, 0, 1}}};
    math::Matrix tiltedBend;
    math::MatrixMultiply(tilt, bend, &tiltedBend);
    // 160 degrees clockwise about z around (0, 0.7, 0).
    const float ch = std::cos(-160.0f * pi / 180), sh = std::sin(-160.0f * pi / 180);
    const math::Matrix hinge{{{ch, sh, 0, 0}, {-sh, ch, 0, 0}, {0, 0, 1, 0}, {0.7f * sh, 0.7f - 0.7f * ch, 0, 1}}};
    ASSERT_LT(math::QuaternionFromMatrix(hinge).w, 0.0f);
    const math::Matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const math::Matrix far = math::MatrixTranslation({9, 9, 9});
    const std::vector<math::Matrix> bones = {hinge, tiltedBend, far, tiltedBend, far, identity};
    const std::vector<int> palette = {5, 3, 1, 0};

    // A column of a strip: its centre, two slots and their weights; the two
    // vertices lie the strip's half-width either side.
    struct Column {
        float x, y;
        std::uint8_t a, b;
        float wa, wb;
    };
    std::vector<MaterialVertex> strips;
    auto addStrip = [&strips](const std::vector<Column>& columns, float sideX, float sideY) {
        std::vector<MaterialVertex> grid;
        for (std::size_t k = 0; k < columns.size(); ++k)
            for (int side = 0; side < 2; ++side) {
                const Column& column = columns[k];
                MaterialVertex v;
                v.x = column.x + (side == 0 ? sideX : -sideX);
                v.y = column.y + (side == 0 ? sideY : -sideY);
                v.z = 0.5f;
                v.u0 = static_cast<float>(k) / static_cast<float>(columns.size() - 1);
                v.v0 = static_cast<float>(side);
                v.bones[0] = column.a;
                v.bones[1] = column.b;
                v.weights[0] = column.wa;
                v.weights[1] = column.wb;
                grid.push_back(v);
            }
        for (std::size_t k = 0; k + 1 < columns.size(); ++k) {
            const std::size_t tl = 2 * k, bl = 2 * k + 1, tr = 2 * k + 2, br = 2 * k + 3;
            for (std::size_t i : {tl, tr, bl, tr, br, bl})
                strips.push_back(grid[i]);
        }
    };
    addStrip({{0, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 0.5f, 0.5f}, {2, 0, 1, 2, 0.5f, 0.5f}, {3, 0, 2, 2, 1, 0}}, 0, 0.3f);
    addStrip({{0, 0.7f, 0, 3, 1, 0},
              {0, 1.3f, 0, 3, 0.85f, 0.15f},
              {0, 1.9f, 0, 3, 0.7f, 0.3f},
              {0, 2.5f, 0, 3, 0.6f, 0.4f}},
             -0.2f, 0);
    CompareScene("engine3d_game_material_skinned_strips", 0xFF000000, {0x4093, 0x4097},
                 [&](sealengine::CRenderer& renderer) {
                     auto& p = renderer.m_param;
                     p.m_view = identity;
                     // World x -0.5 to 3.5 and y -1 to 3 onto the target.
                     p.m_projection =
                         math::Matrix{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.01f, 0}, {-0.75f, -0.5f, 0.5f, 1}}};
                     CDrawParam d;
                     d.m_baseTexture = stripes;
                     d.m_skinned = true;
                     d.m_boneMatrices = &bones;
                     d.m_boneIndexList = &palette;
                     DrawTriangles(renderer, strips, d);
                 });
}

}  // namespace game_material_test
