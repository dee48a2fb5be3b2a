// Textures, the texture cache and render textures on the OpenGL device:
// what is uploaded is drawn and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/cached_texture.h"
#include "graphics/depth_surface.h"
#include "graphics/render_texture.h"
#include "graphics/tests/sprite_gl_support.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "testing/test_surface.h"

namespace {

using graphengine::CTexture;
using platform::gpu::Filter;
using platform::gpu::SamplerState;
using testsupport::CTestSurface;
using testsupport::Pixel;

// Holds one reference and lets it go at the end of the scope.
template <class T>
struct Ref {
    explicit Ref(T* p = nullptr) : ptr(p) {}
    ~Ref() {
        if (ptr != nullptr)
            ptr->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// Colour bytes of an image pixel; the alpha byte is junk unless the surface has alpha.
std::uint32_t Pattern(int x, int y, int seed = 0) {
    return 0x12000000u | static_cast<std::uint32_t>((x * 2 + seed) & 0xFF) << 16 |
           static_cast<std::uint32_t>((y * 7 + seed) & 0xFF) << 8 |
           static_cast<std::uint32_t>((x + y + seed) & 0xFF);
}

Pixel ColourOf(std::uint32_t argb, std::uint8_t alpha) {
    return {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb >> 16), alpha};
}

class TextureGlTest : public graphtest::SpriteGlTest {
protected:
    // Draws the texture 1:1 into a render texture of its size and reads the
    // target back.
    std::vector<std::uint8_t> DrawIntoRenderTexture(ITexture* texture, bool textureAlpha = false) {
        const int w = texture->GetTextureWidth(), h = texture->GetTextureHeight();
        Ref<IRenderTexture> target(m_engine->CreateRenderTexture());
        EXPECT_TRUE(target->Create(w, h, 1, 1, 0, false));
        EXPECT_TRUE(target->BeginRender());
        m_engine->ClearTarget(0xFF203040);
        DrawTexture(texture, 0, 0, w, h, textureAlpha);
        std::vector<std::uint8_t> pixels = ReadTarget();
        EXPECT_TRUE(target->EndRender());
        return pixels;
    }
};

TEST_F(TextureGlTest, ColourOnlySurfaceGivesAPowerOfTwoTextureWithReplicatedEdges) {
    Ref<CTestSurface> surface(new CTestSurface(100, 30, true, false));
    surface->Fill([](int x, int y) { return Pattern(x, y); });
    Ref<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(texture->GetTextureWidth(), 128);
    EXPECT_EQ(texture->GetTextureHeight(), 32);
    EXPECT_EQ(texture->GetWidth(), 100);
    EXPECT_EQ(texture->GetHeight(), 30);
    EXPECT_TRUE(texture->HasColour());
    EXPECT_FALSE(texture->HasAlpha());
    EXPECT_EQ(static_cast<CTexture*>(texture.get())->GetMemoryUse(), 16384u);
    EXPECT_EQ(surface->GetCount(), 2);  // the texture keeps the surface

    Ref<ITexture> mipmapped(m_engine->CreateTexture());
    ASSERT_TRUE(mipmapped->CreateFromSurface(surface.get(), true));
    EXPECT_EQ(static_cast<CTexture*>(mipmapped.get())->GetMemoryUse(), 24576u);

    // Drawn blended by its alpha: alpha 255 everywhere shows the texel exactly.
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get(), true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(PixelAt(pixels, 128, x, y), ColourOf(Pattern(x < 100 ? x : 99, y < 30 ? y : 29), 255))
                << x << "," << y;
}

TEST_F(TextureGlTest, FirstRefreshZeroesTheMarginAndLaterOnesLeaveIt) {
    Ref<CTestSurface> surface(new CTestSurface(100, 30, true, false));
    surface->Fill([](int x, int y) { return Pattern(x, y); });
    Ref<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));

    surface->Fill([](int x, int y) { return Pattern(x, y, 1); });
    ASSERT_TRUE(texture->Refresh());
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(PixelAt(pixels, 128, x, y),
                      x < 100 && y < 30 ? ColourOf(Pattern(x, y, 1), 255) : Pixel{})
                << x << "," << y;

    // A marker in the margin survives the next refresh, which writes the image only.
    platform::gpu::IGpuTexture* device = static_cast<CTexture*>(texture.get())->GetDeviceTexture();
    const platform::gpu::Rect margin{100, 0, 128, 32};
    int pitch = 0;
    std::uint8_t* bytes = device->Lock(0, &margin, pitch);
    ASSERT_NE(bytes, nullptr);
    for (int y = 0; y < 32; ++y)
        std::memset(bytes + y * pitch, 0x77, 28 * 4);
    ASSERT_TRUE(device->Unlock(0));
    surface->Fill([](int x, int y) { return Pattern(x, y, 2); });
    ASSERT_TRUE(texture->Refresh());
    pixels = DrawIntoRenderTexture(texture.get());
    for (int y = 0; y < 30; ++y) {
        ASSERT_EQ(PixelAt(pixels, 128, 50, y), ColourOf(Pattern(50, y, 2), 255)) << y;
        ASSERT_EQ(PixelAt(pixels, 128, 110, y), (Pixel{0x77, 0x77, 0x77, 0x77})) << y;
    }
    ASSERT_EQ(PixelAt(pixels, 128, 50, 31), Pixel{});
}

