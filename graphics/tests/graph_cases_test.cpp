/*
 * Checks the pixel operations of graph::CGraph against results known in advance, with acceleration
 * off and on, and then the life cycle of the graph component. A GraphCases test typically makes
 * surfaces through the factory fetched in SetUp, fills them with seeded noise or flat colours,
 * runs an operation and compares packed 32-bit pixels. A second surface filled with the target's
 * seed serves as its untouched copy. Byte 0 of a pixel is packed lowest, so blue is the low byte
 * and alpha the top one. The surfaces are locals of the test body, so they are released before
 * TearDown gives up the factory.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "foundation/system/processor_features.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"

namespace {

// Surfaces are given back through Release, so unique_ptr must not delete them itself.
struct SurfaceDeleter {
    void operator()(ISurface* surface) const { surface->Release(); }
};
using SurfacePtr = std::unique_ptr<ISurface, SurfaceDeleter>;

// The bool parameter is the acceleration switch. Each test body runs with both settings, so its
// expected values must hold for both unless it reads GetParam() itself.
class GraphCases : public ::testing::TestWithParam<bool> {
protected:
    // googletest builds a new fixture for each test, so the switch is set on a fresh m_graph and
    // cannot leak into the next test.
    void SetUp() override {
        m_graph.SetAcceleration(GetParam());
        surfacefactory::Create();
        m_factory = surfacefactory::GetSurfaceFactory();
    }
    // The factory pointer is released first, while the component behind it still exists.
    void TearDown() override {
        m_factory->Release();
        surfacefactory::Destroy();
    }
    // Both kinds are made with a depth of 32, because Get and Set touch four bytes per pixel
    // whether or not the surface has alpha.
    SurfacePtr Make(int w, int h, bool alpha = true) {
        return SurfacePtr(alpha ? m_factory->CreateColourAlpha(w, h, 32) : m_factory->CreateColour(w, h, 32));
    }
    // Builds the value from single bytes, so it does not depend on the machine's byte order: bytes
    // 1E 14 0A 63 in memory give 0x630A141E.
    static std::uint32_t Get(ISurface* s, int x, int y) {
        const std::uint8_t* p = s->GetPixelAddress(x, y);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    static void Set(ISurface* s, int x, int y, std::uint32_t v) {
        std::uint8_t* p = s->GetPixelAddress(x, y);
        for (int c = 0; c < 4; ++c)
            p[c] = std::uint8_t(v >> (8 * c));
    }
    // Draws one value per pixel, row by row, so the same seed and size give identical contents.
    // Tests rely on this to get a copy of a target without copying it.
    static void Fill(ISurface* s, std::uint32_t seed) {
        std::mt19937 rnd(seed);
        for (int y = 0; y < s->GetHeight(); ++y)
            for (int x = 0; x < s->GetWidth(); ++x)
                Set(s, x, y, rnd());
    }
    // Flattens the surface with the alpha byte included, so one vector comparison also catches a
    // change in a channel that should have stayed.
    static std::vector<std::uint32_t> All(ISurface* s) {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < s->GetHeight(); ++y)
            for (int x = 0; x < s->GetWidth(); ++x)
                out.push_back(Get(s, x, y));
        return out;
    }

    graph::CGraph m_graph;
    ISurfaceFactory* m_factory = nullptr;
};

TEST_P(GraphCases, BlendEndPoints) {
    auto dst = Make(9, 3), src = Make(9, 3), before = Make(9, 3);
    Fill(dst.get(), 1), Fill(src.get(), 2), Fill(before.get(), 1);
    // At rate 0 each channel becomes 0 × s / 255 + 255 × d / 255 = d, so nothing may change.
    m_graph.BlendByRate(dst.get(), 0, 0, src.get(), 0, 0, 9, 3, 0);
    EXPECT_EQ(All(dst.get()), All(before.get()));
    m_graph.BlendByRate(dst.get(), 0, 0, src.get(), 0, 0, 9, 3, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(Get(dst.get(), x, y),
                      (Get(src.get(), x, y) & 0xFFFFFF) | (Get(before.get(), x, y) & 0xFF000000));

    // Colour through coverage: alpha 0 leaves the pixel, 255 writes the colour.
    Fill(dst.get(), 1);
    // Odd columns get alpha 255 over black and even ones alpha 0 over white, so a result that used
    // the source's colour and not just its alpha would show up.
    for (int x = 0; x < 9; ++x)
        Set(src.get(), x, 0, x % 2 ? 0xFF000000u : 0x00FFFFFFu);
    m_graph.BlendColourBySourceAlpha(dst.get(), 0, 0, src.get(), 0, 0, 9, 1, 0x12, 0x34, 0x56);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(Get(dst.get(), x, 0),
                  x % 2 ? (Get(before.get(), x, 0) & 0xFF000000) | 0x123456 : Get(before.get(), x, 0));

    // Multiply by white keeps, by black clears; 200 + 100 saturates.
    Fill(dst.get(), 1);
    m_graph.FillRGB(src.get(), 0, 0, 9, 3, 255, 255, 255);
    // 255 × d / 255 gives d back without a rounding loss, so the whole surface must match.
    m_graph.Multiply(dst.get(), 0, 0, src.get(), 0, 0, 9, 3);
    EXPECT_EQ(All(dst.get()), All(before.get()));
    m_graph.FillRGB(src.get(), 0, 0, 9, 3, 0, 0, 0);
    m_graph.Multiply(dst.get(), 0, 0, src.get(), 0, 0, 9, 3);
    for (std::uint32_t v : All(dst.get()))
        EXPECT_EQ(v & 0xFFFFFF, 0u);
    // The sums are 300 for red, 255 for green and 256 for blue: well past the limit, exactly on it
    // and one past it. The target's alpha of 7 stays and the source's 9 is not added.
    m_graph.FillRect(dst.get(), 0, 0, 9, 3, 200, 200, 200, 7);
    m_graph.FillRect(src.get(), 0, 0, 9, 3, 100, 55, 56, 9);
    m_graph.AddSaturate(dst.get(), 0, 0, src.get(), 0, 0, 9, 3);
    for (std::uint32_t v : All(dst.get()))
        EXPECT_EQ(v, 0x07FFFFFFu);
}

TEST_P(GraphCases, SourceAlphaBlendHalvesOddAlphaOnlyIntoOpaqueTargetsWhenAccelerated) {
    // The halved form needs processor support as well as the switch, so the expected value is
    // chosen at run time and the test also holds on machines without these instruction sets.
    const bool half =
        GetParam() && (common::IsSSE2Supported() || (common::IsMMXSupported() && common::IsSSESupported()));
    for (bool dstAlpha : {true, false}) {
        auto dst = Make(5, 1, dstAlpha), src = Make(5, 1);
        m_graph.FillRect(dst.get(), 0, 0, 5, 1, 0, 0, 0, 0);
        m_graph.FillRect(src.get(), 0, 0, 5, 1, 255, 255, 255, 255);
        m_graph.BlendBySourceAlpha(dst.get(), 0, 0, src.get(), 0, 0, 5, 1);
        // 0 + ((255 × 255) >> 8) = 254; halved: (255 × 127) >> 7 = 253.
        const int expected = half && !dstAlpha ? 253 : 254;
        // Five pixels are not a multiple of two or four, so the end of the row is checked along
        // with anything handled in groups.
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst->GetPixelAddress(x, 0)[0], expected) << dstAlpha;
    }
}

TEST_P(GraphCases, StretchExactMultipleAgainstFixedPoint) {
    auto src = Make(2, 2), exact = Make(6, 4), fixed = Make(6, 4);
    Set(src.get(), 0, 0, 0xFF000001), Set(src.get(), 1, 0, 0xFF000002);
    Set(src.get(), 0, 1, 0xFF000003), Set(src.get(), 1, 1, 0xFF000004);
    // Both sides are whole multiples of the source, so each source pixel becomes a block three
    // wide and two high.
    m_graph.StretchCopyRGBA(exact.get(), 0, 0, 6, 4, src.get(), 0, 0, 2, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Get(exact.get(), x, y), Get(src.get(), x / 3, y / 2));
    // 2 / 6 is 21845 / 65536 in 16.16: column 3 still reads source column 0.
    m_graph.StretchCopy(fixed.get(), 0, 0, 6, 4, src.get(), 0, 0, 2, 2);
    // 3 × 21845 = 65535 is one short of 65536 and shifts down to 0, while 4 × 21845 = 87380 gives
    // 1.
    EXPECT_EQ(Get(fixed.get(), 3, 0) & 0xFFFFFF, 1u);
    EXPECT_EQ(Get(fixed.get(), 4, 0) & 0xFFFFFF, 2u);
    // The 0 is what the new surface held; a copied alpha would read 255.
    EXPECT_EQ(Get(fixed.get(), 3, 0) >> 24, 0u);  // alpha left alone
}

TEST_P(GraphCases, AreaAverageBlocksAndPartialColumns) {
    auto src = Make(4, 4), dst = Make(2, 2);
    Fill(src.get(), 3);
    // Halving both sides makes each target pixel the mean of its own 2 × 2 block, with the
    // fraction dropped.
    m_graph.ResizeAreaAverage2(dst.get(), 0, 0, 2, 2, src.get(), 0, 0, 4, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += src->GetPixelAddress(2 * x + k % 2, 2 * y + k / 2)[c];
                EXPECT_EQ(dst->GetPixelAddress(x, y)[c], sum / 4);
            }
    // Three columns into two: the middle one counts half into each.
    auto row = Make(3, 1), two = Make(2, 1);
    Set(row.get(), 0, 0, 0x00000000), Set(row.get(), 1, 0, 0x000000FF), Set(row.get(), 2, 0, 0x00000060);
    m_graph.ResizeAreaAverage(two.get(), 0, 0, 2, 1, row.get(), 0, 0, 3, 1);
    // Measured with target columns 3 wide and source columns 2 wide, target 0 covers 2 of the
    // first and 1 of the second: 255 / 3 = 85.
    EXPECT_EQ(two->GetPixelAddress(0, 0)[0], (2 * 0 + 255) / 3);
    // Target 1 covers 1 of the second and 2 of the third: (255 + 192) / 3 = 149.
    EXPECT_EQ(two->GetPixelAddress(1, 0)[0], (255 + 2 * 0x60) / 3);
}

TEST_P(GraphCases, AreaAverageOfA4000SquareIsTheTrueMean) {
    // 255 × 4000 × 4000 does not fit 31 bits.
    auto src = Make(4000, 4000), dst = Make(1, 1);
    // Bytes from 200 to 255 bring each channel's total to at least 3,200,000,000, above the signed
    // 32-bit maximum of 2,147,483,647.
    std::mt19937 rnd(5);
    std::uint64_t sum[4] = {0, 0, 0, 0};
    for (int y = 0; y < 4000; ++y) {
        std::uint8_t* p = src->GetPixelAddress(0, y);
        for (int i = 0; i < 4000 * 4; ++i) {
            p[i] = std::uint8_t(200 + rnd() % 56);
            sum[i % 4] += p[i];
        }
    }
    m_graph.ResizeAreaAverage2(dst.get(), 0, 0, 1, 1, src.get(), 0, 0, 4000, 4000);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(dst->GetPixelAddress(0, 0)[c], sum[c] / 16000000u) << c;
}

TEST_P(GraphCases, BlurRadiusZeroIsOneAndConstantLinesStay) {
    auto src = Make(13, 11), a = Make(13, 11), b = Make(13, 11);
    Fill(src.get(), 4);
    // A radius below 1 is raised to 1, so 0 here and -5 further down must give the same picture as
    // 1.
    m_graph.BoxBlur(a.get(), 0, 0, src.get(), 0, 0, 13, 11, 0);
    m_graph.BoxBlur(b.get(), 0, 0, src.get(), 0, 0, 13, 11, 1);
    EXPECT_EQ(All(a.get()), All(b.get()));
    m_graph.BoxBlur2(a.get(), 0, 0, src.get(), 0, 0, 13, 11, -5);
    m_graph.BoxBlur2(b.get(), 0, 0, src.get(), 0, 0, 13, 11, 1);
    EXPECT_EQ(All(a.get()), All(b.get()));

    m_graph.FillRect(src.get(), 0, 0, 13, 11, 10, 20, 30, 40);
    for (bool columns : {false, true}) {
        // The target's alpha starts at 99 (0x63) and the source's is 40, so the expected top byte
        // shows that the blur writes colour only. Each window holds 7 equal values, and 7 × v / 7
        // is v.
        m_graph.FillRect(a.get(), 0, 0, 13, 11, 0, 0, 0, 99);
        if (columns)
            m_graph.BoxBlur2(a.get(), 0, 0, src.get(), 0, 0, 13, 11, 3);
        else
            m_graph.BoxBlur(a.get(), 0, 0, src.get(), 0, 0, 13, 11, 3);
        for (std::uint32_t v : All(a.get()))
            EXPECT_EQ(v, 0x630A141Eu);
    }
}

// Radii past the division table's reach divide directly, with the same result.
TEST_P(GraphCases, WideRadiusBlurMatchesWindowSums) {
    // The radius stays below length / 2 = 4500, so it is used uncut and the window is 2 × 4200 + 1
    // = 8401 pixels wide.
    const int length = 9000, radius = 4200;
    auto row = Make(length, 1), column = Make(1, length), blurredRow = Make(length, 1),
         blurredColumn = Make(1, length);
    Fill(row.get(), 10);
    // The column repeats the row's pixels, so one expected value checks both blur directions.
    for (int i = 0; i < length; ++i)
        Set(column.get(), 0, i, Get(row.get(), i, 0));
    m_graph.BoxBlur(blurredRow.get(), 0, 0, row.get(), 0, 0, length, 1, radius);
    m_graph.BoxBlur2(blurredColumn.get(), 0, 0, column.get(), 0, 0, 1, length, radius);
    for (int c = 0; c < 3; ++c) {
        // Window sums from prefix sums over the line with its ends repeated.
        std::vector<std::int64_t> prefix(length + 1, 0);
        // prefix[i] is the sum of the first i pixels, so a run from p to q inclusive is prefix[q +
        // 1] - prefix[p], without adding up 8401 terms for each x.
        for (int i = 0; i < length; ++i)
            prefix[i + 1] = prefix[i] + row->GetPixelAddress(i, 0)[c];
        const int first = row->GetPixelAddress(0, 0)[c], last = row->GetPixelAddress(length - 1, 0)[c];
        for (int x = 0; x < length; ++x) {
            const int lo = x - radius, hi = x + radius;
            // At x = 0 the window runs from -4200 to 4200. The prefix part covers 4201 real
            // pixels, and the 4200 positions before the line add the first pixel each, which makes
            // 8401.
            std::int64_t sum = prefix[std::min(hi, length - 1) + 1] - prefix[std::max(lo, 0)];
            if (lo < 0)
                sum += std::int64_t{-lo} * first;
            if (hi > length - 1)
                sum += std::int64_t{hi - (length - 1)} * last;
            const int expected = static_cast<int>(sum / (2 * radius + 1));
            // ASSERT stops at the first wrong position instead of reporting thousands of them.
            ASSERT_EQ(blurredRow->GetPixelAddress(x, 0)[c], expected) << x;
            ASSERT_EQ(blurredColumn->GetPixelAddress(0, x)[c], expected) << x;
        }
    }
}

TEST_P(GraphCases, OneColumnMirrorEqualsCopy) {
    auto src = Make(7, 6), a = Make(7, 6), b = Make(7, 6);
    Fill(src.get(), 5);
    // With a width of 1 the mirrored column sx + w - 1 is sx itself. Starting at target row 1 with
    // height 6 also clips the last row.
    m_graph.CopyRGBMirrorX(a.get(), 2, 1, src.get(), 4, 0, 1, 6);
    m_graph.CopyRGB(b.get(), 2, 1, src.get(), 4, 0, 1, 6);
    EXPECT_EQ(All(a.get()), All(b.get()));
}

TEST_P(GraphCases, BilinearSizesBelowOneDoNothing) {
    auto src = Make(8, 8), dst = Make(8, 8), before = Make(8, 8);
    Fill(src.get(), 6), Fill(dst.get(), 7), Fill(before.get(), 7);
    // Sizes are cut to whole pixels, so 0.99 counts as 0. Each value is tried as target width,
    // target height and source width.
    for (float size : {0.5f, 0.99f, -3.0f}) {
        m_graph.StretchBilinear(dst.get(), 0, 0, size, 4, src.get(), 0, 0, 8, 8);
        m_graph.StretchBilinear(dst.get(), 0, 0, 4, size, src.get(), 0, 0, 8, 8);
        m_graph.StretchBilinear(dst.get(), 0, 0, 4, 4, src.get(), 0, 0, size, 8);
    }
    // NAN makes a comparison such as size < 1 false, so a plain lower limit would let it through.
    m_graph.StretchBilinear(dst.get(), 0, 0, 4, 4, src.get(), 0, 0, NAN, 8);
    EXPECT_EQ(All(dst.get()), All(before.get()));
    // Sizes of 1 and more do draw.
    m_graph.StretchBilinear(dst.get(), 0, 0, 1.5f, 1, src.get(), 0, 0, 1, 1);
    // The width 1.5 counts as 1, and with a 1 × 1 source all samples are the same pixel, so it
    // arrives unblended.
    EXPECT_EQ(Get(dst.get(), 0, 0), Get(src.get(), 0, 0));
}

// Rectangles at the ends of the int range: nothing outside the surfaces is
// touched and nothing wraps around into them.
TEST_P(GraphCases, ExtremeRectanglesTouchNothing) {
    auto src = Make(16, 16), dst = Make(16, 16), before = Make(16, 16);
    Fill(src.get(), 8), Fill(dst.get(), 9), Fill(before.get(), 9);
    struct Rect {
        int dx, dy, sx, sy, w, h;
    };
    // In the first entry dx + w overflows an int; the second ends at -1 and the third at source
    // column 0, just short of the surface. The small ones touch an edge from outside: 16 is the
    // first column past it, and -4 with width 4 ends at 0.
    const Rect rects[] = {{INT_MAX - 2, 0, 0, 0, INT_MAX, 4},
                          {INT_MIN, 0, 0, 0, INT_MAX, 4},
                          {0, 0, INT_MIN + 1, 0, INT_MAX, 4},
                          {0, 0, 0, INT_MAX, 4, INT_MAX},
                          {0, INT_MIN, 0, 0, 5, INT_MAX},
                          {16, 0, 0, 0, 4, 4},
                          {0, 0, 16, 0, 4, 4},
                          {-4, 0, 0, 0, 4, 4},
                          {0, 0, -4, -4, 4, 4},
                          {5, 5, 5, 5, INT_MIN, INT_MIN}};
    for (const Rect& r : rects) {
        m_graph.CopyRGB(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h);
        m_graph.BlendBySourceAlpha(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h);
        m_graph.CopyRGBMirrorX(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h);
        m_graph.CopyAlphaMirrorY(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h);
        // With this radius 2 × radius + 1 does not fit an int.
        m_graph.BoxBlur(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h, INT_MAX);
        m_graph.BoxBlur2(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h, INT_MAX);
        m_graph.CopyRect(dst.get(), r.dx, r.dy, src.get(), r.sx, r.sy, r.w, r.h);
        // A fill has no source, so an entry that misses only on the source side would draw. The
        // test on sx and sy picks entries whose target side is off the surface.
        if (r.sx == 0 && r.sy == 0)
            m_graph.FillRect(dst.get(), r.dx, r.dy, r.w, r.h, 1, 2, 3, 4);
        if (r.sx == 0 && r.sy == 0)
            m_graph.ResizeAreaAverage2(dst.get(), r.dx, r.dy, r.w, r.h, src.get(), 0, 0, 16, 16);
        EXPECT_EQ(All(dst.get()), All(before.get())) << r.dx << "," << r.dy << " " << r.sx << "," << r.sy;
    }
    // Source rectangles of a resize that miss the source.
    m_graph.ResizeAreaAverage2(dst.get(), 0, 0, 16, 16, src.get(), INT_MIN + 1, 0, INT_MAX, 16);
    m_graph.ResizeAreaAverage2(dst.get(), 0, 0, 16, 16, src.get(), 0, INT_MAX, 16, INT_MAX);
    m_graph.ResizeAreaAverage(dst.get(), 0, 0, 16, 16, src.get(), 16, 0, 4, 4);
    // Huge or broken float arguments are refused.
    m_graph.StretchCopy(dst.get(), 0, 0, 16, 16, src.get(), 3e38f, 0, 16, 16);
    m_graph.StretchCopyRGBA(dst.get(), 0, 0, 16, 16, src.get(), 0, 0, INFINITY, 16);
    // -3e9 is below INT_MIN, and converting such a float to int is undefined in C++.
    m_graph.StretchBilinear(dst.get(), -3e9f, 0, 16, 16, src.get(), 0, 0, 16, 16);
    EXPECT_EQ(All(dst.get()), All(before.get()));
    // A huge destination size only writes what lies inside dst.
    m_graph.StretchBilinear(dst.get(), -5e8f, -5e8f, 9e8f, 9e8f, src.get(), 0, 0, 9e8f, 9e8f);
    // Visiting INT_MAX × INT_MAX pixels one by one would not finish, so the work must be limited
    // to the clipped area. These calls do draw, so dst is no longer compared with before.
    m_graph.StretchCopyRGBA(dst.get(), 0, 0, INT_MAX, INT_MAX, src.get(), 0, 0, 16, 16);
    m_graph.ResizeAreaAverage(dst.get(), -5, -5, INT_MAX, INT_MAX, src.get(), 0, 0, 16, 16);
}

INSTANTIATE_TEST_SUITE_P(Acceleration, GraphCases, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

TEST(GraphComponent, CreateReplacesAndDestroyClears) {
    // Starts from a known state, whatever ran earlier in the process.
    graph::Destroy();
    EXPECT_EQ(graph::GetGraph(), nullptr);
    ASSERT_TRUE(graph::Create());
    IGraph* first = graph::GetGraph();
    ASSERT_NE(first, nullptr);
    // The count stands at 0 after Create, so the pair returns 1 and 0. The pointer in first is not
    // used after the second Create, when it may no longer be valid.
    EXPECT_EQ(first->AddRef(), 1);
    EXPECT_EQ(first->Release(), 0);
    ASSERT_TRUE(graph::Create());
    EXPECT_NE(graph::GetGraph(), nullptr);
    graph::Destroy();
    EXPECT_EQ(graph::GetGraph(), nullptr);
}

}  // namespace
