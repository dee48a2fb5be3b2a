// Every sprite pixel program drawn through SetSpriteShader on the OpenGL
// device and read back, held to the CPU model of the sprite pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/sprite_shader.h"
#include "graphics/sprite_shader_keys.h"
#include "graphics/tests/sprite_gl_support.h"
#include "testing/test_surface.h"

namespace {

using testsupport::CTestSurface;
using testsupport::Pixel;
using testsupport::SpriteShaderArgs;

// Draws a small textured quad for each pixel key and compares the pixels read back with the CPU
// model, which gets the same arguments, texels and background. A key is first turned into
// arguments that select it; textures and filters are then set, the shader is chosen, and the quad
// is drawn over a cleared target. The position and clip constants serve both the drawing and the
// expected values, so the two must change together. A separate test checks perspective in the
// transformed and clipped vertex program.
constexpr int kQuadX = 20, kQuadY = 12, kQuadSize = 16;
// The rectangle lies inside the quad, which spans x 20 to 35 and y 12 to 27, so a clipped draw
// leaves quad pixels outside the clip on all four sides.
constexpr int kClipLeft = 22, kClipTop = 14, kClipRight = 32, kClipBottom = 26;
constexpr std::uint32_t kBackground = 0x80406080;  // alpha 0x80, red 0x40, green 0x60, blue 0x80

// Sprite texels with every alpha from 0 to 255 and varied colours.
std::uint32_t SpriteTexel(int x, int y) {
    // x and y must be 0 to 15. Alpha then takes each value from 0 to 255 once, and no channel runs
    // into the next; at x = 16 blue would be 259 and disturb green.
    const std::uint32_t a = static_cast<std::uint32_t>(x + y * 16);
    const std::uint32_t r = static_cast<std::uint32_t>((x * y * 3 + 40) & 0xFF);
    const std::uint32_t g = static_cast<std::uint32_t>(y * 15 + 8);
    const std::uint32_t b = static_cast<std::uint32_t>(x * 16 + 3);
    return a << 24 | r << 16 | g << 8 | b;
}

std::uint8_t ClipperAlpha(int x, int y) {
    // The slopes differ so that swapped axes show up: (1, 0) gives 242 and (0, 1) gives 253. The
    // lowest value on the 16 by 16 clipper is 255 - 195 - 30 = 30, so nothing wraps.
    return static_cast<std::uint8_t>(255 - 13 * x - 2 * y);
}

Pixel ToPixel(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 24)};
}

// The arguments that select a pixel key: its flags become a multiply colour
// that is translucent and/or tinted, an add colour and a clipper.
SpriteShaderArgs ArgsOfKey(std::uint32_t key) {
    SpriteShaderArgs args;
    args.drawType = static_cast<int>(key & graphengine::kSpritePixelDrawTypeMask);
    const std::uint32_t alpha = (key & graphengine::kSpritePixelTranslucent) ? 0x99u : 0xFFu;
    const std::uint32_t tint = (key & graphengine::kSpritePixelTinted) ? 0xC08040u : 0xFFFFFFu;
    // A key with both bits gives 0x99C08040, and one with neither gives 0xFFFFFFFF, opaque white.
    args.multiplyColour = alpha << 24 | tint;
    args.textureAlpha = (key & graphengine::kSpritePixelTextureAlpha) != 0;
    // Without the added bit the top byte alone must not add anything.
    args.addColour = (key & graphengine::kSpritePixelAdded) ? 0x00205030u : 0xAB000000u;
    args.clipped = (key & graphengine::kSpritePixelClipped) != 0;
    args.clipLeft = kClipLeft;
    args.clipTop = kClipTop;
    args.clipRight = kClipRight;
    args.clipBottom = kClipBottom;
    args.clipTextureWidth = 16;
    args.clipTextureHeight = 16;
    args.screenWidth = graphtest::SpriteGlTest::kWidth;
    args.screenHeight = graphtest::SpriteGlTest::kHeight;
    return args;
}

