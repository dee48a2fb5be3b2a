// Textures, the texture cache and render textures on the OpenGL device:
// what is uploaded is drawn and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/cached_texture.h"
#include "graphics/depth_surface.h"
#include "graphics/render_texture.h"
#include "graphics/tests/sprite_gl_support.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/texture_upload.h"
#include "platform/gpu/recording_gpu.h"
#include "testing/test_surface.h"

namespace {

using graphengine::CTexture;
using graphengine::TextureUploadMode;
using platform::gpu::Filter;
using platform::gpu::IGpuDevice;
using platform::gpu::IGpuTexture;
using platform::gpu::Rect;
using platform::gpu::SamplerState;
using platform::gpu::TextureFormat;
using testsupport::CTestSurface;
using testsupport::Pixel;

// Holds one reference and lets it go at the end of the scope.
template <class T>
struct Held {
    // Takes over the reference the caller already has and adds none of its own, so a freshly made
    // object can be wrapped directly and must not be released by hand as well.
    explicit Held(T* p = nullptr) : ptr(p) {}
    ~Held() {
        // Null is allowed, so a result can be held first and checked with ASSERT_NE afterwards, as
        // the cache test does.
        if (ptr != nullptr)
            ptr->Release();
    }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// Colour bytes of an image pixel; the alpha byte is junk unless the surface has alpha.
std::uint32_t TexturePattern(int x, int y, int seed = 0) {
    // The top byte is fixed at 0x12, so a drawn alpha of 255 cannot have come from the surface.
    // Each channel wraps at 256 and moves with the seed, so a new seed changes every texel. For x
    // = 99, y = 29, seed 0: red 198, green 203, blue 128, which is 0x12C6CB80.
    return 0x12000000u | static_cast<std::uint32_t>((x * 2 + seed) & 0xFF) << 16 |
           static_cast<std::uint32_t>((y * 7 + seed) & 0xFF) << 8 |
           static_cast<std::uint32_t>((x + y + seed) & 0xFF);
}

// Splits a 0xAARRGGBB value into the order Pixel is filled in, lowest byte first: blue, green,
// red. The value's own top byte is dropped and the given alpha takes its place, so 0x12C6CB80 with
// 255 becomes {0x80, 0xCB, 0xC6, 255}.
Pixel ColourOf(std::uint32_t argb, std::uint8_t alpha) {
    return {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb >> 16), alpha};
}

// Adds a way to look at a texture through an actual draw. The tests further down that lock device
// textures look at the stored texels instead.
class TextureGlTest : public graphtest::SpriteGlTest {
protected:
    // Draws the texture 1:1 into a render texture of its size and reads the
    // target back.
    std::vector<std::uint8_t> DrawIntoRenderTexture(ITexture* texture, bool textureAlpha = false) {
        // These are the texture's own dimensions and not the image's, so the margin is drawn too:
        // a 100 x 30 image is read back as 128 x 32 pixels, and callers must index the result with
        // 128.
        const int w = texture->GetTextureWidth(), h = texture->GetTextureHeight();
        Held<IRenderTexture> target(m_engine->CreateRenderTexture());
        EXPECT_TRUE(target->Create(w, h, 1, 1, 0, false));
        EXPECT_TRUE(target->BeginRender());
        // A backdrop that is neither black nor white: pixels the quad misses keep it, and when
        // drawing by texture alpha it mixes into each texel whose alpha is below 255.
        m_engine->ClearTarget(0xFF203040);
        DrawTexture(texture, 0, 0, w, h, textureAlpha);
        // The read has to come before EndRender, which makes the back buffer the current target
        // again.
        std::vector<std::uint8_t> pixels = ReadTarget();
        EXPECT_TRUE(target->EndRender());
        return pixels;
    }
};

// Both sizes round up to a power of two, 100 x 30 to 128 x 32, while GetWidth and GetHeight go on
// giving the image's size. The 28 columns and 2 rows left over repeat the image's last column and
// row.
TEST_F(TextureGlTest, ColourOnlySurfaceGivesAPowerOfTwoTextureWithReplicatedEdges) {
    Held<CTestSurface> surface(new CTestSurface(100, 30, true, false));
    surface->Fill([](int x, int y) { return TexturePattern(x, y); });
    Held<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(texture->GetTextureWidth(), 128);
    EXPECT_EQ(texture->GetTextureHeight(), 32);
    EXPECT_EQ(texture->GetWidth(), 100);
    EXPECT_EQ(texture->GetHeight(), 30);
    EXPECT_TRUE(texture->HasColour());
    EXPECT_FALSE(texture->HasAlpha());
    // 128 * 32 texels of 4 bytes each.
    EXPECT_EQ(static_cast<CTexture*>(texture.get())->GetMemoryUse(), 16384u);
    EXPECT_EQ(surface->GetCount(), 2);  // the texture keeps the surface

    Held<ITexture> mipmapped(m_engine->CreateTexture());
    ASSERT_TRUE(mipmapped->CreateFromSurface(surface.get(), true));
    // A mipmapped texture counts half as much again: 16384 * 3 / 2 = 24576. It is an estimate,
    // since the levels themselves add up to 21852 bytes.
    EXPECT_EQ(static_cast<CTexture*>(mipmapped.get())->GetMemoryUse(), 24576u);

    // Drawn blended by its alpha: alpha 255 everywhere shows the texel exactly.
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get(), true);
    // Coordinates outside the image are clamped to its edge to get the expected texel: (127, 31)
    // must show what the image has at (99, 29).
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(PixelAt(pixels, 128, x, y),
                      ColourOf(TexturePattern(x < 100 ? x : 99, y < 30 ? y : 29), 255))
                << x << "," << y;
}