TEST_F(TextureGlTest, AlphaOnlySurfaceShowsAsOpaqueGrey) {
    Ref<CTestSurface> surface(new CTestSurface(4, 4, false, true));
    surface->Fill(
        [](int x, int y) { return static_cast<std::uint32_t>(x * 60 + y * 5) << 24 | 0x00123456u; });
    Ref<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const auto a = static_cast<std::uint8_t>(x * 60 + y * 5);
            EXPECT_EQ(PixelAt(pixels, 4, x, y), (Pixel{a, a, a, 255})) << x << "," << y;
        }
}

TEST_F(TextureGlTest, SurfacesOfOtherDepthsFailAfterTheTextureWasMade) {
    for (int bits : {24, 8}) {
        Ref<CTestSurface> surface(new CTestSurface(8, 8, true, false, bits));
        Ref<ITexture> texture(m_engine->CreateTexture());
        EXPECT_FALSE(texture->CreateFromSurface(surface.get(), false)) << bits;
        EXPECT_TRUE(texture->IsCreated()) << bits;
    }
}

TEST_F(TextureGlTest, CacheGivesOneTexturePerSurfaceAndUpgradesToMipmaps) {
    Ref<CTestSurface> surface(new CTestSurface(20, 10, true, true));
    int width = 7, height = 9;
    Ref<ITexture> first(m_engine->GetCachedTexture(surface.get(), false, false, width, height));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    Ref<ITexture> second(m_engine->GetCachedTexture(surface.get(), false, false, width, height));
    EXPECT_EQ(second.get(), first.get());
    auto* cached = static_cast<graphengine::CCachedTexture*>(first.get());
    graphengine::CTexture* plain = cached->GetInner();
    EXPECT_FALSE(cached->CreateFromSurface(surface.get(), true));
    EXPECT_FALSE(cached->Refresh());
    cached->Destroy();
    EXPECT_TRUE(cached->IsCreated());

    // A mipmapped request upgrades the entry in place; plain requests then get it too.
    Ref<ITexture> mipmapped(m_engine->GetCachedTexture(surface.get(), true, false, width, height));
    EXPECT_EQ(mipmapped.get(), first.get());
    EXPECT_NE(cached->GetInner(), plain);
    EXPECT_TRUE(cached->IsMipmapped());
    EXPECT_TRUE(cached->GetInner()->IsMipmapped());
    Ref<ITexture> later(m_engine->GetCachedTexture(surface.get(), false, false, width, height));
    EXPECT_EQ(later.get(), first.get());
    EXPECT_TRUE(cached->GetInner()->IsMipmapped());
    EXPECT_EQ(m_engine->GetTextureManager().GetCount(), 1u);
}

TEST_F(TextureGlTest, UnusedCachedTexturesAreDroppedWithTheirSurfaceReference) {
    Ref<CTestSurface> surface(new CTestSurface(20, 10, true, true));
    int width = 0, height = 0;
    ITexture* texture = m_engine->GetCachedTexture(surface.get(), false, false, width, height);
    ASSERT_NE(texture, nullptr);
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetTextureManager().GetCount(), 1u);  // still in use
    texture->Release();
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetTextureManager().GetCount(), 0u);
    EXPECT_EQ(m_engine->GetTextures().GetCount(), 0u);
    EXPECT_EQ(surface->GetCount(), 1);
}

TEST_F(TextureGlTest, MipLevelColouringShowsEachLevel) {
    Ref<CTestSurface> surface(new CTestSurface(64, 64, true, true));
    surface->Fill([](int, int) { return 0xFF808080u; });
    Ref<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), true));
    // Switched on after the texture was made: it follows at once.
    m_engine->SetMipmapColouring(true);
    EXPECT_TRUE(m_engine->GetMipmapColouring());
    ASSERT_TRUE(texture->IsCreated());

    auto& cache = m_engine->GetStateCache();
    const Pixel expected[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}};
    const int sizes[] = {64, 32, 16, 8};
    for (int i = 0; i < 4; ++i) {
        m_engine->ClearTarget(0xFF000000);
        ASSERT_TRUE(texture->SetToStage(0));
        ASSERT_TRUE(m_engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, kWidth,
                                              kHeight));
        for (auto [state, filter] : {std::pair{SamplerState::kMinFilter, Filter::kPoint},
                                     {SamplerState::kMagFilter, Filter::kPoint},
                                     {SamplerState::kMipFilter, Filter::kPoint}})
            cache.SetSamplerState(0, state, static_cast<std::uint32_t>(filter));
        DrawQuad(0, 0, sizes[i], sizes[i], 1.0f, 1.0f, kWidth, kHeight);
        // Colour only: the levels below 0 are never uploaded, so their alpha is not the image's.
        Pixel got = PixelAt(ReadTarget(), kWidth, sizes[i] / 2, sizes[i] / 2);
        got.a = 255;
        EXPECT_EQ(got, expected[i]) << sizes[i];
    }
    m_engine->SetMipmapColouring(false);
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    EXPECT_EQ(PixelAt(pixels, 64, 10, 10), (Pixel{0x80, 0x80, 0x80, 0xFF}));
}