// Takes over one reference and releases it at the end of the scope, even when an ASSERT leaves the
// test early. The pointer must not be null.
struct InterfaceRef {
    explicit InterfaceRef(IInterface* p) : ptr(p) {}
    ~InterfaceRef() { ptr->Release(); }
    IInterface* ptr;
};

class ShaderSpriteGlTest : public graphtest::SpriteGlTest,
                           public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // A texture of a colour-and-alpha surface filled by the function.
    template <class F>
    ITexture* MakeTexture(int w, int h, F texel) {
        auto* surface = new CTestSurface(w, h, true, true);
        surface->Fill(texel);
        ITexture* texture = m_engine->CreateTexture();
        // EXPECT, because a GoogleTest ASSERT returns without a value and cannot be used here. The
        // caller must release the returned texture.
        EXPECT_TRUE(texture->CreateFromSurface(surface, false));
        surface->Release();
        return texture;
    }
    bool SetSpriteShader(const SpriteShaderArgs& a) {
        return m_engine->SetSpriteShader(a.transformed, a.drawType, a.textureAlpha, a.multiplyColour,
                                         a.addColour, a.clipped, a.clipLeft, a.clipTop, a.clipRight,
                                         a.clipBottom, a.clipTextureWidth, a.clipTextureHeight, a.screenWidth,
                                         a.screenHeight);
    }
};