// Three states of the margin follow one another: edge colours after creation, zeros after the
// first refresh, then whatever it holds. The order of the steps matters, because only the first
// refresh after creation clears it.
TEST_F(TextureGlTest, FirstRefreshZeroesTheMarginAndLaterOnesLeaveIt) {
    Held<CTestSurface> surface(new CTestSurface(100, 30, true, false));
    surface->Fill([](int x, int y) { return TexturePattern(x, y); });
    Held<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));

    // Seed 1 shifts every colour byte, so texels left over from creation would not match.
    surface->Fill([](int x, int y) { return TexturePattern(x, y, 1); });
    ASSERT_TRUE(texture->Refresh());
    // Drawn without texture alpha: the margin's alpha is now 0, and blending by it would show the
    // clear colour in place of the zero texels expected below.
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(PixelAt(pixels, 128, x, y),
                      x < 100 && y < 30 ? ColourOf(TexturePattern(x, y, 1), 255) : Pixel{})
                << x << "," << y;

    // A marker in the margin survives the next refresh, which writes the image only.
    platform::gpu::IGpuTexture* device = static_cast<CTexture*>(texture.get())->GetDeviceTexture();
    // Right and bottom are exclusive, so the strip covers columns 100 to 127 over all 32 rows. The
    // two rows under the image stay unmarked in columns 0 to 99.
    const platform::gpu::Rect margin{100, 0, 128, 32};
    int pitch = 0;
    std::uint8_t* bytes = device->Lock(0, &margin, pitch);
    ASSERT_NE(bytes, nullptr);
    // Only 28 texels of each row are filled, but the step to the next row is the pitch, which
    // spans the whole level.
    for (int y = 0; y < 32; ++y)
        std::memset(bytes + y * pitch, 0x77, 28 * 4);
    ASSERT_TRUE(device->Unlock(0));
    surface->Fill([](int x, int y) { return TexturePattern(x, y, 2); });
    ASSERT_TRUE(texture->Refresh());
    pixels = DrawIntoRenderTexture(texture.get());
    for (int y = 0; y < 30; ++y) {
        ASSERT_EQ(PixelAt(pixels, 128, 50, y), ColourOf(TexturePattern(50, y, 2), 255)) << y;
        // Column 110 lies in the marked strip, so the marker must come back in all four bytes,
        // alpha included.
        ASSERT_EQ(PixelAt(pixels, 128, 110, y), (Pixel{0x77, 0x77, 0x77, 0x77})) << y;
    }
    // Row 31 is below the image and column 50 is left of the marker: the zeros of the first
    // refresh are still there after the second.
    ASSERT_EQ(PixelAt(pixels, 128, 50, 31), Pixel{});
}

// With no colour in the surface, the alpha value is repeated in red, green and blue and the drawn
// alpha is 255. The colour bytes 0x123456 must not show.
TEST_F(TextureGlTest, AlphaOnlySurfaceShowsAsOpaqueGrey) {
    Held<CTestSurface> surface(new CTestSurface(4, 4, false, true));
    surface->Fill(
        [](int x, int y) { return static_cast<std::uint32_t>(x * 60 + y * 5) << 24 | 0x00123456u; });
    Held<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));
    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Runs from 0 to 3 * 60 + 3 * 5 = 195, so it fits a byte, and each of the 16 texels
            // has its own value.
            const auto a = static_cast<std::uint8_t>(x * 60 + y * 5);
            EXPECT_EQ(PixelAt(pixels, 4, x, y), (Pixel{a, a, a, 255})) << x << "," << y;
        }
}

