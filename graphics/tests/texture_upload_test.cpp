/*
 * Checks how pixels of a test surface end up in the memory of a texture level: edge replication,
 * zeroed or untouched margins, conversion by channel flags, refusals, and uploads split into bands
 * of rows. A test fills a CTestSurface from a function of x and y, hands it with a Level buffer to
 * the upload call, then reads the buffer back and compares it with values computed from the same
 * function. The marker that a Level holds from the start is what shows a pixel was left alone, so
 * a check for untouched memory needs a fresh Level. The power-of-two and mip-colouring helpers are
 * tested directly on numbers and buffers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/texture_upload.h"
#include "testing/test_surface.h"

namespace {

using graphengine::TextureUploadMode;
using testsupport::CTestSurface;

// A locked level with a pitch wider than its rows, pre-filled with a marker.
struct Level {
    static constexpr std::uint32_t kMarker = 0xABABABABu;
    // The 32 bytes added to each row make an upload that steps by width instead of pitch land in
    // the wrong place: a 128-pixel row takes 544 bytes, not 512. The marker goes into the pixels
    // alone, so the padding keeps the zeros the vector gives it.
    Level(int w, int h) : width(w), height(h), pitch(w * 4 + 32), bytes(static_cast<std::size_t>(pitch) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, kMarker);
    }
    std::uint32_t At(int x, int y) const {
        std::uint32_t value;
        // memcpy reads the pixel from a byte buffer without alignment or aliasing trouble. x and y
        // are not checked against the size.
        std::memcpy(&value, bytes.data() + y * pitch + x * 4, 4);
        return value;
    }
    void Set(int x, int y, std::uint32_t value) { std::memcpy(bytes.data() + y * pitch + x * 4, &value, 4); }
    bool Upload(CTestSurface& surface, TextureUploadMode mode) {
        return graphengine::UploadSurfacePixels(surface, bytes.data(), pitch, width, height, mode);
    }
    // pitch has to stay declared ahead of bytes, because members are initialised in declaration
    // order and the size of bytes is computed from pitch.
    int width, height, pitch;
    std::vector<std::uint8_t> bytes;
};

// Gives up one reference at the end of the scope, also when an ASSERT leaves the test early. Wrap
// a surface once: a copy of this object would call Release a second time.
struct SurfaceRef {
    explicit SurfaceRef(CTestSurface* s) : surface(s) {}
    ~SurfaceRef() { surface->Release(); }
    CTestSurface* operator->() const { return surface; }
    CTestSurface& operator*() const { return *surface; }
    CTestSurface* surface;
};

// Gives a distinct value to each pixel of the sizes used here, since x * 2 stays below the 1000
// that separates rows. The top byte varies by row and is 0 on rows 0 and 16, so a lost or forced
// alpha shows. Pixel (99, 29) is 0xD0000000 + 29198 = 0xD000720E.
std::uint32_t UploadPattern(int x, int y) {
    return 0x10000000u * static_cast<std::uint32_t>(y % 16) + static_cast<std::uint32_t>(x * 2 + y * 1000);
}

TEST(TextureUpload, ColourOnlyReplicatesTheEdgesWithAlpha255) {
    SurfaceRef surface(new CTestSurface(100, 30, true, false));
    surface->Fill(UploadPattern);
    Level level(128, 32);
    ASSERT_TRUE(level.Upload(*surface, TextureUploadMode::kReplicateEdges));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Beyond the 100x30 image the coordinates clamp to the last column and row, so the
            // corner (127, 31) expects pixel (99, 29) with its alpha replaced: 0xFF00720E.
            std::uint32_t expected = UploadPattern(x < 100 ? x : 99, y < 30 ? y : 29) | 0xFF000000u;
            ASSERT_EQ(level.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST(TextureUpload, ZeroMarginAndImageOnly) {
    SurfaceRef surface(new CTestSurface(100, 30, true, true));
    surface->Fill(UploadPattern);
    Level zeroed(128, 32);
    ASSERT_TRUE(zeroed.Upload(*surface, TextureUploadMode::kZeroMargin));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(zeroed.At(x, y), x < 100 && y < 30 ? UploadPattern(x, y) : 0u) << x << "," << y;

    // A second Level is needed because the margin must still hold the marker, which the zeroing
    // upload has overwritten in the first.
    Level image(128, 32);
    ASSERT_TRUE(image.Upload(*surface, TextureUploadMode::kImageOnly));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(image.At(x, y), x < 100 && y < 30 ? UploadPattern(x, y) : Level::kMarker)
                << x << "," << y;
}

struct ConversionCase {
    const char* name;
    bool colour, alpha, separateAlpha;
    std::uint32_t source, expected;
};

class TextureUploadConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(TextureUploadConversion, PixelByFlags) {
    const ConversionCase& c = GetParam();
    SurfaceRef surface(new CTestSurface(3, 2, c.colour, c.alpha, 32, c.separateAlpha));
    surface->Fill([&](int, int) { return c.source; });
    Level level(4, 2);
    ASSERT_TRUE(level.Upload(*surface, TextureUploadMode::kReplicateEdges));
    // The image is three pixels wide, so x = 3 tests the replicated edge after conversion. Reading
    // row 1 also makes the upload step by the pitch.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(level.At(x, 1), c.expected) << x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureUploadConversion,
    ::testing::Values(ConversionCase{"ColourAndAlpha", true, true, false, 0x80102030, 0x80102030},
                      ConversionCase{"ColourAndAlphaPlane", true, true, true, 0x80102030, 0x80102030},
                      ConversionCase{"ColourOnly", true, false, false, 0x12102030, 0xFF102030},
                      // Grey whose brightness is the alpha.
                      ConversionCase{"AlphaOnly", false, true, false, 0x5A102030, 0xFF5A5A5A},
                      ConversionCase{"AlphaOnlyPlane", false, true, true, 0x5A102030, 0xFF5A5A5A},
                      ConversionCase{"NeitherWritesNothing", false, false, false, 0x12345678,
                                     Level::kMarker}),
    [](const auto& info) { return info.param.name; });

TEST(TextureUpload, OnlyThirtyTwoBitSurfacesThatFit) {
    for (int bits : {24, 8}) {
        SurfaceRef surface(new CTestSurface(4, 4, true, false, bits));
        Level level(4, 4);
        EXPECT_FALSE(level.Upload(*surface, TextureUploadMode::kReplicateEdges)) << bits;
        EXPECT_EQ(level.At(0, 0), Level::kMarker);
    }
    // One column too wide for the level, though the height fits: the upload is refused rather than
    // cropped.
    SurfaceRef wide(new CTestSurface(5, 4, true, false));
    Level level(4, 4);
    EXPECT_FALSE(level.Upload(*wide, TextureUploadMode::kReplicateEdges));
}

// A level made band by band holds exactly what one whole-level upload
// writes, wherever the bands split it (inside the image, at its last row,
// below it), for every mode and for surfaces that write no image pixel.
TEST(TextureUpload, BandsTogetherWriteWhatTheWholeLevelUploadWrites) {
    const TextureUploadMode modes[] = {TextureUploadMode::kReplicateEdges, TextureUploadMode::kZeroMargin,
                                       TextureUploadMode::kImageOnly};
    for (bool colour : {true, false})
        for (TextureUploadMode mode : modes)
            for (int bandRows : {1, 3, 7, 9, 16}) {
                SurfaceRef surface(new CTestSurface(10, 7, colour, colour));
                surface->Fill(UploadPattern);
                Level whole(16, 16), banded(16, 16);
                ASSERT_TRUE(whole.Upload(*surface, mode));
                for (int top = 0; top < 16; top += bandRows) {
                    // The last band is cut to the rows left: bands of 7 cover 7, 7 and 2 rows, and
                    // the first of them ends exactly with the 7-row image.
                    const int rows = std::min(bandRows, 16 - top);
                    // Each band written from a buffer of its own rows only.
                    std::vector<std::uint8_t> band(static_cast<std::size_t>(banded.pitch) * rows);
                    // The band starts as a copy of the level's rows, so that pixels the mode
                    // leaves alone still hold the marker when the band is copied back.
                    for (int y = 0; y < rows; ++y)
                        std::memcpy(band.data() + y * banded.pitch,
                                    banded.bytes.data() + (top + y) * banded.pitch, banded.pitch);
                    ASSERT_TRUE(graphengine::UploadSurfaceBand(*surface, band.data(), banded.pitch, 16, 16,
                                                               top, rows, mode));
                    for (int y = 0; y < rows; ++y)
                        std::memcpy(banded.bytes.data() + (top + y) * banded.pitch,
                                    band.data() + y * banded.pitch, banded.pitch);
                }
                EXPECT_EQ(banded.bytes, whole.bytes)
                    << "colour " << colour << " mode " << static_cast<int>(mode) << " bands of " << bandRows;
            }
}

TEST(TextureUpload, BandsOutsideTheLevelWriteNothing) {
    SurfaceRef surface(new CTestSurface(4, 4, true, false));
    Level level(4, 8);
    // Pairs of first row and row count for a level of 8 rows: a start above the top, an end at row
    // 9, more rows than the level has, and a negative count.
    const int bands[][2] = {{-1, 2}, {7, 2}, {0, 9}, {3, -1}};
    for (const auto& band : bands) {
        EXPECT_FALSE(graphengine::UploadSurfaceBand(*surface, level.bytes.data(), level.pitch, 4, 8, band[0],
                                                    band[1], TextureUploadMode::kReplicateEdges))
            << band[0] << "+" << band[1];
        EXPECT_EQ(level.At(0, 0), Level::kMarker);
    }
}

TEST(TextureUpload, NextPowerOfTwo) {
    // Zero gives 1, and an exact power gives itself. Above 2^30 the next power does not fit in an
    // int, so the result is 0.
    const int cases[][2] = {{0, 1},
                            {1, 1},
                            {2, 2},
                            {3, 4},
                            {100, 128},
                            {128, 128},
                            {129, 256},
                            {1 << 30, 1 << 30},
                            {(1 << 30) + 1, 0},
                            {INT32_MAX, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(graphengine::NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(TextureUpload, MipLevelColouringKeepsAlpha) {
    // Indexed by mip level; levels 3 and 4 share a colour. With mip 0 the pixel 0x7F123456 becomes
    // 0x7FFF0000, its alpha kept.
    const std::uint32_t colours[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFF00u, 0x00FFFF00u};
    for (int mip = 0; mip < 5; ++mip) {
        Level level(2, 2);
        level.Set(1, 1, 0x7F123456u);
        graphengine::ColourMipLevel(level.bytes.data(), level.pitch, 2, 2, mip);
        EXPECT_EQ(level.At(1, 1), 0x7F000000u | colours[mip]) << mip;
        EXPECT_EQ(level.At(0, 0), 0xAB000000u | colours[mip]) << mip;
    }
}

}  // namespace