TEST_P(ShaderSpriteGlTest, ReadBackMatchesTheModel) {
    const std::uint32_t key = GetParam();
    const SpriteShaderArgs args = ArgsOfKey(key);
    // Without this check a wrong argument mapping could test another program under this key's
    // name.
    ASSERT_EQ(testsupport::SpritePixelKey(args), key);

    ITexture* sprite = MakeTexture(kQuadSize, kQuadSize, SpriteTexel);
    InterfaceRef spriteRef(sprite);
    ITexture* clipper = MakeTexture(
        16, 16, [](int x, int y) { return std::uint32_t{ClipperAlpha(x, y)} << 24 | 0x00777777u; });
    InterfaceRef clipperRef(clipper);

    m_engine->ClearTarget(kBackground);
    ASSERT_TRUE(sprite->SetToStage(0));
    ASSERT_TRUE(m_engine->SetSamplerFilter(0, 0, false));
    if (args.clipped) {
        ASSERT_TRUE(clipper->SetToStage(1));
        ASSERT_TRUE(m_engine->SetSamplerFilter(1, 0, false));
    }
    ASSERT_TRUE(SetSpriteShader(args));
    // Sixteen texels cover sixteen pixels, so each pixel corresponds to one texel and the expected
    // value needs no filtering.
    DrawQuad(kQuadX, kQuadY, kQuadSize, kQuadSize, 1.0f, 1.0f, kWidth, kHeight);
    const std::vector<std::uint8_t> pixels = ReadTarget();

    int mismatches = 0;
    // The loops also read a border two pixels wide, 20 by 20 pixels in all, where the background
    // must be unchanged.
    for (int y = kQuadY - 2; y < kQuadY + kQuadSize + 2; ++y) {
        for (int x = kQuadX - 2; x < kQuadX + kQuadSize + 2; ++x) {
            const bool inQuad =
                x >= kQuadX && x < kQuadX + kQuadSize && y >= kQuadY && y < kQuadY + kQuadSize;
            Pixel expected = ToPixel(kBackground);
            if (inQuad) {
                const bool inClip = x >= kClipLeft && x < kClipRight && y >= kClipTop && y < kClipBottom;
                // Clipper texels count from the corner of the clip rectangle. Pixel (25, 16) uses
                // clipper texel (3, 2), alpha 255 - 39 - 4 = 212, and sprite texel (5, 4).
                const std::uint8_t clipperAlpha = inClip ? ClipperAlpha(x - kClipLeft, y - kClipTop) : 0;
                expected =
                    testsupport::ExpectedSpritePixel(args, ToPixel(SpriteTexel(x - kQuadX, y - kQuadY)),
                                                     clipperAlpha, ToPixel(kBackground), x, y);
            }
            const Pixel got = PixelAt(pixels, kWidth, x, y);
            const bool close = std::abs(got.b - expected.b) <= 1 && std::abs(got.g - expected.g) <= 1 &&
                               std::abs(got.r - expected.r) <= 1 && std::abs(got.a - expected.a) <= 1;
            // A difference of one step per channel is accepted. Every worse pixel is counted, but
            // only the first five are described, which keeps the output short when a whole program
            // is wrong.
            if (!close && ++mismatches <= 5)
                ADD_FAILURE() << "key " << key << " pixel " << x << "," << y << ": got bgra " << int{got.b}
                              << " " << int{got.g} << " " << int{got.r} << " " << int{got.a} << ", expected "
                              << int{expected.b} << " " << int{expected.g} << " " << int{expected.r} << " "
                              << int{expected.a};
        }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(PixelKeys, ShaderSpriteGlTest,
                         ::testing::Range(0u, graphengine::kSpritePixelKeyCount),
                         [](const auto& info) { return "Key" + std::to_string(info.param); });

// Key 131 (transformed and clipped): a quad whose right edge has w = 3 maps
// texture coordinates with perspective, not linearly across the screen.
using ShaderTransformedGlTest = graphtest::SpriteGlTest;

TEST_F(ShaderTransformedGlTest, Key131QuadSamplesWithPerspective) {
    auto* surface = new CTestSurface(64, 4, true, true);
    // Red rises by 4 per texel, from 0 to 252, so the red read back tells which texel was sampled.
    surface->Fill([](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16; });
    ITexture* texture = m_engine->CreateTexture();
    ASSERT_TRUE(texture->CreateFromSurface(surface, false));
    surface->Release();
    auto* clipper = new CTestSurface(4, 4, true, true);
    clipper->Fill([](int, int) { return 0xFFFFFFFFu; });
    ITexture* clip = m_engine->CreateTexture();
    ASSERT_TRUE(clip->CreateFromSurface(clipper, false));
    clipper->Release();

    m_engine->ClearTarget(0xFF000000);
    ASSERT_TRUE(texture->SetToStage(0));
    ASSERT_TRUE(clip->SetToStage(1));
    ASSERT_TRUE(m_engine->SetSamplerFilter(0, 0, false));
    ASSERT_TRUE(m_engine->SetSamplerFilter(1, 0, false));
    // A clip rectangle over the whole screen with a clipper of alpha 1.
    ASSERT_TRUE(m_engine->SetSpriteShader(true, 0, false, 0xFFFFFFFF, 0, true, 0, 0, kWidth, kHeight, 1e6f,
                                          1e6f, kWidth, kHeight));
    EXPECT_TRUE(m_engine->GetSpriteShaders().HasVertexShader(131));
    const float w[4] = {1.0f, 3.0f, 1.0f, 3.0f};
    DrawQuad(16, 20, 64, 4, 1.0f, 1.0f, kWidth, kHeight, w);
    const std::vector<std::uint8_t> pixels = ReadTarget();
    for (int px : {8, 32, 48}) {
        // Screen fraction f of the pixel centre; u = (f / 3) / ((1 - f) + f / 3).
        const float f = (static_cast<float>(px) + 0.5f) / 64.0f;
        // The right edge is weighted by 1/3, the inverse of its w. For px = 32, f is about 0.508
        // and u about 0.256, which gives texel 16 and red 64; a linear mapping would give texel 32
        // and red 128. The tolerance of 4 below is one texel.
        const float u = (f / 3.0f) / ((1.0f - f) + f / 3.0f);
        const int texel = static_cast<int>(u * 64.0f);
        const int red = PixelAt(pixels, kWidth, 16 + px, 21).r;
        EXPECT_NEAR(red, texel * 4, 4) << px;
    }
    // Halfway across the screen is a quarter of the way along the texture.
    EXPECT_NEAR(PixelAt(pixels, kWidth, 16 + 32, 21).r, 64, 5);
    texture->Release();
    clip->Release();
}

}  // namespace