// The device texture is made before the surface's depth makes the call fail. A false result
// therefore does not mean that IsCreated is false, and callers have to look at the return value.
TEST_F(TextureGlTest, SurfacesOfOtherDepthsFailAfterTheTextureWasMade) {
    for (int bits : {24, 8}) {
        Held<CTestSurface> surface(new CTestSurface(8, 8, true, false, bits));
        Held<ITexture> texture(m_engine->CreateTexture());
        EXPECT_FALSE(texture->CreateFromSurface(surface.get(), false)) << bits;
        EXPECT_TRUE(texture->IsCreated()) << bits;
    }
}

TEST_F(TextureGlTest, CacheGivesOneTexturePerSurfaceAndUpgradesToMipmaps) {
    Held<CTestSurface> surface(new CTestSurface(20, 10, true, true));
    // Recognisable values: a plain request must hand both back unchanged, and a write to either
    // would show.
    int width = 7, height = 9;
    Held<ITexture> first(m_engine->GetCachedTexture(surface.get(), false, false, width, height));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    Held<ITexture> second(m_engine->GetCachedTexture(surface.get(), false, false, width, height));
    EXPECT_EQ(second.get(), first.get());
    auto* cached = static_cast<graphengine::CCachedTexture*>(first.get());
    // Kept only to compare addresses after the upgrade, and not to be used as an object then,
    // since the entry has moved on to another inner texture.
    graphengine::CTexture* plain = cached->GetInner();
    // The cached object is shared by everyone who asked for this surface, so no single holder may
    // change it: creating and refreshing are refused, and Destroy leaves it created.
    EXPECT_FALSE(cached->CreateFromSurface(surface.get(), true));
    EXPECT_FALSE(cached->Refresh());
    cached->Destroy();
    EXPECT_TRUE(cached->IsCreated());

    // A mipmapped request upgrades the entry in place; plain requests then get it too.
    Held<ITexture> mipmapped(m_engine->GetCachedTexture(surface.get(), true, false, width, height));
    // The outer object stays the same and only its inner texture is replaced, so pointers handed
    // out before the upgrade stay good and see the mipmapped texture too.
    EXPECT_EQ(mipmapped.get(), first.get());
    EXPECT_NE(cached->GetInner(), plain);
    EXPECT_TRUE(cached->IsMipmapped());
    EXPECT_TRUE(cached->GetInner()->IsMipmapped());
    Held<ITexture> later(m_engine->GetCachedTexture(surface.get(), false, false, width, height));
    EXPECT_EQ(later.get(), first.get());
    // A plain request does not turn the entry back into an unmipmapped one.
    EXPECT_TRUE(cached->GetInner()->IsMipmapped());
    // Four requests for one surface, with and without mipmaps, share a single entry.
    EXPECT_EQ(m_engine->GetTextureManager().GetCount(), 1u);
}

TEST_F(TextureGlTest, UnusedCachedTexturesAreDroppedWithTheirSurfaceReference) {
    Held<CTestSurface> surface(new CTestSurface(20, 10, true, true));
    int width = 0, height = 0;
    // A bare pointer, because the reference has to be given back in the middle of the test and not
    // at its end.
    ITexture* texture = m_engine->GetCachedTexture(surface.get(), false, false, width, height);
    ASSERT_NE(texture, nullptr);
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetTextureManager().GetCount(), 1u);  // still in use
    texture->Release();
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetTextureManager().GetCount(), 0u);
    // The inner texture leaves the engine's own list along with the cache entry.
    EXPECT_EQ(m_engine->GetTextures().GetCount(), 0u);
    // Only the test's reference is left, so neither the entry nor its inner texture still holds
    // the surface.
    EXPECT_EQ(surface->GetCount(), 1);
}

