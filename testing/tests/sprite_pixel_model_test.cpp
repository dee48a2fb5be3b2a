/*
 * Checks a software model of sprite drawing against values worked out by hand. One parameterised
 * test covers the choice of shader key and blend type from the sprite arguments; the others feed a
 * texel, a background pixel and a position through the whole model, or a shader colour straight
 * into the blending step. Expected pixels are whole bytes in b, g, r, a order, so they also pin
 * down rounding and clamping.
 */
#include <gtest/gtest.h>

#include "testing/sprite_pixel_model.h"

namespace {

using namespace testsupport;

struct SelectionCase {
    const char* name;
    int drawType;
    bool textureAlpha;
    std::uint32_t multiply;
    std::uint32_t add;
    bool clipped;
    std::uint32_t key;
    int blendType;
};

class SpriteSelectionModel : public ::testing::TestWithParam<SelectionCase> {};

// Key and blend type are checked from the same arguments because they vary separately: clipping an
// opaque sprite of draw type 0 moves the key from 0 to 64 and the blend type from 0 to 1.
TEST_P(SpriteSelectionModel, KeyAndBlendType) {
    const SelectionCase& c = GetParam();
    SpriteShaderArgs args;
    args.drawType = c.drawType;
    args.textureAlpha = c.textureAlpha;
    args.multiplyColour = c.multiply;
    args.addColour = c.add;
    args.clipped = c.clipped;
    EXPECT_EQ(SpritePixelKey(args), c.key);
    EXPECT_EQ(SpriteBlendType(args), c.blendType);
}

// The expected keys are sums: draw type in the low two bits, then 4 for a multiply alpha below
// 255, 8 for texture alpha, 16 for an added colour, 32 for a tint and 64 for clipping.
// "Everything" is 3 + 4 + 8 + 16 + 32 + 64 = 127. The third field of the name lambda's input
// becomes nothing here; only the case name shows up in the test's name, so names must stay unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteSelectionModel,
    ::testing::Values(SelectionCase{"Opaque", 0, false, 0xFFFFFFFF, 0, false, 0, 0},
                      SelectionCase{"Alpha128", 0, false, 0x80FFFFFF, 0, false, 4, 1},
                      SelectionCase{"Tinted", 0, false, 0xFF808080, 0, false, 32, 0},
                      SelectionCase{"AddTopByteIgnored", 0, false, 0xFFFFFFFF, 0xFF000000, false, 0, 0},
                      SelectionCase{"Added", 1, false, 0xFFFFFFFF, 0x00000001, false, 17, 2},
                      SelectionCase{"AdditiveTextureAlpha", 1, true, 0xFFFFFFFF, 0, false, 9, 3},
                      SelectionCase{"MultiplyClipped", 2, false, 0xFFFFFFFF, 0, true, 66, 5},
                      SelectionCase{"ScreenOpaque", 3, false, 0xFFFFFFFF, 0, false, 3, 4},
                      SelectionCase{"Everything", 3, true, 0x10203040, 0x00010203, true, 127, 4},
                      SelectionCase{"ClippedNormal", 0, false, 0xFFFFFFFF, 0, true, 64, 1}),
    [](const auto& info) { return info.param.name; });

TEST(SpritePixelModel, DrawType4HasNoBlendTypeAndLeavesTheTarget) {
    SpriteShaderArgs args;
    args.drawType = 4;
    EXPECT_EQ(SpriteBlendType(args), std::nullopt);
    Pixel background{1, 2, 3, 4};
    EXPECT_EQ(ExpectedSpritePixel(args, Pixel{9, 9, 9, 9}, 255, background, 0, 0), background);
}

