#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "foundation/text/sjis_literal.h"
#include "tools/log_viewer/char_surface_manager.h"

namespace {

using dplogviewer::CCharSurfaceManager;
using dplogviewer::CSurface;

int InkPixels(CSurface& glyph) {
    int ink = 0;
    for (int y = 0; y < glyph.GetHeight(); ++y)
        for (int x = 0; x < glyph.GetWidth(); ++x)
            ink += *glyph.GetAlphaAddress(x, y) != 0;
    return ink;
}

TEST(LogGlyphCache, EachCharacterAndSizeIsRenderedOnceUntilCleared) {
    CCharSurfaceManager cache;
    CSurface* a = cache.GetGlyph("A", 14);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.FontSize(), 14);
    EXPECT_EQ(cache.GetGlyph("A", 14), a);
    EXPECT_EQ(a->GetWidth(), 14);
    EXPECT_EQ(a->GetHeight(), 14);
    EXPECT_GT(InkPixels(*a), 0);
    // Only the left cell holds a single-byte character's ink.
    for (int y = 0; y < 14; ++y)
        for (int x = 8; x < 14; ++x)
            EXPECT_EQ(*a->GetAlphaAddress(x, y), 0) << x << "," << y;

    CSurface* big = cache.GetGlyph("A", 20);
    ASSERT_NE(big, nullptr);
    EXPECT_NE(big, a);
    EXPECT_EQ(cache.GlyphCount(), 2u);

    // The blank that tabs and line ends are drawn with has no ink.
    CSurface* space = cache.GetGlyph(" ", 14);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(InkPixels(*space), 0);
    CSurface* kanji = cache.GetGlyph(common::SJ("漢"), 14);
    ASSERT_NE(kanji, nullptr);
    int rightInk = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 7; x < 14; ++x)
            rightInk += *kanji->GetAlphaAddress(x, y) != 0;
    EXPECT_GT(rightInk, 0);

    // After a clear the font is made again at the size first asked for.
    cache.Clear();
    EXPECT_EQ(cache.GlyphCount(), 0u);
    EXPECT_EQ(cache.FontSize(), 0);
    ASSERT_NE(cache.GetGlyph("B", 20), nullptr);
    EXPECT_EQ(cache.FontSize(), 20);
    EXPECT_EQ(cache.GetGlyph("B", 0), nullptr);
    EXPECT_EQ(cache.GlyphCount(), 1u);
}

// What the host font itself covers of a character at 14 pixels (0 to 255),
// drawn as the cache draws it: white on black at the cell's top left.
std::vector<int> Coverage(const std::string& character) {
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 14;
    win32only::CDIBSurface cell;
    std::vector<int> coverage;
    if (!font.Create() || !cell.Create(platform::kNoWindow, 14, 14))
        return coverage;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            std::uint8_t* p = cell.GetPixelAddress(x, y);
            p[0] = p[1] = p[2] = 0;
        }
    font.TextOut(cell, 0, 0, character, 0xFFFFFF);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            coverage.push_back(cell.GetPixelAddress(x, y)[0]);
    return coverage;
}

// Dense kanji at the window's size: every gap the font draws between two
// strokes (a pixel it hardly touches between two it covers, across or down)
// stays without ink, and what it covers well is ink; the mask has two levels.
// Drawing every touched pixel as ink filled such gaps and made 後 a blob.
TEST(LogGlyphCache, StrokesStayApartInTwoLevelInk) {
    CCharSurfaceManager cache;
    for (const char* utf8 : {"後", "機", "鬱", "圓", "晶", "器", "語", "0", "8", "a"}) {
        SCOPED_TRACE(utf8);
        const std::string character = common::SJ(utf8);
        const std::vector<int> coverage = Coverage(character);
        ASSERT_EQ(coverage.size(), 196u);
        const auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= 14 || y >= 14 ? 0 : coverage[y * 14 + x]; };
        CSurface* glyph = cache.GetGlyph(character, 14);
        ASSERT_NE(glyph, nullptr);
        int gaps = 0;
        int levels = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const std::uint8_t alpha = *glyph->GetAlphaAddress(x, y);
                levels += alpha != 0 && alpha != 255;
                // The window draws every alpha that is not 0 as ink.
                const bool ink = alpha != 0;
                if (at(x, y) >= 192) {
                    EXPECT_TRUE(ink) << "stroke lost at " << x << "," << y;
                }
                const bool between = (at(x - 1, y) >= 128 && at(x + 1, y) >= 128) ||
                                     (at(x, y - 1) >= 128 && at(x, y + 1) >= 128);
                if (at(x, y) < 48 && between) {
                    ++gaps;
                    EXPECT_FALSE(ink) << "gap filled at " << x << "," << y;
                }
            }
        EXPECT_EQ(levels, 0) << "alpha other than 0 and 255";
        // The dense ones have gaps to keep.
        if (character.size() == 2) {
            EXPECT_GT(gaps, 0);
        }
    }
    // The text keeps its heavy look: a one-pixel upright stroke inks two.
    CSurface* bar = cache.GetGlyph("|", 14);
    ASSERT_NE(bar, nullptr);
    int widest = 0;
    for (int y = 0; y < 14; ++y) {
        int run = 0;
        for (int x = 0; x < 7; ++x) {
            run = *bar->GetAlphaAddress(x, y) ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    EXPECT_EQ(widest, 2);
}

TEST(LogGlyphCache, AlphaSurfaceRowsArePaddedAndAligned) {
    CSurface surface;
    EXPECT_FALSE(surface.Create(0, 5));
    EXPECT_FALSE(surface.Create(5, -1));
    EXPECT_FALSE(surface.HasAlpha());
    ASSERT_TRUE(surface.Create(9, 3));
    EXPECT_EQ(surface.GetAlphaPitch(), 16);
    EXPECT_TRUE(surface.HasAlpha());
    EXPECT_FALSE(surface.HasColour());
    EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(surface.GetAlphaAddress(0, 0)) % 8, 0u);
    EXPECT_EQ(surface.GetAlphaAddress(3, 2) - surface.GetAlphaAddress(0, 0), 2 * 16 + 3);
    // The last reference frees the planes; the object stays.
    surface.AddRef();
    EXPECT_EQ(surface.Release(), 1);
    EXPECT_TRUE(surface.HasAlpha());
    EXPECT_EQ(surface.Release(), 0);
    EXPECT_FALSE(surface.HasAlpha());
}

}  // namespace