TEST_F(TextureGlTest, MipLevelColouringShowsEachLevel) {
    Held<CTestSurface> surface(new CTestSurface(64, 64, true, true));
    surface->Fill([](int, int) { return 0xFF808080u; });
    Held<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), true));
    // Switched on after the texture was made: it follows at once.
    m_engine->SetMipmapColouring(true);
    EXPECT_TRUE(m_engine->GetMipmapColouring());
    ASSERT_TRUE(texture->IsCreated());

    auto& cache = m_engine->GetStateCache();
    // Pixel lists blue first, so these are red, green, blue and yellow for levels 0 to 3.
    const Pixel expected[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}};
    // The whole 64-texel image is squeezed into each quad, and the ratio picks the level: 64
    // pixels give level 0, 32 give two texels a pixel and level 1, 16 give level 2 and 8 give
    // level 3.
    const int sizes[] = {64, 32, 16, 8};
    for (int i = 0; i < 4; ++i) {
        // Without the clear, a quad that failed to draw would leave the previous, larger quad's
        // colour at the sampled pixel.
        m_engine->ClearTarget(0xFF000000);
        ASSERT_TRUE(texture->SetToStage(0));
        ASSERT_TRUE(m_engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, kWidth,
                                              kHeight));
        // Point filtering between levels takes a single level. A linear mip filter could mix two
        // neighbours and blur the exact colours compared below.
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
    // Switching the colouring off brings the image's own grey back without creating the texture
    // again.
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
    // The estimate uses the rounded size, so 100 x 30 counts as 128 x 32. Format 2 takes 8 bytes a
    // texel, 32768 in all, where the other accepted ones take 4, or 16384. Multisample 1
    // multiplies by four, to 65536. Refused combinations leave the target uncreated with an
    // estimate of 0.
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
        Held<IRenderTexture> target(m_engine->CreateRenderTexture());
        EXPECT_EQ(target->Create(100, 30, 1, c.format, c.multisample, false), c.ok)
            << c.format << "/" << c.multisample;
        EXPECT_EQ(target->IsCreated(), c.ok);
        EXPECT_EQ(static_cast<graphengine::CRenderTexture*>(target.get())->GetMemoryUse(), c.estimate);
    }
}

TEST_F(TextureGlTest, RenderTextureStatesAndCopyRules) {
    Held<IRenderTexture> target(m_engine->CreateRenderTexture());
    ASSERT_TRUE(target->Create(32, 16, 1, 1, 0, false));
    // Begin and end must come in pairs: an end with no render open is refused, and so is a second
    // begin inside one.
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

    // One texel wider than the target. The sizes must match, and a refused copy leaves the
    // surface's texels as they were.
    Held<CTestSurface> wide(new CTestSurface(33, 16, true, true));
    wide->Fill([](int, int) { return 0x11223344u; });
    EXPECT_FALSE(target->CopyToSurface(wide.get()));
    EXPECT_EQ(wide->Get(0, 0), 0x11223344u);

    // Colour bytes land, alpha bytes stay.
    Held<CTestSurface> surface(new CTestSurface(32, 16, true, true));
    // The alpha 0x5A must survive while the colour comes from the clear: 0xFF405060 copied over
    // 0x5A000000 gives 0x5A405060, so the target's own alpha is dropped.
    surface->Fill([](int, int) { return 0x5A000000u; });
    ASSERT_TRUE(target->CopyToSurface(surface.get()));
    EXPECT_EQ(surface->Get(31, 15), 0x5A405060u);

    ASSERT_TRUE(target->SetToStage(1));
    EXPECT_NE(m_engine->GetStateCache().GetTexture(1), nullptr);
    EXPECT_TRUE(target->ClearStage(1));
    EXPECT_EQ(m_engine->GetStateCache().GetTexture(1), nullptr);
    // Clearing a stage that is already empty succeeds as well.
    EXPECT_TRUE(target->ClearStage(1));
}

// The rebuild has two halves, a release and a restore, and objects held across it must come back
// without being created again by their owners.
TEST_F(TextureGlTest, DeviceRebuildRestoresTexturesAndTheRenderTextureDepth) {
    Held<CTestSurface> surface(new CTestSurface(10, 10, true, false));
    surface->Fill([](int x, int y) { return TexturePattern(x, y); });
    Held<ITexture> texture(m_engine->CreateTexture());
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), false));
    Held<IRenderTexture> target(m_engine->CreateRenderTexture());
    // The last argument asks for a depth surface, which the restore has to bring back at the
    // target's size.
    ASSERT_TRUE(target->Create(64, 48, 1, 1, 0, true));
    ASSERT_TRUE(target->BeginRender());  // a render in progress ends with the release

    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    EXPECT_FALSE(texture->IsCreated());
    // The image size and the reference to the surface outlive the device texture. The surface is
    // what the texels can be taken from again.
    EXPECT_EQ(texture->GetWidth(), 10);
    EXPECT_EQ(surface->GetCount(), 2);
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    EXPECT_TRUE(texture->IsCreated());
    // Still the test's reference and the texture's: restoring must not take a second one.
    EXPECT_EQ(surface->GetCount(), 2);
    EXPECT_TRUE(target->IsCreated());
    auto* depth = static_cast<graphengine::CDepthSurface*>(
        static_cast<graphengine::CRenderTexture*>(target.get())->GetDepthSurface());
    ASSERT_NE(depth, nullptr);
    // The wrapper being there is not enough: it must hold a device surface again.
    EXPECT_NE(depth->GetSurface(), nullptr);
    EXPECT_EQ(depth->GetWidth(), 64);
    EXPECT_EQ(depth->GetHeight(), 48);

    std::vector<std::uint8_t> pixels = DrawIntoRenderTexture(texture.get());
    // A 10 x 10 image has a 16 x 16 texture, hence the row width of 16.
    EXPECT_EQ(PixelAt(pixels, 16, 3, 4), ColourOf(TexturePattern(3, 4), 255));
    // BeginRender refuses while a render is open, so success here shows that the one interrupted
    // by the release was really ended.
    ASSERT_TRUE(target->BeginRender());
    ASSERT_TRUE(target->EndRender());
}

