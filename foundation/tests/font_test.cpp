#include <gtest/gtest.h>

#include "foundation/dib_surface.h"
#include "foundation/font.h"
#include "foundation/sjis_literal.h"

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
