#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/sjis_literal.h"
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