// ---- device textures: writes, locks and what the device holds ----------

// A level's texels (0xAARRGGBB) as a lock shows them; the lock is let go.
std::vector<std::uint32_t> LockedLevel(IGpuTexture& texture, int level, int width, int height) {
    // Zeros are returned if the lock fails. The checks are EXPECT and the early return is written
    // out because ASSERT cannot be used in a function that returns a value.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
    int pitch = 0;
    const std::uint8_t* bytes = texture.Lock(level, nullptr, pitch);
    EXPECT_NE(bytes, nullptr) << "level " << level;
    if (bytes == nullptr)
        return texels;
    // Copied row by row, since the pitch may be larger than the row's own bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(texels.data() + static_cast<std::size_t>(y) * width, bytes + y * pitch,
                    static_cast<std::size_t>(width) * 4);
    EXPECT_TRUE(texture.Unlock(level));
    return texels;
}

std::uint32_t WriteTexel(int x, int y, std::uint32_t seed) {
    // The seed is repeated in all four bytes, so another seed below 256 changes each byte of a
    // texel, while x and y keep the texels of a 16 x 8 level distinct. For x = 3, y = 2, seed 1:
    // 0x55007A5D ^ 0x01010101 = 0x54017B5C.
    return seed * 0x01010101u ^ static_cast<std::uint32_t>(x * 0x1F + y * 0x3D00 + 0x55000000);
}

// Writes the rectangle from rows wider than it (the padding holds junk the
// device must not take) and mirrors it into the model.
bool WriteRect(IGpuTexture& texture, int level, const Rect& r, std::uint32_t seed,
               std::vector<std::uint32_t>& model, int modelWidth) {
    // Three texels of padding follow each row: the rectangle {3, 2, 9, 5} is 6 wide, so its rows
    // are 9 texels or 36 bytes apart.
    const int w = r.right - r.left, stride = w + 3;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(stride) * (r.bottom - r.top), 0xDEADBEEFu);
    // The model is indexed by position in the level, the source rows by position in the rectangle.
    // With the rectangle {3, 2, 9, 5} on a 16-wide level, texel (3, 2) goes to model[35] and
    // rows[0].
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            model[y * modelWidth + x] = rows[(y - r.top) * stride + (x - r.left)] = WriteTexel(x, y, seed);
    // The model has changed even if the device refuses the write, so callers must stop on false or
    // the two no longer agree.
    return texture.Write(level, r, reinterpret_cast<const std::uint8_t*>(rows.data()), stride * 4);
}

// Writes and locks in turn on a 16 x 8 level: every lock sees the level as
// written so far, whether its copy in memory was made before or after the
// writes, and the writes land where a lock shows them.
struct WriteLockStep {
    bool lock;  // else a Write
    // Right and bottom are exclusive: {15, 7, 16, 8} is the single last texel of the level.
    Rect rect;
    std::uint32_t seed;
};
// Steps run in order on one texture and build on each other. Each case starts from a new texture.
struct WriteLockCase {
    const char* name;
    std::vector<WriteLockStep> steps;
};

const std::vector<WriteLockCase>& WriteLockCases() {
    // Built on the first call and shared by the runs on both devices. LockAPartAfterWrites writes
    // the whole level, locks a 4 x 2 part, writes a one-texel column that crosses that part, then
    // locks the bottom row, so stale texels from either route would be seen.
    static const std::vector<WriteLockCase> cases = {
        {"WriteIntoAFreshLevel", {{false, {3, 2, 9, 5}, 1}}},
        {"WriteOverALockedCopy", {{true, {0, 0, 16, 8}, 1}, {false, {0, 1, 16, 3}, 2}}},
        {"LockAPartAfterWrites",
         {{false, {0, 0, 16, 8}, 1},
          {true, {4, 4, 8, 6}, 2},
          {false, {6, 0, 7, 8}, 3},
          {true, {0, 7, 16, 8}, 4}}},
        {"OneTexelAtTheCorner", {{false, {15, 7, 16, 8}, 5}, {true, {14, 6, 16, 8}, 6}}},
    };
    return cases;
}

