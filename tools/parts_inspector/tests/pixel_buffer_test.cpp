/*
 * Checks the pixel store that copies pictures out of surfaces and the functions that write it out
 * again as colour, alpha or a blend. Pixels are kept as four bytes in the order blue, green, red,
 * alpha, and are addressed by row first, then column. A store without a picture refuses to be
 * read, and a failed copy leaves it in that state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "testing/test_surface.h"
#include "tools/parts_inspector/pixel_controller.h"

namespace {

using dpparts::CPixelController;

// Reads a 32-bit pixel from the start of its row and masks off the top byte, leaving 0xRRGGBB.
std::uint32_t PixelAt(win32only::CDIBSurface& picture, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(picture.GetPixelAddress(0, y))[x] & 0xFFFFFFu;
}

TEST(PixelBufferTest, StoreSizesBoundsAndRefusals) {
    CPixelController pixels;
    std::vector<std::uint8_t> out(64 * 4, 0);
    EXPECT_FALSE(pixels.Create(0, 5));
    EXPECT_FALSE(pixels.IsValid());
    EXPECT_FALSE(pixels.CopyColor(out.data(), 4, 4));
    EXPECT_FALSE(pixels.CopyAlpha(out.data(), 4, 4));
    EXPECT_FALSE(pixels.BlendColor(out.data(), 4, 4));

    ASSERT_TRUE(pixels.Create(3, 2));
    std::uint8_t b, g, r, a;
    // With 3 columns and 2 rows the last pixel is row 1, column 2; row 2 and column 3 are the
    // first ones outside.
    EXPECT_FALSE(pixels.GetPixel(2, 0, b, g, r, a));
    EXPECT_FALSE(pixels.GetPixel(0, 3, b, g, r, a));
    EXPECT_TRUE(pixels.GetPixel(1, 2, b, g, r, a));
    EXPECT_FALSE(pixels.CopyColor(out.data(), 0, 4));
}

// The blend is d + (((s - d) × A) >> 8) with the shift taking the floor.
TEST(PixelBufferTest, BlendTakesTheFloorOfTheShift) {
    struct Case {
        std::uint8_t source, destination, alpha, expected;
    };
    // The second case gives -65025 >> 8 = -255 and so 0, where cutting toward zero would leave 1.
    // The fourth gives -32640 >> 8 = -128 and so 127 instead of 128.
    const Case cases[] = {{255, 0, 255, 254}, {0, 255, 255, 0}, {255, 255, 128, 255}, {0, 255, 128, 127}};
    for (const Case& c : cases) {
        CPixelController pixels;
        ASSERT_TRUE(pixels.Create(1, 1));
        pixels.Row(0)[0] = pixels.Row(0)[1] = pixels.Row(0)[2] = c.source;
        pixels.Row(0)[3] = c.alpha;
        std::vector<std::uint8_t> out(16, c.destination);
        ASSERT_TRUE(pixels.BlendColor(out.data(), 1, 1));
        EXPECT_EQ(out[0], c.expected) << int(c.source) << " over " << int(c.destination);
        EXPECT_EQ(out[3], c.destination) << "the fourth byte is left alone";
    }
}

// Only 24- and 32-bit surfaces are read; any other depth is no picture,
// whatever its rows would hold.
TEST(PixelBufferTest, SurfaceCopyByDepth) {
    auto* deep = new testsupport::CTestSurface(2, 2, true, true, 32);
    deep->Set(1, 1, 0x80112233u);
    CPixelController pixels;
    ASSERT_TRUE(pixels.CopySurface(deep));
    std::uint8_t b, g, r, a;
    ASSERT_TRUE(pixels.GetPixel(1, 1, b, g, r, a));
    // 0x80112233 holds alpha, red, green and blue from the top byte down.
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0x11, 0x22, 0x33, 0x80}));
    deep->Release();

    auto* rgb = new testsupport::CTestSurface(3, 1, true, false, 24);
    rgb->GetPixelAddress(0, 0)[6] = 9;  // pixel 2's blue, 3 bytes a pixel
    ASSERT_TRUE(pixels.CopySurface(rgb));
    ASSERT_TRUE(pixels.GetPixel(0, 2, b, g, r, a));
    EXPECT_EQ(b, 9);
    // A surface without alpha is read as fully opaque.
    EXPECT_EQ(a, 255);
    rgb->Release();

    auto* indexed = new testsupport::CTestSurface(4, 4, true, false, 8);
    // The store still holds the 24-bit picture here, so the refusal must also discard it.
    EXPECT_FALSE(pixels.CopySurface(indexed));
    EXPECT_FALSE(pixels.IsValid());
    indexed->Release();
    EXPECT_FALSE(pixels.CopySurface(nullptr));
}

// The picture by draw type over magenta: background only, alpha as grey,
// colour, colour blended by alpha.
TEST(PixelBufferTest, PictureByDrawType) {
    CPixelController pixels;
    ASSERT_TRUE(pixels.Create(2, 1));
    const std::uint8_t transparent[4] = {10, 20, 30, 0};
    const std::uint8_t halfRed[4] = {0, 0, 255, 128};
    std::copy(transparent, transparent + 4, pixels.Row(0));
    std::copy(halfRed, halfRed + 4, pixels.Row(0) + 4);
    struct Case {
        int drawType;
        std::uint32_t first, second;  // 0xRRGGBB
    };
    // Type 2 ignores alpha, so blue 10, green 20, red 30 read 0x1E140A. In type 3 alpha 0 leaves
    // the magenta, and alpha 128 takes its blue from 255 to 255 - 128 = 127, giving 0xFF007F.
    const Case cases[] = {
        {0, 0xFF00FF, 0xFF00FF},
        {1, 0x000000, 0x808080},
        {2, 0x1E140A, 0xFF0000},
        {3, 0xFF00FF, 0xFF007F},
    };
    for (const Case& c : cases) {
        win32only::CDIBSurface picture;
        ASSERT_TRUE(dpparts::BuildPicture(pixels, c.drawType, 0xFF00FF, picture));
        EXPECT_EQ(PixelAt(picture, 0, 0), c.first) << "draw type " << c.drawType;
        EXPECT_EQ(PixelAt(picture, 1, 0), c.second) << "draw type " << c.drawType;
    }
    CPixelController empty;
    win32only::CDIBSurface none;
    EXPECT_FALSE(dpparts::BuildPicture(empty, 3, 0, none));
}

}  // namespace