TEST_F(TextureGlTest, RenderTextureKindsAndEstimates) {
    struct Case {
        int format, multisample;
        bool ok;
        std::uint64_t estimate;
    };
    const Case cases[] = {{1, 0, true, 128 * 32 * 4},
                          {2, 0, true, 128 * 32 * 8},
                          {3, 0, true, 128 * 32 * 4},
                          {4, 0, true, 128 * 32 * 4},
                          {1, 1, true, 128 * 32 * 4 * 4},
                          {5, 0, false, 0},
                          {0, 0, false, 0},
                          {1, 5, false, 0},
                          {1, -1, false, 0}};
    for (const Case& c : cases) {
        Ref<IRenderTexture> target(m_engine->CreateRenderTexture());
        EXPECT_EQ(target->Create(100, 30, 1, c.format, c.multisample, false), c.ok)
            << c.format << "/" << c.multisample;
        EXPECT_EQ(target->IsCreated(), c.ok);
        EXPECT_EQ(static_cast<graphengine::CRenderTexture*>(target.get())->GetMemoryUse(), c.estimate);
    }
}

TEST_F(TextureGlTest, RenderTextureStatesAndCopyRules) {
    Ref<IRenderTexture> target(m_engine->CreateRenderTexture());
    ASSERT_TRUE(target->Create(32, 16, 1, 1, 0, false));
    EXPECT_FALSE(target->EndRender());
    ASSERT_TRUE(target->BeginRender());
    EXPECT_FALSE(target->BeginRender());
    m_engine->ClearTarget(0xFF405060);
    ASSERT_TRUE(target->EndRender());
    // The back buffer and its viewport are current again.
    EXPECT_EQ(Device()->GetRenderTarget(), Device()->GetBackBuffer());
    platform::gpu::Viewport viewport;
    ASSERT_TRUE(Device()->GetViewport(viewport));
    EXPECT_EQ(viewport.width, static_cast<std::uint32_t>(kWidth));

    Ref<CTestSurface> wide(new CTestSurface(33, 16, true, true));
    wide->Fill([](int, int) { return 0x11223344u; });
    EXPECT_FALSE(target->CopyToSurface(wide.get()));
    EXPECT_EQ(wide->Get(0, 0), 0x11223344u);

    // Colour bytes land, alpha bytes stay.
    Ref<CTestSurface> surface(new CTestSurface(32, 16, true, true));
    surface->Fill([](int, int) { return 0x5A000000u; });
    ASSERT_TRUE(target->CopyToSurface(surface.get()));
    EXPECT_EQ(surface->Get(31, 15), 0x5A405060u);

    ASSERT_TRUE(target->SetToStage(1));
    EXPECT_NE(m_engine->GetStateCache().GetTexture(1), nullptr);
    EXPECT_TRUE(target->ClearStage(1));
    EXPECT_EQ(m_engine->GetStateCache().GetTexture(1), nullptr);
    EXPECT_TRUE(target->ClearStage(1));
}

TEST_F(TextureGlTest, DeviceRebuildRestoresTexturesAndTheRenderTextureDepth) {
    Ref<CTestSurface> surface(new CTestSurface(10, 10, true, false));
    surface->Fill([](int x, int y) { return Pattern(x, y); });
    Ref<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));
    Ref<IRenderTexture> target(m_engine->CreateRenderTexture());
    ASSERT_TRUE(target->Create(64, 48, 1, 1, 0, true));
    ASSERT_TRUE(target->BeginRender());  // a render in progress ends with the release

    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetWidth(), 10);
    EXPECT_EQ(surface->GetCount(), 2);
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(surface->GetCount(), 2);
    EXPECT_TRUE(target->IsCreated());
    auto* depth = static_cast<graphengine::CDepthSurface*>(
        static_cast<graphengine::CRenderTexture*>(target.get())->GetDepthSurface());
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(depth->GetSurface(), nullptr);
    EXPECT_EQ(depth->GetWidth(), 64);
    EXPECT_EQ(depth->GetHeight(), 48);

    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    EXPECT_EQ(PixelAt(pixels, 16, 3, 4), ColourOf(Pattern(3, 4), 255));
    ASSERT_TRUE(target->BeginRender());
    ASSERT_TRUE(target->EndRender());
}

}  // namespace
