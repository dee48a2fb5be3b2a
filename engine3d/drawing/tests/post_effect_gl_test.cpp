/*
 * Renders the post effects (screen quad, blur, depth of field, ambient occlusion, shadow map)
 * through a GL context and compares the pixels read back with values worked out on the CPU or with
 * stored golden images. The fixture registers an EGL context for the test window and builds the
 * engine and shader manager on it. A typical check puts a synthetic texture or depth map into a
 * target, runs the effect and takes the result back with Read. Targets and textures made by the
 * helpers belong to the fixture, and TearDown expects an empty engine error queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/post_effect.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/drawing/screen_quad.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "graphics/graph_engine.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/golden_image.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"

namespace {

constexpr int kSize = 64;

// A pre-transformed vertex with a colour (element codes 0 and 4).
struct ColourVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
};

std::uint8_t Channel(std::uint32_t argb, int shift) {
    return static_cast<std::uint8_t>((argb >> shift) & 0xFF);
}

class PostEffectGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = std::make_unique<testsupport::CEglTestContext>(kSize, kSize);
        // googletest skips the test body but still runs TearDown, here with no engine and nothing
        // registered; m_registered keeps it from unregistering the window.
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kSize, kSize));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
        ASSERT_TRUE(m_folder.Ok());
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        m_engine->SetCullMode(0);
    }
    void TearDown() override {
        // Teardown goes backwards: the resources before the engine that made them, the engine
        // before its window is unregistered, and the context last, since releasing GL objects
        // needs it.
        for (IRenderTexture* t : m_targets)
            t->Release();
        for (ITexture* t : m_textures)
            t->Release();
        m_manager.reset();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
        // Makes a test fail if an error was queued, even when its pixels were right. The queue is
        // global, so it is cleared to keep one test's messages out of the next; the lock is held
        // across both steps.
        EXPECT_EQ(sealengine::g_errorQueue, std::vector<std::string>{});
        sealengine::g_errorQueue.clear();
    }

    IRenderTexture* MakeTarget(int w, int h, int format) {
        IRenderTexture* t = m_engine->CreateRenderTexture();
        EXPECT_TRUE(t->Create(w, h, 1, format, 0, false));
        // The fixture keeps the reference and releases it in TearDown, so callers must not release
        // the target.
        m_targets.push_back(t);
        return t;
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
    // The target's pixels, blue, green, red, alpha, rows top first.
    std::vector<std::uint8_t> Read(IRenderTexture* target) {
        // Opens the target itself, so it has to be called after the EndRender of whatever drew
        // into it. The pixel at (x, y) starts at byte (y * width + x) * 4.
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(target->BeginRender());
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        EXPECT_TRUE(target->EndRender());
        return pixels;
    }
    // Fixed-function drawing of the texture's texels, point sampled.
    void CopyTexels(IRenderTexture* target, ITexture* texture, int w, int h) {
        sealengine::CSprite quad;
        ASSERT_TRUE(quad.Create(m_engine.get(), 0, 0, static_cast<float>(w), static_cast<float>(h), 1, 1));
        ASSERT_TRUE(target->BeginRender());
        // Replaces the target's pixels outright: no blending, depth test or lighting, and
        // operation 1 takes the texture's colour and alpha, where DrawRects uses 2 for the vertex
        // colour.
        m_engine->SetBlendType(0);
        m_engine->SetDepthTest(false);
        m_engine->SetLighting(false);
        m_engine->SetColourOp(0, 1);
        m_engine->SetAlphaOp(0, 1);
        m_engine->SetSamplerFilter(0, 0, false);
        m_engine->SetTextureClamp(0, true);
        ASSERT_TRUE(texture->SetToStage(0));
        ASSERT_TRUE(quad.Draw());
        ASSERT_TRUE(target->EndRender());
    }
    // A synthetic depth map: rectangles of flat vertex colour, later ones
    // over earlier ones, or a left-to-right ramp from black to white.
    struct Rect {
        float x0, y0, x1, y1;
        std::uint32_t left, right;
    };
    void DrawRects(IRenderTexture* target, const std::vector<Rect>& rects) {
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        const std::uint32_t kinds[] = {0, 4};
        ASSERT_TRUE(buffer->Create(static_cast<int>(rects.size() * 6), kinds, 2, false));
        auto* v = static_cast<ColourVertex*>(buffer->Lock());
        ASSERT_NE(v, nullptr);
        for (const Rect& r : rects) {
            // Pre-transformed positions put pixel centres at whole coordinates, so moving the
            // edges by half a pixel makes a rect from 0 to 24 cover exactly pixels 0 to 23.
            const ColourVertex tl{r.x0 - 0.5f, r.y0 - 0.5f, 0.5f, 1, r.left},
                tr{r.x1 - 0.5f, r.y0 - 0.5f, 0.5f, 1, r.right}, bl{r.x0 - 0.5f, r.y1 - 0.5f, 0.5f, 1, r.left},
                br{r.x1 - 0.5f, r.y1 - 0.5f, 0.5f, 1, r.right};
            for (const ColourVertex& c : {tl, tr, bl, tr, br, bl})
                *v++ = c;
        }
        ASSERT_TRUE(buffer->Unlock());
        ASSERT_TRUE(target->BeginRender());
        m_engine->SetBlendType(0);
        m_engine->SetDepthTest(false);
        m_engine->SetLighting(false);
        m_engine->SetColourOp(0, 2);
        m_engine->SetAlphaOp(0, 2);
        ASSERT_TRUE(buffer->SetStream());
        ASSERT_TRUE(buffer->DrawTriangleList(0, static_cast<int>(rects.size() * 2)));
        ASSERT_TRUE(target->EndRender());
        buffer->Release();
    }

public:
    void DrawRectsInto(IRenderTexture* target, const std::vector<Rect>& rects) { DrawRects(target, rects); }

protected:
    // The shadow map as its debug view draws it (the whole map squeezed into
    // 128 x 128 at the top left of a target of that size, point sampled).
    std::vector<std::uint8_t> ReadThroughDebugView(sealengine::CShadowMap& map) {
        IRenderTexture* view = MakeTarget(128, 128, 1);
        EXPECT_TRUE(view->BeginRender());
        EXPECT_TRUE(m_engine->ClearTarget(0xFF000000));
        // Point sampling makes each view pixel a single texel of the map; filtering would mix
        // neighbours along the edges of a shadow.
        m_engine->SetSamplerFilter(0, 0, false);
        EXPECT_TRUE(map.DrawDebug(m_engine.get()));
        EXPECT_TRUE(view->EndRender());
        return Read(view);
    }

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    bool m_registered = false;
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    testsupport::TempFolder m_folder;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::vector<IRenderTexture*> m_targets;
    std::vector<ITexture*> m_textures;
};

std::uint32_t Pattern(int x, int y) {
    // For coordinates below 64 the largest value is 63 * 4 = 252, so each channel fits its byte
    // and none spills into the next. Red grows with x and green with y, so a shift by one pixel or
    // a flip shows.
    return 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 4) << 8 |
           static_cast<std::uint32_t>((x ^ y) * 4 & 0xFF);
}

TEST_F(PostEffectGlTest, ScreenQuadReadsTexelForPixel) {
    ITexture* texture = MakeTexture(kSize, kSize, Pattern);
    IRenderTexture* target = MakeTarget(kSize, kSize, 1);
    ASSERT_TRUE(target->BeginRender());
    ASSERT_TRUE(m_engine->ClearTarget(0x00000000));
    ASSERT_TRUE(target->EndRender());
    sealengine::CSprite quad;
    // The texture part is 40 / 64 by 30 / 64 for 40 by 30 pixels, which steps one texel per pixel.
    // Pixels outside the quad must keep the cleared 0.
    ASSERT_TRUE(quad.Create(m_engine.get(), 0, 0, 40, 30, 40.0f / kSize, 30.0f / kSize));
    ASSERT_TRUE(target->BeginRender());
    m_engine->SetBlendType(0);
    m_engine->SetLighting(false);
    m_engine->SetColourOp(0, 1);
    m_engine->SetAlphaOp(0, 1);
    m_engine->SetSamplerFilter(0, 0, false);
    ASSERT_TRUE(texture->SetToStage(0));
    ASSERT_TRUE(quad.Draw());
    ASSERT_TRUE(target->EndRender());
    const std::vector<std::uint8_t> pixels = Read(target);
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t want = x < 40 && y < 30 ? Pattern(x, y) : 0;
            const std::uint8_t* p = &pixels[(y * kSize + x) * 4];
            if (p[0] != Channel(want, 0) || p[1] != Channel(want, 8) || p[2] != Channel(want, 16) ||
                p[3] != Channel(want, 24))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// The blur of one white column in a 32 x 8 image, by a CPU model of our
// weights and linear filtering (the horizontal pass stored in 8 bits; the
// vertical pass leaves equal rows as they are).
TEST_F(PostEffectGlTest, BlurOfAWhiteColumnMatchesTheModel) {
    const int W = 32, H = 8, column = 13;
    ITexture* source = MakeTexture(W, H, [](int x, int) { return x == column ? 0xFFFFFFFFu : 0u; });
    struct Case {
        int k;
        bool gaussian, paired;
    };
    for (const Case& c : {Case{3, false, true}, Case{11, false, true}, Case{5, true, false}}) {
        sealengine::CBlurBuffer blur;
        blur.m_shaderManager = m_manager.get();
        ASSERT_TRUE(blur.Create(1, W, H, c.k, m_engine.get(), c.gaussian, c.paired)) << c.k;
        ASSERT_TRUE(blur.Blur(m_engine.get(), source, W, H)) << c.k;

        const std::vector<sealengine::BlurTap> taps = sealengine::BlurTaps(c.k, c.paired);
        auto texel = [&](int x) { return std::clamp(x, 0, W - 1) == column ? 1.0 : 0.0; };
        std::vector<int> expected(W);
        for (int x = 0; x < W; ++x) {
            double sum = 0, total = 0, binomial = 1;
            for (int i = 0; i < c.k; ++i) {
                // A tap weight of 0 is taken as 1.
                double w = taps[i].weight == 0 ? 1.0 : taps[i].weight;
                if (c.gaussian)
                    w *= binomial;
                // Steps along a row of Pascal's triangle: for k = 5 the factors are 1, 4, 6, 4, 1.
                // It is kept going for the plain blur too, where it is not used.
                binomial = binomial * (c.k - 1 - i) / (i + 1);
                // Linear filtering between two texels: a sample at 12.5 takes half of texel 12 and
                // half of texel 13, so with the white column at 13 it reads 0.5.
                const double at = x + taps[i].offset, lo = std::floor(at), f = at - lo;
                sum += w * (texel(static_cast<int>(lo)) * (1 - f) + texel(static_cast<int>(lo) + 1) * f);
                total += w;
            }
            expected[x] = static_cast<int>(std::lround(sum / total * 255.0));
        }
        // The finished blur is in the second target. Alpha is compared like the colours, because
        // the source column is 255 in alpha too and the rest is 0.
        const std::vector<std::uint8_t> pixels = Read(blur.m_targetB.m_texture);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(pixels[(y * W + x) * 4 + ch], expected[x], 1)
                        << "k " << c.k << " at " << x << ", " << y << " channel " << ch;
    }
}

TEST_F(PostEffectGlTest, DepthOfField) {
    // A checkerboard of 4-pixel squares as the sharp image; the depth a
    // ramp from 0 (left) to the far plane (right).
    IRenderTexture* sharp = MakeTarget(kSize, kSize, 1);
    CopyTexels(sharp, MakeTexture(kSize, kSize, [](int x, int y) {
                   return ((x / 4 + y / 4) & 1) != 0 ? 0xFFF0E0C0u : 0xFF102040u;
               }),
               kSize, kSize);
    IRenderTexture* depth = MakeTarget(kSize, kSize, 2);
    DrawRects(depth, {{0, 0, kSize, kSize, 0xFF000000, 0xFFFFFFFF}});
    IRenderTexture* out = MakeTarget(kSize, kSize, 1);
    sealengine::CDOFFrame dof;
    ASSERT_TRUE(dof.Create(m_engine.get(), kSize, kSize, m_manager.get()));

    // No strength: the sharp image itself.
    ASSERT_TRUE(out->BeginRender());
    // The far plane is 100 and the focus 50; the last argument is the strength. At 0 even the
    // areas out of focus must come through unchanged, give or take one step of rounding.
    ASSERT_TRUE(dof.Draw(m_engine.get(), sharp, depth, 100.0f, 50.0f, 1.0f, 0.0f));
    ASSERT_TRUE(out->EndRender());
    const std::vector<std::uint8_t> original = Read(sharp), kept = Read(out);
    ASSERT_EQ(original.size(), kept.size());
    int worst = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
        worst = std::max(worst, std::abs(original[i] - kept[i]));
    EXPECT_LE(worst, 1);

    // In focus at half the far plane, blurred towards both sides.
    ASSERT_TRUE(out->BeginRender());
    ASSERT_TRUE(dof.Draw(m_engine.get(), sharp, depth, 100.0f, 50.0f, 1.0f, 0.53f));
    ASSERT_TRUE(out->EndRender());
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_dof_ramp", kSize, kSize, Read(out), {3, 0.005});
    EXPECT_TRUE(result.matched) << result.message;
}

// The occlusion of a synthetic depth map: the background at half the far
// plane, a box nearer in the top left corner.
void RenderBoxOcclusion(PostEffectGlTest& test, sealengine::CSSAOFrame& ssao, IRenderTexture* depth,
                        IGraphEngine* engine, sealengine::CShaderManager* manager) {
    // 0x80 is 128 / 255 = 0.50 of the far plane and 0x4D is 77 / 255 = 0.30, so the box stands out
    // by a fifth of the range. It comes second because later rects cover earlier ones, and it
    // fills pixels 0 to 23 both ways.
    test.DrawRectsInto(depth, {{0, 0, kSize, kSize, 0xFF808080, 0xFF808080}, {0, 0, 24, 24, 0xFF4D4D4D, 0xFF4D4D4D}});
    sealengine::CProjection projection;
    projection.Setup(kSize, kSize, 1.0f, 100.0f, 60.0f);
    ssao.m_shaderManager = manager;
    ASSERT_TRUE(ssao.Create(kSize, kSize, engine));
    // Threshold 0.5, two turns from radius 1 to 8, fading out from 30 to 40.
    const std::vector<float> values = {0.2f, 0.4f, 0.6f, 0.5f, 2.0f, 1.0f, 8.0f, 30.0f, 40.0f};
    ASSERT_TRUE(ssao.Render(projection, engine, depth, kSize, kSize, values));
}

TEST_F(PostEffectGlTest, AmbientOcclusionAroundABox) {
    sealengine::CSSAOFrame ssao;
    RenderBoxOcclusion(*this, ssao, MakeTarget(kSize, kSize, 2), m_engine.get(), m_manager.get());
    std::vector<std::uint8_t> pixels = Read(ssao.m_blur.m_targetB.m_texture);
    // (1, 1, 1, occlusion): inside the box and far from it nothing is
    // occluded; the background along the box's edges is.
    auto occlusion = [&](int x, int y) { return pixels[(y * kSize + x) * 4 + 3]; };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(pixels[(y * kSize + x) * 4], 255) << x << ", " << y;
    // (10, 10) is in the box; (45, 10) and (60, 60) are background well clear of it. (25, 10) and
    // (10, 25) lie just past its right and bottom edges, where the background starts at pixel 24.
    EXPECT_EQ(occlusion(10, 10), 0);
    EXPECT_EQ(occlusion(60, 60), 0);
    EXPECT_EQ(occlusion(45, 10), 0);
    EXPECT_GT(occlusion(25, 10), 40);
    EXPECT_GT(occlusion(10, 25), 40);
    // The debug form's picture: 1 - occlusion as grey.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Occlusion 40 becomes grey 215. This overwrites the alpha that the occlusion helper
        // reads, so the checks on it have to come before.
        const std::uint8_t grey = static_cast<std::uint8_t>(255 - pixels[i + 3]);
        pixels[i] = pixels[i + 1] = pixels[i + 2] = grey;
        pixels[i + 3] = 255;
    }
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_ssao_box", kSize, kSize, pixels, {3, 0.005});
    EXPECT_TRUE(result.matched) << result.message;
}

// The composite through the sprite shader: over a known background the
// occlusion darkens towards the tint by its alpha (blend 1); the debug form
// (blend 7) replaces the picture with 1 − occlusion as grey.
TEST_F(PostEffectGlTest, AmbientOcclusionCompositeAndDebugForm) {
    sealengine::CSSAOFrame ssao;
    RenderBoxOcclusion(*this, ssao, MakeTarget(kSize, kSize, 2), m_engine.get(), m_manager.get());
    const std::vector<std::uint8_t> occlusion = Read(ssao.m_blur.m_targetB.m_texture);
    const std::uint32_t tint = 0x00204080;
    IRenderTexture* out = MakeTarget(kSize, kSize, 1);
    CopyTexels(out, MakeTexture(kSize, kSize, Pattern), kSize, kSize);
    ASSERT_TRUE(out->BeginRender());
    ASSERT_TRUE(ssao.Composite(m_engine.get(), tint, false));
    ASSERT_TRUE(out->EndRender());
    std::vector<std::uint8_t> pixels = Read(out);
    int worst = 0, darkened = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kSize + x) * 4;
            const double a = occlusion[i + 3] / 255.0;
            // Counts clearly occluded pixels, so that a composite over an empty occlusion map
            // cannot pass.
            darkened += occlusion[i + 3] > 40;
            for (int ch = 0; ch < 3; ++ch) {
                // For a background blue of 200, the tint's blue 0x80 = 128 and an occlusion of 51,
                // a is 0.2 and the result 200 * 0.8 + 128 * 0.2 = 185.6. Channel 0 is blue both in
                // the pixels and in Channel.
                const double want = Channel(Pattern(x, y), ch * 8) * (1 - a) + Channel(tint, ch * 8) * a;
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(pixels[i + ch] - want))));
            }
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(darkened, 50);

    ASSERT_TRUE(out->BeginRender());
    // Opaque blue lies underneath: if the debug form let any of it through, the blue channel would
    // no longer match the grey. The tint is passed as well but must not show.
    ASSERT_TRUE(m_engine->ClearTarget(0xFF0000FF));
    ASSERT_TRUE(ssao.Composite(m_engine.get(), tint, true));
    ASSERT_TRUE(out->EndRender());
    pixels = Read(out);
    worst = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        for (int ch = 0; ch < 3; ++ch)
            worst = std::max(worst, std::abs(pixels[i + ch] - (255 - occlusion[i + 3])));
        pixels[i + 3] = 255;  // the blend leaves a(1 - a) in alpha; the picture shows the colour
    }
    EXPECT_LE(worst, 1);
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_ssao_debug_form", kSize, kSize, pixels, {3, 0.005});
    EXPECT_TRUE(result.matched) << result.message;
}

// A disc seen from straight above in a 256 x 256 map: the raw map holds
// (d, d²) of the light-space depth inside the disc and the clear value 1.0
// outside; the blurred map softens the rim.
TEST_F(PostEffectGlTest, ShadowMapOfADisc) {
    sealengine::CShadowMap map(m_engine.get());
    map.m_shaderManager = m_manager.get();
    ASSERT_TRUE(map.Create(4));
    ASSERT_EQ(map.m_width, 256);
    // The light points straight down and the camera looks along +z, which is why the map's columns
    // follow world x and its rows world z.
    map.m_lightDirection[1] = -1.0f;
    map.m_cameraDirection[2] = 1.0f;
    sealengine::CSphereVolumeList spheres;
    spheres.m_list = {{0, 0, 0, 1}};
    // The fit around a unit sphere fixes the numbers used below: 1.03 is the half width of the
    // light's view and 2.2 its depth range.
    map.FitSphere(spheres);
    m_engine->SetCullMode(0);
    m_engine->SetBlendType(0);
    ASSERT_TRUE(map.Begin());
    math::Matrix world = math::MatrixTranslation({0, 0, 0});
    world.m[0][0] = world.m[1][1] = world.m[2][2] = 0.8f;
    ASSERT_TRUE(map.DrawDisc(world));
    ASSERT_TRUE(map.End());

    // The light view: x' = x / 1.03, y' = z / 1.03, depth (1 - y) / 2.2.
    const double d = 1.0 / 2.2;
    // The disc lies at y = 0, so d = 0.4545, stored as about 116, and d² = 0.2066, stored as about
    // 53. Red is byte 2 of a pixel and green byte 1.
    const std::vector<std::uint8_t> raw = Read(map.m_shadowTexture);
    auto at = [&](const std::vector<std::uint8_t>& p, int x, int y, int ch) { return p[(y * 256 + x) * 4 + ch]; };
    int inside = 0, outside = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The pixel's centre in world x, z.
            const double wx = ((x + 0.5) / 128.0 - 1.0) * 1.03, wz = (1.0 - (y + 0.5) / 128.0) * 1.03;
            const double r = std::sqrt(wx * wx + wz * wz);
            // A 32-gon of radius 0.8 comes in to 0.8 * cos(pi / 32) = 0.796 at the middle of its
            // sides. The ring from 0.75 to 0.82 is left unchecked, as pixels there may fall on
            // either side of the rim.
            if (r < 0.75) {  // well inside the 32-gon
                ++inside;
                ASSERT_NEAR(at(raw, x, y, 2), d * 255.0, 2.0) << x << ", " << y;
                ASSERT_NEAR(at(raw, x, y, 1), d * d * 255.0, 2.0) << x << ", " << y;
            } else if (r > 0.82) {
                ++outside;
                ASSERT_EQ(at(raw, x, y, 2), 255) << x << ", " << y;
                ASSERT_EQ(at(raw, x, y, 1), 255) << x << ", " << y;
            }
        }
    // A pixel is 2.06 / 256 wide in world units, so about 27,000 pixels lie within 0.75 and about
    // 33,000 beyond 0.82; the bounds make sure that neither check ran on nothing.
    EXPECT_GT(inside, 20000);
    EXPECT_GT(outside, 20000);

    // The debug view: red d, green d², blue and alpha 1 (the two-channel
    // map read as (r, g, 1, 1)), one pixel for every other texel.
    const std::vector<std::uint8_t> debug = ReadThroughDebugView(map);
    int debugInside = 0, debugOutside = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double wx = ((x + 0.5) / 64.0 - 1.0) * 1.03, wz = (1.0 - (y + 0.5) / 64.0) * 1.03;
            const double r = std::sqrt(wx * wx + wz * wz);
            const std::uint8_t* p = &debug[(y * 128 + x) * 4];
            ASSERT_EQ(p[0], 255) << x << ", " << y;
            ASSERT_EQ(p[3], 255) << x << ", " << y;
            if (r < 0.75) {
                ++debugInside;
                ASSERT_NEAR(p[2], d * 255.0, 2.0) << x << ", " << y;
                ASSERT_NEAR(p[1], d * d * 255.0, 2.0) << x << ", " << y;
            } else if (r > 0.82) {
                ++debugOutside;
                ASSERT_EQ(p[2], 255) << x << ", " << y;
                ASSERT_EQ(p[1], 255) << x << ", " << y;
            }
        }
    EXPECT_GT(debugInside, 5000);
    EXPECT_GT(debugOutside, 5000);
    const testsupport::GoldenResult debugResult =
        testsupport::CompareWithGolden("engine3d_shadow_disc_debug", 128, 128, debug, {3, 0.005});
    EXPECT_TRUE(debugResult.matched) << debugResult.message;

    std::vector<std::uint8_t> blurred = Read(map.m_blur.m_targetB.m_texture);
    // The middle of the disc and the map's corner are flat for farther than the blur reaches, so
    // blurring leaves them as they were.
    EXPECT_EQ(at(blurred, 128, 128, 2), at(raw, 128, 128, 2));
    EXPECT_EQ(at(blurred, 2, 2, 2), 255);
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("engine3d_shadow_disc_blurred", 256, 256, blurred, {3, 0.005});
    EXPECT_TRUE(result.matched) << result.message;
}

// Every element the caster programs may read (element codes 1 to 10).
struct SkinVertex {
    // The vertices are copied into the buffer byte for byte, so the field order and sizes have to
    // match the ten elements listed in kinds.
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 1, nz = 0;
    float tx = 1, ty = 0, tz = 0;
    std::uint32_t colour = 0xFFFFFFFF, colour2 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    std::uint8_t bones[4] = {0, 0, 0, 0};
    // Full weight on the first bone, so a vertex follows a single palette slot, the one in
    // bones[0].
    float weights[4] = {1, 0, 0, 0};
};
// 36 bytes for three vectors, 8 for two colours, 24 for three texture coordinates, 4 for the bone
// slots and 16 for the weights; padding would break the copy.
static_assert(sizeof(SkinVertex) == 88);

// A two-bone skinned caster: one square on palette slot 0 (the identity),
// one on slot 1 (moved 0.8 along x), both 0.2 above the ground.
TEST_F(PostEffectGlTest, ShadowMapOfASkinnedCaster) {
    sealengine::CShadowMap map(m_engine.get());
    map.m_shaderManager = m_manager.get();
    ASSERT_TRUE(map.Create(4));
    map.m_lightDirection[1] = -1.0f;
    map.m_cameraDirection[2] = 1.0f;
    sealengine::CSphereVolumeList spheres;
    spheres.m_list = {{0, 0, 0, 1}};
    map.FitSphere(spheres);

    std::vector<SkinVertex> vertices;
    auto square = [&](float x0, float z0, float x1, float z1, std::uint8_t slot) {
        for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x0, z1}, {x1, z0}, {x1, z1}, {x0, z1}}) {
            SkinVertex v;
            v.x = x;
            v.y = 0.2f;
            v.z = z;
            v.bones[0] = slot;
            vertices.push_back(v);
        }
    };
    // The centres are (-0.4, 0) and (-0.4, 0.5); slot 1 should carry the second one to (0.4, 0.5).
    square(-0.6f, -0.2f, -0.2f, 0.2f, 0);
    square(-0.6f, 0.4f, -0.2f, 0.6f, 1);
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    const std::uint32_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(buffer->Create(static_cast<int>(vertices.size()), kinds, 10, false));
    std::memcpy(buffer->Lock(), vertices.data(), vertices.size() * sizeof(SkinVertex));
    ASSERT_TRUE(buffer->Unlock());
    const std::vector<math::Matrix> bones = {sealengine::IdentityMatrix(), math::MatrixTranslation({0.8f, 0, 0})};
    const std::vector<int> palette = {0, 1};

    m_engine->SetCullMode(0);
    m_engine->SetBlendType(0);
    ASSERT_TRUE(map.Begin());
    ASSERT_TRUE(map.SetCasterTransform(&bones, sealengine::IdentityMatrix(), true, &palette));
    ASSERT_TRUE(buffer->SetStream());
    ASSERT_TRUE(buffer->DrawTriangleList(0, static_cast<int>(vertices.size() / 3)));
    ASSERT_TRUE(map.End());
    buffer->Release();

    // Pixel of world (x, z): column (x / 1.03 + 1) × 128, row (1 − z / 1.03) × 128.
    auto pixel = [](float x, float z) {
        // (-0.4, 0) falls on column 0.6117 * 128 = 78 and row 128; (0.4, 0.5) on column 177 and
        // row 65. The row number falls as z grows.
        return std::pair{static_cast<int>((x / 1.03f + 1.0f) * 128.0f), static_cast<int>((1.0f - z / 1.03f) * 128.0f)};
    };
    const std::vector<std::uint8_t> raw = Read(map.m_shadowTexture);
    auto red = [&](std::pair<int, int> p) { return raw[(p.second * 256 + p.first) * 4 + 2]; };
    // Height 0.2 gives 0.8 / 2.2 = 0.364, stored as about 93. On the ground it would be 116,
    // outside the tolerance of 2, so this also shows that the height reached the map.
    const double d = (1.0 - 0.2) / 2.2;
    EXPECT_NEAR(red(pixel(-0.4f, 0.0f)), d * 255.0, 2.0);  // slot 0 in place
    EXPECT_NEAR(red(pixel(0.4f, 0.5f)), d * 255.0, 2.0);   // slot 1 moved
    EXPECT_EQ(red(pixel(-0.4f, 0.5f)), 255);               // not where it was
    EXPECT_EQ(red(pixel(0.4f, 0.0f)), 255);

    // The same through the debug view, at half the size.
    const std::vector<std::uint8_t> debug = ReadThroughDebugView(map);
    // Each view pixel stands for two texels each way, so (78, 128) is looked up at (39, 64).
    auto debugRed = [&](std::pair<int, int> p) { return debug[(p.second / 2 * 128 + p.first / 2) * 4 + 2]; };
    EXPECT_NEAR(debugRed(pixel(-0.4f, 0.0f)), d * 255.0, 2.0);
    EXPECT_NEAR(debugRed(pixel(0.4f, 0.5f)), d * 255.0, 2.0);
    EXPECT_EQ(debugRed(pixel(-0.4f, 0.5f)), 255);
    EXPECT_EQ(debugRed(pixel(0.4f, 0.0f)), 255);
}

}  // namespace
