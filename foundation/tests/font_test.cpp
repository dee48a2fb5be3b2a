#include <gtest/gtest.h>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "foundation/text/sjis_literal.h"

namespace {

int InkedPixels(win32only::CDIBSurface& surface, int fromX, int toX) {
    int inked = 0;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        for (int x = fromX; x < toX; ++x)
            inked += surface.GetPixelAddress(x, y)[2] > 128;  // red drawn on black
    }
    return inked;
}

TEST(Font, FixedPitchJapaneseTextDrawsOnADIBSurface) {
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 16;
    ASSERT_TRUE(font.Create());
    // Fixed pitch: a double-byte character is twice a single-byte one.
    const int narrow = font.MeasureText("iiii");
    EXPECT_EQ(font.MeasureText("WWWW"), narrow);
    EXPECT_EQ(font.MeasureText(common::SJ("表示")), narrow);

    win32only::CDIBSurface surface;
    ASSERT_TRUE(surface.Create(0, 64, 20));
    surface.FillColor(0, 0, 0);
    const int drawn = font.TextOut(surface, 2, 0, common::SJ("表"), 0xFF0000);
    EXPECT_GT(drawn, 0);
    EXPECT_GT(InkedPixels(surface, 0, 2 + drawn), 10);
    EXPECT_EQ(InkedPixels(surface, 2 + drawn + 1, 64), 0);
    // Alpha is left as it was.
    EXPECT_EQ(surface.GetPixelAddress(5, 8)[3], 255);
}

TEST(Font, UnderlineDrawsALineAndBadSizesFail) {
    win32only::CFont font;
    font.m_size = 12;
    font.m_underline = true;
    ASSERT_TRUE(font.Create());
    win32only::CDIBSurface surface;
    ASSERT_TRUE(surface.Create(0, 40, 16));
    surface.FillColor(0, 0, 0);
    const int drawn = font.TextOut(surface, 0, 0, "  ", 0xFF0000);  // spaces: only the line
    EXPECT_GE(InkedPixels(surface, 0, 40), drawn);
    font.m_size = 0;
    EXPECT_FALSE(font.Create());
    EXPECT_FALSE(font.IsCreated());
    EXPECT_EQ(font.TextOut(surface, 0, 0, "x", 0xFF0000), 0);
}

}  // namespace

namespace {

std::uint32_t PixelAt(win32only::CDIBSurface& surface, int x, int y) {
    const std::uint8_t* p = surface.GetPixelAddress(x, y);
    return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Cell by cell: each byte a cell of half the size, every cell on the opaque
// background, and each character's mask rendered once however often the
// rows are drawn again.
TEST(Font, CellTextHasOpaqueCellsAndRendersEachGlyphOnce) {
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 12;
    ASSERT_TRUE(font.Create());
    win32only::CDIBSurface surface;
    ASSERT_TRUE(surface.Create(0, 80, 20));
    surface.FillColor(0, 0, 0);
    const std::string row = common::SJ("A 表A");  // 1 + 1 + 2 + 1 cells
    EXPECT_EQ(font.TextOutCells(surface, 4, 2, row, 0x000000, 0xFFFFFF), 5 * 6);
    EXPECT_EQ(font.RenderedGlyphCount(), 3);

    struct Probe {
        const char* what;
        int x;
        int y;
        std::uint32_t colour;
    };
    const Probe probes[] = {
        {"left of the text: untouched", 3, 5, 0x000000},
        {"above the text: untouched", 10, 1, 0x000000},
        {"the space's cell: background", 11, 6, 0xFFFFFF},
        {"the last cell's last column: background", 33, 2, 0xFFFFFF},
        {"right of the cells: untouched", 34, 5, 0x000000},
        {"below the cells: untouched", 10, 14, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(surface, p.x, p.y), p.colour) << p.what;
    int inked = 0;
    for (int y = 2; y < 14; ++y)
        for (int x = 16; x < 28; ++x)
            inked += PixelAt(surface, x, y) != 0xFFFFFF;
    EXPECT_GT(inked, 10);  // the double-width character drew over its two cells

    // The same rows again, and a lead byte left alone at the end: only the
    // new character is rendered, and the pixels stay the same.
    std::vector<std::uint32_t> first;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            first.push_back(PixelAt(surface, x, y));
    for (int i = 0; i < 3; ++i)
        font.TextOutCells(surface, 4, 2, row, 0x000000, 0xFFFFFF);
    EXPECT_EQ(font.RenderedGlyphCount(), 3);
    std::vector<std::uint32_t> again;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            again.push_back(PixelAt(surface, x, y));
    EXPECT_TRUE(first == again);
    EXPECT_EQ(font.TextOutCells(surface, 40, 2, std::string("A\x95", 2), 0x000000, 0xFFFFFF), 12);
    EXPECT_EQ(font.RenderedGlyphCount(), 4);
    // Drawing past the surface's edges is clipped, not refused.
    EXPECT_EQ(font.TextOutCells(surface, -5, 15, row, 0x000000, 0xFFFFFF), 30);
    // A new font forgets its masks.
    ASSERT_TRUE(font.Create());
    font.TextOutCells(surface, 4, 2, "A", 0x000000, 0xFFFFFF);
    EXPECT_EQ(font.RenderedGlyphCount(), 1);
}

// Both colours are 0xRRGGBB: a background with distinct channels reads back
// as given, and a full glyph cell blends towards the text colour's own red.
TEST(Font, CellTextColoursAreRedGreenBlue) {
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 12;
    ASSERT_TRUE(font.Create());
    win32only::CDIBSurface surface;
    ASSERT_TRUE(surface.Create(0, 40, 20));
    surface.FillColor(0, 0, 0);
    font.TextOutCells(surface, 0, 0, common::SJ(" 表"), 0xFF0000, 0x2040C0);
    EXPECT_EQ(PixelAt(surface, 2, 6), 0x2040C0u);
    bool reddened = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 6; x < 18; ++x) {
            const std::uint32_t c = PixelAt(surface, x, y);
            reddened = reddened || ((c >> 16) > 0x20 && (c & 0xFF) < 0xC0);
        }
    EXPECT_TRUE(reddened);
}

}  // namespace