// Keeps a model of the level in step with the texture and compares at each lock and once at the
// end. A failed ASSERT leaves this function only, and the caller carries on.
void RunWriteLockCases(IGpuDevice& device) {
    constexpr int kW = 16, kH = 8;
    for (const WriteLockCase& c : WriteLockCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IGpuTexture> texture =
            device.CreateTexture(kW, kH, 1, TextureFormat::kA8R8G8B8, false, false);
        ASSERT_NE(texture, nullptr);
        // A new texture must read as zeros, so the model starts that way.
        std::vector<std::uint32_t> model(kW * kH, 0);
        for (const WriteLockStep& step : c.steps) {
            const Rect& r = step.rect;
            if (!step.lock) {
                ASSERT_TRUE(WriteRect(*texture, 0, r, step.seed, model, kW));
                continue;
            }
            // The locked part shows the model; then it is filled and uploaded.
            int pitch = 0;
            std::uint8_t* bytes = texture->Lock(0, &r, pitch);
            ASSERT_NE(bytes, nullptr);
            // A lock of a part still steps by the whole level's row: 16 * 4 = 64 bytes, even when
            // the part is 4 texels wide.
            ASSERT_EQ(pitch, kW * 4);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // The pointer from Lock is at the rectangle's top left texel and not the
                    // level's, so both offsets are taken from r.
                    std::uint8_t* texel = bytes + (y - r.top) * pitch + (x - r.left) * 4;
                    std::uint32_t seen;
                    std::memcpy(&seen, texel, 4);
                    ASSERT_EQ(seen, model[y * kW + x]) << x << "," << y;
                    model[y * kW + x] = WriteTexel(x, y, step.seed);
                    std::memcpy(texel, &model[y * kW + x], 4);
                }
            ASSERT_TRUE(texture->Unlock(0));
        }
        // One last lock of the whole level also shows texels that no earlier lock covered, and
        // those the last step wrote.
        EXPECT_EQ(LockedLevel(*texture, 0, kW, kH), model);
    }
}

// What a write refuses leaves the level as it was.
void RunWriteRefusals(IGpuDevice& device) {
    std::unique_ptr<IGpuTexture> texture =
        device.CreateTexture(16, 8, 1, TextureFormat::kA8R8G8B8, false, false);
    ASSERT_NE(texture, nullptr);
    // All ones, so any texel taken from a refused write would stand out against the level's zeros.
    const std::vector<std::uint32_t> rows(64, 0xFFFFFFFFu);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(rows.data());
    struct Refusal {
        const char* name;
        int level;
        Rect rect;
        int pitch;
    };
    // Each entry is wrong in one way only, so nothing else can explain the refusal. PastTheRight
    // needs 17 * 4 = 68 bytes a row and so gets a pitch of 128. PitchShorterThanARow gives 12
    // bytes where 4 texels need 16, and 18 is long enough but not a multiple of 4.
    const Refusal refusals[] = {{"LeftOfTheLevel", 0, {-1, 0, 2, 2}, 64},
                                {"PastTheRight", 0, {0, 0, 17, 1}, 128},
                                {"PastTheBottom", 0, {0, 7, 1, 9}, 64},
                                {"Empty", 0, {3, 3, 3, 4}, 64},
                                {"Reversed", 0, {4, 3, 2, 4}, 64},
                                {"PitchShorterThanARow", 0, {0, 0, 4, 2}, 12},
                                {"PitchNotWholeTexels", 0, {0, 0, 4, 2}, 18},
                                {"NoSuchLevel", 1, {0, 0, 1, 1}, 64},
                                {"NegativeLevel", -1, {0, 0, 1, 1}, 64}};
    for (const Refusal& r : refusals)
        EXPECT_FALSE(texture->Write(r.level, r.rect, pixels, r.pitch)) << r.name;
    EXPECT_FALSE(texture->Write(0, {0, 0, 1, 1}, nullptr, 64));
    int pitch = 0;
    // While the lock is open even a valid write is refused. It has to be unlocked before the level
    // is read back below, which takes a lock of its own.
    ASSERT_NE(texture->Lock(0, nullptr, pitch), nullptr);
    EXPECT_FALSE(texture->Write(0, {0, 0, 1, 1}, pixels, 64)) << "while locked";
    ASSERT_TRUE(texture->Unlock(0));
    EXPECT_EQ(LockedLevel(*texture, 0, 16, 8), std::vector<std::uint32_t>(16 * 8, 0));
}

TEST_F(TextureGlTest, WritesAndLocksSeeEachOther) {
    RunWriteLockCases(*Device());
    RunWriteRefusals(*Device());
}

