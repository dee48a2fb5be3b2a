/*
 * Checks text sprites from the glyph samples up to the cached surface. The fixture writes a small
 * font pack to a temporary folder and gives its path to a creater, which draws from the pack or
 * from host fonts at four samples per pixel in each direction, so an expected alpha is the sum of
 * 16 samples shifted right by 4. Further tests compare the host font's byte and bit output, the
 * dash bars, and a manager that caches surfaces by text and style and trims old ones. Surfaces
 * handed to a test are released by that test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "graphics/dash_text_sprite_creater.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "graphics/text_sprite_creater.h"
#include "graphics/text_sprite_manager.h"
#include "testing/font_pack_writer.h"
#include "testing/temp_folder.h"

namespace {

using chipmunk::CTextSpriteProperty;
using testsupport::FontPackFont;
using testsupport::FontPackGlyph;
using testsupport::FontPackSize;

// Style colours hold red in their lowest byte while surfaces store blue first, so the colour
// checks also cover the change of byte order.
constexpr std::uint32_t kRed = 0xFF0000FF;   // bytes in memory: 255, 0, 0, 255
constexpr std::uint32_t kBlue = 0xFFFF0000;  // 0, 0, 255, 255

// Colour is not multiplied by alpha: a fully transparent pixel of plain text still reads r = 255.
struct BgraPixel {
    int b, g, r, a;
};

// Makes no range check of its own; x and y must lie inside the surface.
BgraPixel At(ISurface* s, int x, int y) {
    const std::uint8_t* p = s->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Glyph rows: `key` rows of `width` samples, the given columns set.
FontPackGlyph GlyphColumns(int code, int width, int key, int from, int to) {
    FontPackGlyph glyph;
    glyph.code = code;
    glyph.width = width;
    std::string row(width, '.');
    // The range is half-open, so 0 to 2 sets columns 0 and 1. `to` must not exceed `width`, or the
    // write runs past the string.
    for (int i = from; i < to; ++i)
        row[i] = '#';
    // All rows are alike, so these glyphs can't reveal a flipped row order; the 'T' glyph of the
    // fixture does that.
    glyph.rows.assign(key, row);
    return glyph;
}

class TextSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        surfacefactory::Create();
        m_factory = surfacefactory::GetSurfaceFactory();
        FontPackGlyph top;  // only the top row set: the pack stores it last
        top.code = 'T';
        top.width = 32;
        top.rows.assign(64, std::string(32, '.'));
        top.rows[0] = std::string(32, '#');
        // Sizes are in samples: the 64 entry serves 16-pixel text and the 8 entry serves 2-pixel
        // text. 0x82A0 is a two-byte character code, with columns 20 to 43 set.
        const auto pack = testsupport::BuildFontPack({FontPackFont{
            {FontPackSize{
                 64, 0, {GlyphColumns('A', 32, 64, 0, 2), top, GlyphColumns(0x82A0, 64, 64, 20, 44)}},
             FontPackSize{8, 0, {GlyphColumns('A', 4, 8, 0, 4)}}}}});
        ASSERT_TRUE(m_folder.Write("GameFont.fnl", pack.bytes));
        m_creater.Init(m_factory, &m_graph, m_folder.System("GameFont.fnl"));
    }
    void TearDown() override {
        // The creater was given the factory, so it is reset while that factory still exists.
        m_creater.Reset();
        if (m_factory)
            m_factory->Release();
        surfacefactory::Destroy();
    }
    // Font types from 256 up select a font in the pack (256 is its font 0), and small numbers
    // select a host font. Bold and edge widths are in pixels, and 0 leaves that layer out.
    static CTextSpriteProperty Style(int fontType, int size, float bold = 0, float edge = 0) {
        CTextSpriteProperty p;
        p.m_fontType = fontType;
        p.m_size = size;
        p.m_textColor = kRed;
        p.m_edgeColor = kBlue;
        p.m_boldWidth = bold;
        p.m_edgeWidth = edge;
        return p;
    }
    // Every pixel's colour bytes; the count of pixels in each colour.
    static void CountColours(ISurface* s, int& red, int& blue) {
        red = blue = 0;
        for (int y = 0; y < s->GetHeight(); ++y)
            for (int x = 0; x < s->GetWidth(); ++x) {
                const BgraPixel p = At(s, x, y);
                // Alpha is left out of the test, so transparent pixels count too. A red count
                // equal to width * height means that no pixel carries the edge colour.
                red += p.r == 255 && p.g == 0 && p.b == 0;
                blue += p.r == 0 && p.g == 0 && p.b == 255;
            }
    }

    testsupport::TempFolder m_folder;
    ISurfaceFactory* m_factory = nullptr;
    graph::CGraph m_graph;
    chipmunk::CTextSpriteCreater m_creater;
};

TEST_F(TextSpriteTest, PackGlyphAveragesFourByFourSamples) {
    ISurface* s = m_creater.Create(Style(256, 16), "A");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 8);
    EXPECT_EQ(s->GetHeight(), 16);
    int red = 0, blue = 0;
    CountColours(s, red, blue);
    EXPECT_EQ(red, 8 * 16);
    for (int y = 0; y < 16; ++y) {
        // Samples 0 and 1 are set in each of four rows: 8 * 255 = 2040, and 2040 >> 4 = 127,
        // rounded down.
        EXPECT_EQ(At(s, 0, y).a, 127) << y;  // eight 255s and eight 0s
        for (int x = 1; x < 8; ++x)
            EXPECT_EQ(At(s, x, y).a, 0) << x << "," << y;
    }
    s->Release();

    // Rows are stored bottom-up: the top row lands in pixel row 0.
    s = m_creater.Create(Style(256, 16), "T");
    ASSERT_NE(s, nullptr);
    // Pixel row 0 covers sample rows 0 to 3, of which the first is set: 4 of 16 samples, so 63.
    EXPECT_EQ(At(s, 3, 0).a, (4 * 255) >> 4);
    EXPECT_EQ(At(s, 3, 15).a, 0);
    s->Release();

    // A full-width pack glyph of 64 samples is 16 pixels wide.
    s = m_creater.Create(Style(256, 16), "\x82\xA0");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 16);
    EXPECT_EQ(At(s, 4, 8).a, 0);
    // Columns 20 to 43 divided by 4 fill pixels 5 to 10 exactly, which leaves 4 and 11 clear.
    EXPECT_EQ(At(s, 5, 8).a, 255);
    EXPECT_EQ(At(s, 11, 8).a, 0);
    s->Release();
}

TEST_F(TextSpriteTest, BoldOnlyIsAllTextColourWithItsMargin) {
    ISurface* s = m_creater.Create(Style(256, 16, 1.5f), "A");
    ASSERT_NE(s, nullptr);
    // The margin is the bold width rounded up, on both sides: 1.5 becomes 2, so 8 + 2 * 2 = 12
    // wide and 16 + 2 * 2 = 20 high.
    EXPECT_EQ(s->GetWidth(), 12);
    EXPECT_EQ(s->GetHeight(), 20);
    int red = 0, blue = 0;
    CountColours(s, red, blue);
    EXPECT_EQ(red, 12 * 20);
    // The bold reaches 6 samples (1.5 pixels) beyond the glyph's columns 0..1.
    EXPECT_EQ(At(s, 2, 10).a, 255);
    // The 2-pixel margin moves the glyph to samples 8 and 9, and the bold covers 2 to 15. Pixel 0
    // holds samples 0 to 3, half of them covered, so its alpha is 127.
    EXPECT_EQ(At(s, 0, 10).a, (4 * 4 * 255 / 2) >> 4);
    EXPECT_EQ(At(s, 4, 10).a, 0);
    EXPECT_EQ(At(s, 11, 0).a, 0);  // beyond the bold
    s->Release();
}

TEST_F(TextSpriteTest, EdgeLiesUnderTheBoldText) {
    ISurface* s = m_creater.Create(Style(256, 16, 1.0f, 3.0f), "A");
    ASSERT_NE(s, nullptr);
    // The margin follows the larger of bold and edge, not their sum: 8 + 2 * 3 = 14.
    ASSERT_EQ(s->GetWidth(), 14);
    ASSERT_EQ(s->GetHeight(), 22);
    // Cell pixel 0 is covered by the bold: the text colour over the edge.
    BgraPixel p = At(s, 3, 11);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
    EXPECT_EQ(p.a, 255);
    // Cell pixel 2 only the edge reaches.
    p = At(s, 5, 11);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(p.a, 255);
    // Beyond the edge nothing shows.
    EXPECT_EQ(At(s, 13, 11).a, 0);
    s->Release();
}

TEST_F(TextSpriteTest, EdgeHiddenByBoldAndClampedToTheSize) {
    ISurface* s = m_creater.Create(Style(256, 16, 2.0f, 2.0f), "A");
    ASSERT_NE(s, nullptr);
    int red = 0, blue = 0;
    CountColours(s, red, blue);
    // With equal widths the bold covers the whole edge, so no blue may appear, not even in
    // half-covered border pixels.
    EXPECT_EQ(red, s->GetWidth() * s->GetHeight());
    s->Release();

    // Size 2: an edge of 10 counts as 2 for the margin and the radius.
    s = m_creater.Create(Style(256, 2, 0.0f, 10.0f), "A");
    ASSERT_NE(s, nullptr);
    // The pack's 8-sample 'A' is 4 samples wide, hence 1 pixel. An unclamped edge of 10 would make
    // the surface 21 wide.
    EXPECT_EQ(s->GetWidth(), 1 + 4);
    EXPECT_EQ(s->GetHeight(), 2 + 4);
    EXPECT_EQ(At(s, 2, 2).r, 255);  // the glyph in the text colour
    EXPECT_EQ(At(s, 0, 2).b, 255);  // the edge around it
    EXPECT_GT(At(s, 0, 2).a, 0);
    s->Release();
}

TEST_F(TextSpriteTest, RefusedSizesAndTextsGiveNull) {
    for (int size : {0, -3, 1 << 20, 0x7FFFFFFF})
        EXPECT_EQ(m_creater.Create(Style(256, size), "A"), nullptr) << size;
    // Four samples per pixel turn this size into 2^32, which is 0 in 32 bits, so the refusal can't
    // rest on the wrapped product.
    EXPECT_EQ(m_creater.Create(Style(0, 0x40000000), "A"), nullptr);
    // An empty text with no bold and no edge has no surface.
    EXPECT_EQ(m_creater.Create(Style(256, 16), ""), nullptr);
    EXPECT_EQ(m_creater.Create(Style(0, 16), ""), nullptr);
}

TEST_F(TextSpriteTest, MissingPackGlyphIsABlankHostCell) {
    // The pack holds 0x82A0 but not 0x82A2. The sprite still gets a full-width cell, as wide as
    // the size.
    ISurface* s = m_creater.Create(Style(256, 16), "\x82\xA2");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(At(s, x, y).a, 0);
    s->Release();
    s = m_creater.Create(Style(257, 15), "Z");  // no font 1
    ASSERT_NE(s, nullptr);
    // A half-width cell is half the size rounded up: 15 gives 8.
    EXPECT_EQ(s->GetWidth(), 8);
    s->Release();
}

TEST_F(TextSpriteTest, MeasuresCellsAndPackWidths) {
    struct Case {
        int fontType, size;
        float bold, edge;
        std::string text;
        int width;
        // The expected return value: false when the pack has no such font or glyph. The width is
        // still set then, to that of the host cell.
        bool known;
    };
    // Only the first character counts, so "AB" measures 8. The margin is added twice, with the
    // edge first limited to the size: size 4 and edge 9 give 4 + 2 * 4 = 12. Lone bytes such as
    // 0xA1 and 0xF0 take a half-width cell. The largest size must round up without overflow, and a
    // sum past the int range stops at 0x7FFFFFFF.
    const std::vector<Case> cases = {{0, 16, 0, 0, "A", 8, true},
                                     {0, 15, 0, 0, "A", 8, true},
                                     {0, 15, 0, 0, "\x82\xA0", 15, true},
                                     {0, 15, 0, 0, "\xA1", 8, true},
                                     {0, 15, 0, 0, "\xF0", 8, true},
                                     {0, 16, 0, 0, "AB", 8, true},
                                     {1, 16, 1.5f, 0, "A", 12, true},
                                     {0, 4, 0, 9.0f, "\xE0\x40", 12, true},
                                     {0, 16, 0, 0, "", 0, true},
                                     {256, 16, 0, 1.0f, "\x82\xA0", 18, true},
                                     {256, 16, 0, 0, "\x82\xA2", 16, false},
                                     {258, 16, 0, 0, "A", 8, false},
                                     {0, 0x7FFFFFFF, 0, 0, "A", 0x40000000, true},
                                     {0, 0x7FFFFFFF, 0, 1e30f, "\x82\xA0", 0x7FFFFFFF, true}};
    for (const Case& c : cases) {
        // No case expects -1, so a width that was left unset shows up as a failure.
        int width = -1;
        EXPECT_EQ(
            chipmunk::MeasureTextWidth(m_creater, Style(c.fontType, c.size, c.bold, c.edge), c.text, width),
            c.known)
            << c.text;
        EXPECT_EQ(width, c.width) << c.fontType << " " << c.size << " " << c.text;
    }
}

TEST_F(TextSpriteTest, HostFontsDrawCoverageInTheTextColour) {
    for (int fontType : {0, 1, 7}) {
        ISurface* s = m_creater.Create(Style(fontType, 32), common::SJ("字"));
        ASSERT_NE(s, nullptr) << fontType;
        EXPECT_EQ(s->GetWidth(), 32);
        EXPECT_EQ(s->GetHeight(), 32);
        int red = 0, blue = 0, covered = 0;
        CountColours(s, red, blue);
        EXPECT_EQ(red, 32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                covered += At(s, x, y).a > 0;
        // The glyph's shape comes from the host font, so this sets a floor on the covered pixels
        // instead of an exact count.
        EXPECT_GT(covered, 50) << fontType;
        s->Release();
    }
    ISurface* s = m_creater.Create(Style(0, 16, 0, 2.0f), "A");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 12);
    int red = 0, blue = 0;
    CountColours(s, red, blue);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(At(s, 0, 0).a, 0);
    s->Release();
}

// Without bold or edge, each pixel's alpha is the 4 x 4 average of the
// font's samples at four times the size, the colour the text colour.
TEST_F(TextSpriteTest, PlainHostTextIsTheAverageOfTheSamples) {
    struct Case {
        int fontType, size;
        std::string text;
    };
    const Case cases[] = {{0, 16, common::SJ("字")}, {1, 64, common::SJ("永")}, {0, 35, common::SJ("あ")},
                          // The second glyph past the half-width cell.
                          {0, 13, "W" + common::SJ("字")}, {1, 21, "j" + common::SJ("字")}};
    for (const Case& c : cases) {
        ISurface* s = m_creater.Create(Style(c.fontType, c.size), c.text);
        ASSERT_NE(s, nullptr) << c.text;
        const int w = s->GetWidth();
        const int h = s->GetHeight();
        platform::text::CCoverageFont font;
        // The font is opened at four times the pixel size, so size 16 needs samples 64 rows high.
        ASSERT_TRUE(font.Open(common::SJ(c.fontType == 1 ? "ＭＳ 明朝" : "ＭＳ ゴシック"), 4 * c.size));
        // 4 * w by 4 * h samples make 16 * w * h bytes. The cast comes first so that the product
        // is computed in std::size_t.
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(16) * w * h, 0);
        font.TextOutCoverage(samples.data(), 4 * w, 4 * w, 4 * h, c.text);
        int differ = 0, covered = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixel (x, y) owns sample columns 4x to 4x + 3 in rows 4y to 4y + 3. Sixteen
                // samples of 255 sum to 4080, which shifts down to exactly 255.
                unsigned sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        sum += samples[static_cast<std::size_t>(4 * y + j) * 4 * w + 4 * x + i];
                const BgraPixel p = At(s, x, y);
                differ += p.a != static_cast<int>(sum >> 4) || p.r != 255 || p.g != 0 || p.b != 0;
                covered += p.a > 0;
            }
        EXPECT_EQ(differ, 0) << c.text << " at " << c.size;
        // Two blank images would also agree, so the glyph must cover some pixels for the
        // comparison to mean anything.
        EXPECT_GT(covered, c.size) << c.text;
        s->Release();
    }
}

// Bits at or past the width and rows at or past the height count as clear.
TEST_F(TextSpriteTest, BitAveragesStopAtTheWidthAndHeight) {
    const int pitch = 8;
    // Every bit is set, also those past column 5 and in row 3, so reading beyond the given 6 x 3
    // area would raise an alpha below.
    const std::vector<std::uint8_t> ones(static_cast<std::size_t>(pitch) * 4, 0xFF);
    ISurface* s = m_factory->CreateColourAlpha(3, 1, 32);
    ASSERT_NE(s, nullptr);
    chipmunk::textsprite::DownsampleBits(ones.data(), pitch, 6, 3, s);
    // 12 of 16 samples, then 6, then none.
    EXPECT_EQ(At(s, 0, 0).a, (255 * 12) >> 4);
    EXPECT_EQ(At(s, 1, 0).a, (255 * 6) >> 4);
    EXPECT_EQ(At(s, 2, 0).a, 0);
    s->Release();
}

TEST(TextHostFont, FontTypeOneIsMinchoAndTheOthersGothic) {
    EXPECT_TRUE(platform::text::CCoverageFont::IsMinchoFace(common::SJ("ＭＳ 明朝")));
    EXPECT_FALSE(platform::text::CCoverageFont::IsMinchoFace(common::SJ("ＭＳ ゴシック")));
    platform::text::CCoverageFont mincho;
    platform::text::CCoverageFont gothic;
    ASSERT_TRUE(mincho.Open(common::SJ("ＭＳ 明朝"), 64));
    ASSERT_TRUE(gothic.Open(common::SJ("ＭＳ ゴシック"), 64));
    EXPECT_NE(mincho.FilePath(), gothic.FilePath());
    // Samples are 0 or 255 only.
    std::vector<std::uint8_t> samples(64 * 65, 0);
    // The buffer has 65 rows but the call is told of 64; the spare row shows whether drawing runs
    // past the bottom.
    mincho.TextOutCoverage(samples.data(), 64, 64, 64, common::SJ("永"));
    int set = 0;
    for (std::uint8_t v : samples) {
        ASSERT_TRUE(v == 0 || v == 255);
        set += v == 255;
    }
    EXPECT_GT(set, 100);
    EXPECT_EQ(samples[64 * 64], 0);  // clipped to the cell
}

// The bits that the plain text draws from equal the samples that bold and
// edge draw from, wherever the glyph lies against the buffer's sides.
TEST(TextHostFont, CoverageBitsEqualTheSamples) {
    struct Case {
        // Points into the strings `gothic` and `mincho`, which must outlive the table.
        const char* face;
        int height;
        std::string text;
        int width, rows;
    };
    const std::string gothic = common::SJ("ＭＳ ゴシック");
    const std::string mincho = common::SJ("ＭＳ 明朝");
    const Case cases[] = {
        {gothic.c_str(), 64, common::SJ("字"), 64, 64},
        {mincho.c_str(), 256, common::SJ("永"), 256, 256},
        {mincho.c_str(), 28, common::SJ("あい"), 28, 28},  // the second glyph starts past the cell
        {gothic.c_str(), 64, "j" + common::SJ("字"), 40, 40},  // past the right side and the bottom
        {mincho.c_str(), 100, "fj", 50, 100},
        {gothic.c_str(), 60, "ab", 61, 60},  // a width that is no multiple of 8
        {gothic.c_str(), 48, "\x85\x40?\x82", 48, 48},  // bytes that do not decode draw as '?'
    };
    for (const Case& c : cases) {
        platform::text::CCoverageFont font;
        ASSERT_TRUE(font.Open(c.face, c.height));
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(c.width) * c.rows, 0);
        font.TextOutCoverage(samples.data(), c.width, c.width, c.rows, c.text);
        // Rows of whole words with a word on either side.
        const int pitch = 8 * ((c.width + 63) / 64 + 2);
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch) * c.rows, 0);
        // Drawing starts 8 bytes into each row, behind the left spare word, so the reads below add
        // the same 8.
        font.TextOutCoverageBits(bits.data() + 8, pitch, c.width, c.rows, c.text);
        int set = 0, differ = 0;
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 is mask 0x20 in byte
                // 1.
                const bool bit = bits[static_cast<std::size_t>(y) * pitch + 8 + x / 8] & (0x80 >> (x % 8));
                const bool sample = samples[static_cast<std::size_t>(y) * c.width + x] == 255;
                set += sample;
                differ += bit != sample;
            }
        EXPECT_GT(set, c.height) << c.text;
        EXPECT_EQ(differ, 0) << c.text << " at " << c.height;
    }
}

TEST_F(TextSpriteTest, DashIsABarInsideItsFrame) {
    chipmunk::CDashTextSpriteCreater dash;
    dash.Init(m_factory, &m_graph);
    // The width and height are those of the finished surface; unlike text, a dash gets no margin
    // added around it.
    ISurface* s = dash.Create(Style(0, 16), 32, 24);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetWidth(), 32);
    EXPECT_EQ(s->GetHeight(), 24);
    // 96 sample rows: a bar of 8 rows from row 44, inset 6 samples.
    EXPECT_EQ(At(s, 16, 11).a, 255);
    // The bar's sample rows 44 to 51 are pixel rows 11 and 12, so rows 10 and 13 stay clear.
    EXPECT_EQ(At(s, 16, 10).a, 0);
    EXPECT_EQ(At(s, 16, 13).a, 0);
    // Pixel 1 holds samples 4 to 7, and the inset leaves 6 and 7 set: 8 of 16 samples, so 127.
    EXPECT_EQ(At(s, 1, 11).a, (2 * 4 * 255) >> 4);
    s->Release();
    s = dash.Create(Style(0, 16, 1.0f, 2.0f), 32, 24);
    ASSERT_NE(s, nullptr);
    int red = 0, blue = 0;
    CountColours(s, red, blue);
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    s->Release();
    // Bars smaller than twice the frame have no inside.
    EXPECT_EQ(dash.Create(Style(0, 16, 2.0f, 0), 4, 24), nullptr);
    // Equality is refused too: a height of 6 is used up by a frame of 3 on both sides.
    EXPECT_EQ(dash.Create(Style(0, 16, 0, 3.0f), 32, 6), nullptr);
    // 1e30 doesn't fit an int, and C++ leaves such a conversion undefined, so the refusal can't
    // depend on its result.
    EXPECT_EQ(dash.Create(Style(0, 16, 1e30f, 0), 32, 6), nullptr);
    EXPECT_EQ(dash.Create(Style(0, 16), 0x7FFFFFFF, 8), nullptr);
    // A good bar after the refusals.
    s = dash.Create(Style(0, 16), 8, 8);
    ASSERT_NE(s, nullptr);
    s->Release();
}

// Reuses the fixture for its factory, graph and pack. Each test builds its own manager, which is
// destroyed at the end of the test body, before TearDown lets go of the factory.
class TextCacheTest : public TextSpriteTest {};

TEST_F(TextCacheTest, SameKeyGivesTheSameSurface) {
    chipmunk::CTextSpriteManager manager;
    manager.Creater().Init(m_factory, &m_graph, m_folder.System("GameFont.fnl"));
    // Each call hands out a reference of its own, so `a` and `b` are both released below although
    // they are the same surface.
    ISurface* a = manager.GetTextSurface("A", Style(256, 16));
    ISurface* b = manager.GetTextSurface("A", Style(256, 16));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    ISurface* other = manager.GetTextSurface("A", Style(256, 16, 1.0f));
    EXPECT_NE(other, a);
    EXPECT_EQ(manager.Entries(), 2u);
    // The cache counts width * height * 4 and no row padding: 512 + 720 = 1232 bytes, although a
    // row of 10 pixels has a pitch of 48.
    EXPECT_EQ(manager.BytesInUse(), 8 * 16 * 4 + 10 * 18 * 4);
    // A failed creation leaves the cache alone.
    EXPECT_EQ(manager.GetTextSurface("", Style(256, 16)), nullptr);
    EXPECT_EQ(manager.Entries(), 2u);
    for (ISurface* s : {a, b, other})
        s->Release();
    manager.Clear();
    EXPECT_EQ(manager.BytesInUse(), 0);
}

TEST_F(TextCacheTest, TrimDropsTheLeastRecentlyUsedBelowTheLowMark) {
    chipmunk::CTextSpriteManager manager;
    // No pack: blank cells of 128 x 256 pixels, 128 KiB each.
    manager.Creater().Init(m_factory, &m_graph, m_folder.System("NoPack.fnl"));
    const CTextSpriteProperty style = Style(256, 256);
    // Two letters give each index its own key (0 is "aa", 27 is "bb"), while the sprite stays one
    // half-width cell.
    auto text = [](int i) { return std::string{char('a' + i / 26), char('a' + i % 26)}; };
    auto get = [&](int i) {
        ISurface* s = manager.GetTextSurface(text(i), style);
        // ASSERT_NE needs a function that returns void, and a failure leaves just this lambda, not
        // the test.
        ASSERT_NE(s, nullptr);
        s->Release();
    };
    for (int i = 0; i < 127; ++i)
        get(i);
    get(0);  // now the most recent
    get(127);
    // 128 surfaces of 128 KiB make 16 MiB, exactly the high mark. Reaching it drops nothing yet;
    // the next new surface does.
    EXPECT_EQ(manager.BytesInUse(), chipmunk::CTextSpriteManager::kHighMark);
    get(128);  // trims first
    // The trim runs before the new surface is added, so the total may pass the low mark by that
    // one surface. The + 1 turns the strict comparison into "at most".
    EXPECT_LT(manager.BytesInUse(), chipmunk::CTextSpriteManager::kLowMark + 128 * 1024 + 1);
    EXPECT_TRUE(manager.Contains(text(0), style));
    for (int i = 1; i <= 65; ++i)
        EXPECT_FALSE(manager.Contains(text(i), style)) << i;
    for (int i = 66; i <= 128; ++i)
        EXPECT_TRUE(manager.Contains(text(i), style)) << i;
    // Of the 129 surfaces made, 1 to 65 are gone, which leaves 64, or 8 MiB. Surface 0 survived
    // because its second request made it recent.
    EXPECT_EQ(manager.BytesInUse(), (128 - 65 + 1) * 128 * 1024);
}

}  // namespace