// Hand-worked pixels: texel (b 200, g 100, r 50, a 128) over background
// (b 10, g 20, r 30, a 255).
TEST(SpritePixelModel, HandWorkedPixels) {
    const Pixel texel{200, 100, 50, 128};
    const Pixel background{10, 20, 30, 255};
    SpriteShaderArgs args;

    // Opaque: the texel replaces the target, its alpha too.
    EXPECT_EQ(ExpectedSpritePixel(args, texel, 0, background, 0, 0), (Pixel{200, 100, 50, 128}));

    // Texture alpha, alpha blending: s × a + d × (1 − a), a = 128/255.
    args.textureAlpha = true;
    // Blue is 200 × 128/255 + 10 × 127/255 = 105.4. Alpha goes through the same blend, 128 ×
    // 128/255 + 255 × 127/255 = 191.3, so it is not simply copied.
    EXPECT_EQ(ExpectedSpritePixel(args, texel, 0, background, 0, 0), (Pixel{105, 60, 40, 191}));

    // Translucent without texture alpha: A = c0.a only; colour unchanged.
    args.textureAlpha = false;
    args.multiplyColour = 0x33FFFFFF;  // alpha 51 = 0.2
    // The texel's alpha of 128 plays no part: alpha is 51 × 0.2 + 255 × 0.8 = 214.2, and blue is
    // 200 × 0.2 + 10 × 0.8 = 48.
    EXPECT_EQ(ExpectedSpritePixel(args, texel, 0, background, 0, 0), (Pixel{48, 36, 34, 214}));

    // Tint and add: colour = t × c0 + c1, clamped; opaque alpha from the texel.
    args.multiplyColour = 0xFF80FF00;  // r 128, g 255, b 0
    args.addColour = 0x00000040;       // b 64
    EXPECT_EQ(ExpectedSpritePixel(args, texel, 0, background, 0, 0), (Pixel{64, 100, 25, 128}));

    // Multiply with texture alpha: colour fades towards white, then target × colour.
    SpriteShaderArgs multiply;
    multiply.drawType = 2;
    multiply.textureAlpha = true;
    // a = 128/255; r = a (50/255 − 1) + 1 ≈ 0.5996 → 30 × 0.5996 = 18.
    EXPECT_EQ(ExpectedSpritePixel(multiply, texel, 0, background, 0, 0).r, 18);

    // Screen of an opaque texel: s × (1 − d) + d.
    SpriteShaderArgs screen;
    screen.drawType = 3;
    Pixel screened = ExpectedSpritePixel(screen, texel, 0, background, 0, 0);
    EXPECT_EQ(screened.r, 74);  // 50 × 225/255 + 30 = 74.1
    EXPECT_EQ(screened.a, 255);
}

TEST(SpritePixelModel, ClippedPixelsOutsideTheRectangleAreDiscarded) {
    SpriteShaderArgs args;
    args.clipped = true;
    args.clipLeft = 2;
    args.clipTop = 3;
    args.clipRight = 5;
    args.clipBottom = 6;
    const Pixel texel{255, 255, 255, 255};
    const Pixel background{0, 0, 0, 0};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The rectangle is half-open: left and top belong to it, right and bottom do not,
            // which leaves 3 × 3 pixels. The 8 × 8 grid reaches past each edge, so an off-by-one
            // on one side shows up.
            bool inside = x >= 2 && x < 5 && y >= 3 && y < 6;
            Pixel pixel = ExpectedSpritePixel(args, texel, 102, background, x, y);
            // Inside: alpha 102/255 of white over black.
            EXPECT_EQ(pixel, inside ? (Pixel{102, 102, 102, 41}) : background) << x << "," << y;
        }
    }
}

TEST(SpritePixelModel, BlendFactorsOfEveryType) {
    // ShaderColour lists r, g, b, a while Pixel lists b, g, r, a, so type 0, which just writes s,
    // gives {255, 153, 102, 64}.
    const ShaderColour s{0.4f, 0.6f, 1.0f, 0.25f};
    const Pixel d{51, 102, 204, 255};  // b 0.2, g 0.4, r 0.8, a 1
    EXPECT_EQ(BlendPixel(0, s, d), (Pixel{255, 153, 102, 64}));
    EXPECT_EQ(BlendPixel(1, s, d), (Pixel{102, 115, 179, 207}));
    EXPECT_EQ(BlendPixel(2, s, d), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(BlendPixel(3, s, d), (Pixel{115, 140, 230, 255}));
    EXPECT_EQ(BlendPixel(4, s, d), (Pixel{255, 194, 224, 255}));
    EXPECT_EQ(BlendPixel(5, s, d), (Pixel{51, 61, 82, 64}));
    // Type 6 is d × (1 − s): red is 0.8 × 0.6 = 0.48, or 122. Type 7 ignores the target and gives
    // s × (1 − s.a), and type 8 leaves the target as it was.
    EXPECT_EQ(BlendPixel(6, s, d), (Pixel{0, 41, 122, 191}));
    EXPECT_EQ(BlendPixel(7, s, d), (Pixel{191, 115, 77, 48}));
    EXPECT_EQ(BlendPixel(8, s, d), d);
}

}  // namespace