// Runs the same cases on the recording device and needs no OpenGL fixture, so a change to the
// rules for writes and locks has to be made in both devices.
TEST(RecordingTexture, WritesAndLocksSeeEachOther) {
    auto gpu = platform::gpu::CreateRecordingGpu(std::make_shared<platform::gpu::CRecordingState>());
    std::unique_ptr<IGpuDevice> device = gpu->CreateDevice(platform::gpu::VertexProcessing::kHardware, {});
    ASSERT_NE(device, nullptr);
    RunWriteLockCases(*device);
    RunWriteRefusals(*device);
}

TEST_F(TextureGlTest, EveryLevelOfAFreshTextureIsZeroOnTheDevice) {
    // One texel written per level: the lock then reads the level back from
    // the device, so the rest shows what the device holds.
    std::unique_ptr<IGpuTexture> texture =
        Device()->CreateTexture(16, 8, 0, TextureFormat::kA8R8G8B8, false, false);
    ASSERT_NE(texture, nullptr);
    // Asking for 0 levels gives the full chain: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(texture->GetLevelCount(), 5);
    std::vector<std::vector<std::uint32_t>> models;
    for (int level = 0; level < 5; ++level) {
        // Each side stops at 1: at level 4 the height would be 8 >> 4 = 0.
        const int w = std::max(1, 16 >> level), h = std::max(1, 8 >> level);
        models.emplace_back(static_cast<std::size_t>(w) * h, 0);
        // The top right texel of each level, with a seed of its own, so a write that reached the
        // wrong level would not match there.
        ASSERT_TRUE(WriteRect(*texture, level, {w - 1, 0, w, 1}, static_cast<std::uint32_t>(level + 1),
                              models.back(), w));
    }
    // Read only after all levels were written, so a write that spilled into another level is seen
    // as well.
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(LockedLevel(*texture, level, std::max(1, 16 >> level), std::max(1, 8 >> level)),
                  models[level])
            << "level " << level;

    // Kinds a write does not take.
    const std::uint32_t texel = 0xFF00FF00u;
    // One render target in the ordinary format, and one plain texture in a half-float format.
    for (bool renderTarget : {true, false}) {
        std::unique_ptr<IGpuTexture> other = Device()->CreateTexture(
            4, 4, 1, renderTarget ? TextureFormat::kA8R8G8B8 : TextureFormat::kA16B16G16R16F, renderTarget,
            false);
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->Write(0, {0, 0, 1, 1}, reinterpret_cast<const std::uint8_t*>(&texel), 4));
    }
}

// The last argument makes the lower levels follow level 0. Each write of level 0 must therefore
// reach them, even where an earlier lock has left a copy in memory.
TEST_F(TextureGlTest, AFollowingChainIsReadBackAfterEachWriteOfLevelZero) {
    std::unique_ptr<IGpuTexture> texture =
        Device()->CreateTexture(8, 8, 0, TextureFormat::kA8R8G8B8, false, true);
    ASSERT_NE(texture, nullptr);
    // The two colours differ in every byte, so a level still showing the first one fails in the
    // second round.
    for (std::uint32_t colour : {0x80402010u, 0xFF0080C0u}) {
        const std::vector<std::uint32_t> solid(64, colour);
        ASSERT_TRUE(texture->Write(0, {0, 0, 8, 8}, reinterpret_cast<const std::uint8_t*>(solid.data()), 32));
        // A solid level averages to itself all the way down, also where a
        // lock had already made the level's copy.
        for (int level = 1; level < 4; ++level) {
            const int size = 8 >> level;
            EXPECT_EQ(LockedLevel(*texture, level, size, size),
                      std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, colour))
                << "level " << level << " colour " << std::hex << colour;
        }
    }
}

// A texture's level 0 after creation and refreshes holds, texel for texel,
// what one whole-level upload writes (edges replicated on creation, zero
// margins on the first refresh, the image alone later with the margin kept),
// for levels uploaded in many bands and in one, and for mipmapped textures.
struct SurfaceUploadCase {
    // Also becomes the end of the test's name, so it must be unique and made of characters a test
    // name can hold.
    const char* name;
    int width, height;
    bool colour, alpha, mipmap;
};

class TextureGlUploadTest : public TextureGlTest, public ::testing::WithParamInterface<SurfaceUploadCase> {};

// One buffer, expected, is carried through all the stages and written by UploadSurfacePixels in
// the mode that each stage of the texture should match. It must not be cleared between them: the
// later modes leave parts of it alone, just as the texture keeps its margin.
TEST_P(TextureGlUploadTest, LevelZeroMatchesTheWholeLevelUpload) {
    const SurfaceUploadCase& c = GetParam();
    Held<CTestSurface> surface(new CTestSurface(c.width, c.height, c.colour, c.alpha));
    Held<ITexture> texture(m_engine->CreateTexture());
    // 1100 x 70 becomes 2048 x 128 with rows of 8192 bytes, and 5 x 3 becomes 8 x 4.
    const int tw = graphengine::NextPowerOfTwo(c.width), th = graphengine::NextPowerOfTwo(c.height);
    const int pitch = tw * 4;
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(pitch) * th, 0);
    // An ASSERT in here leaves only the lambda, so the stages after a failed one still run. The
    // stage name tells their messages apart.
    auto check = [&](const char* stage) {
        IGpuTexture* device = static_cast<CTexture*>(texture.get())->GetDeviceTexture();
        ASSERT_NE(device, nullptr);
        std::vector<std::uint32_t> want(expected.size() / 4);
        std::memcpy(want.data(), expected.data(), expected.size());
        const std::vector<std::uint32_t> got = LockedLevel(*device, 0, tw, th);
        // Compared one by one so that a failure names the place: index i is column i % tw of row i
        // / tw.
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << stage << " at " << i % tw << "," << i / tw;
    };

    // The low six bits of y are mixed into the top of the alpha byte, so alpha differs between
    // neighbouring rows: 0x12 in row 0, 0x16 in row 1. Higher bits of y are shifted out, so row 64
    // has the alpha of row 0 again.
    surface->Fill([](int x, int y) { return TexturePattern(x, y, 1) ^ static_cast<std::uint32_t>(y) << 26; });
    ASSERT_TRUE(texture->CreateFromSurface(surface.get(), c.mipmap));
    ASSERT_TRUE(graphengine::UploadSurfacePixels(*surface.get(), expected.data(), pitch, tw, th,
                                                 TextureUploadMode::kReplicateEdges));
    check("created");

    // A new seed for each stage, so texels left from the one before cannot pass.
    surface->Fill([](int x, int y) { return TexturePattern(x, y, 2); });
    ASSERT_TRUE(texture->Refresh());
    ASSERT_TRUE(graphengine::UploadSurfacePixels(*surface.get(), expected.data(), pitch, tw, th,
                                                 TextureUploadMode::kZeroMargin));
    check("first refresh");

    // A marker below the image stays through the next refresh.
    if (c.height < th) {
        IGpuTexture* device = static_cast<CTexture*>(texture.get())->GetDeviceTexture();
        // The full width of the rows under the image. Columns to the right of the image are left
        // out and keep the zeros of the first refresh.
        const Rect below{0, c.height, tw, th};
        int lockPitch = 0;
        std::uint8_t* bytes = device->Lock(0, &below, lockPitch);
        ASSERT_NE(bytes, nullptr);
        // The same marker goes into the texture and into expected. Lock rows count from the
        // rectangle's top and expected rows from the level's, hence the two different offsets.
        for (int y = c.height; y < th; ++y) {
            std::memset(bytes + (y - c.height) * lockPitch, 0x6B, static_cast<std::size_t>(pitch));
            std::memset(expected.data() + static_cast<std::size_t>(y) * pitch, 0x6B,
                        static_cast<std::size_t>(pitch));
        }
        ASSERT_TRUE(device->Unlock(0));
    }
    // An image-only upload touches neither marker nor zeros, so a refresh that cleared or
    // replicated the margin again would differ from expected.
    surface->Fill([](int x, int y) { return TexturePattern(x, y, 3); });
    ASSERT_TRUE(texture->Refresh());
    ASSERT_TRUE(graphengine::UploadSurfacePixels(*surface.get(), expected.data(), pitch, tw, th,
                                                 TextureUploadMode::kImageOnly));
    check("second refresh");
}

// The four 1100 x 70 cases differ only in their colour and alpha flags, so each combination is
// uploaded at the same size. The others vary the size and the mipmaps.
INSTANTIATE_TEST_SUITE_P(Cases, TextureGlUploadTest,
                         ::testing::Values(
                             // 2048 texels a row: bands of a few dozen rows, the image ending inside one.
                             SurfaceUploadCase{"ManyBandsColourAndAlpha", 1100, 70, true, true, false},
                             SurfaceUploadCase{"ManyBandsColourOnly", 1100, 70, true, false, false},
                             SurfaceUploadCase{"ManyBandsAlphaOnly", 1100, 70, false, true, false},
                             SurfaceUploadCase{"ManyBandsNeither", 1100, 70, false, false, false},
                             // As wide as its texture: no margin right of the image.
                             SurfaceUploadCase{"FullWidthNeither", 64, 33, false, false, false},
                             SurfaceUploadCase{"OneBandOddSize", 5, 3, true, false, false},
                             SurfaceUploadCase{"Mipmapped", 100, 30, true, true, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
