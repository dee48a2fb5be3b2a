/*
 * Builds small font packs in memory, writes them to a temporary folder and reads them back through
 * CExternalFontPack. The tests follow a lookup from character code to glyph index, then to the
 * font and size record, and last to the width and the unpacked bitmap. TwoSizePack is the sound
 * pack that several tests start from, and the damage tests overwrite its bytes at fixed offsets. A
 * change to the file layout therefore means changing those offsets as well.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/external_font_pack.h"
#include "testing/font_pack_writer.h"
#include "testing/temp_folder.h"

namespace {

using chipmunk::CExternalFontPack;
using testsupport::BuildFontPack;
using testsupport::FontPackFont;
using testsupport::FontPackGlyph;
using testsupport::FontPackImage;
using testsupport::FontPackSize;

class FontPackTest : public ::testing::Test {
protected:
    // Returns what Open answers; a failed write is reported separately, so it isn't mistaken for a
    // refused pack.
    bool OpenBytes(const std::vector<std::uint8_t>& bytes) {
        EXPECT_TRUE(m_folder.Write("Font.fnl", bytes));
        return m_pack.Open(m_folder.System("Font.fnl"));
    }
    static FontPackImage TwoSizePack() {
        FontPackGlyph a;
        a.code = 'A';
        a.width = 6;
        // Rows are listed from the top. The diagonal makes every row different, so a flipped or
        // shifted bitmap shows up.
        a.rows = {"#.....", ".#....", "..#...", "...#..", "....#.", ".....#", "######", "#....#"};
        FontPackSize small{
            8, 0, {a, testsupport::SolidGlyph(0x8140, 12, 8), testsupport::SolidGlyph(0xEFFC, 3, 8)}};
        FontPackSize large{16, 0, {testsupport::SolidGlyph('A', 9, 16)}};
        FontPackSize shadow{8, 0, {testsupport::SolidGlyph('A', 30, 8)}};  // same key: never used
        FontPackSize empty{64, 0, {}};
        return BuildFontPack({FontPackFont{{small, large, shadow, empty}}, FontPackFont{{large}}});
    }

    testsupport::TempFolder m_folder;
    CExternalFontPack m_pack;
};

TEST(FontPackGlyphIndex, MapsShiftJisRanges) {
    // Single bytes fill 0 to 157. A lead byte then has 188 cells, 0x40 to 0x7E and 0x80 to 0xFC,
    // so 0x8180 directly follows 0x817E. Lead bytes 0x81 to 0x9F end at 158 + 31 * 188 - 1 = 5985,
    // and 0xE040 goes on from there.
    const std::pair<int, int> cases[] = {{0x20, 0},      {0x7E, 94},     {0xA1, 95},    {0xDF, 157},
                                         {0x8140, 158},  {0x817E, 220},  {0x8180, 221}, {0x9FFC, 5985},
                                         {0xE040, 5986}, {0xEFFC, 8993}, {0x7F, -1},    {0xA0, -1},
                                         {0xE0, -1},     {0x817F, -1},   {0x81FD, -1},  {0xF040, -1},
                                         {0xA040, -1},   {0x1F, -1},     {0x813F, -1},  {0, -1}};
    for (auto [code, index] : cases)
        EXPECT_EQ(CExternalFontPack::GlyphIndex(code), index) << std::hex << code;
}

TEST_F(FontPackTest, ReadsGlyphsBottomRowFirstAndFirstKeyWins) {
    ASSERT_TRUE(OpenBytes(TwoSizePack().bytes));
    ASSERT_EQ(m_pack.Fonts().size(), 2u);
    int width = 0;
    std::vector<std::uint8_t> bitmap;
    ASSERT_TRUE(m_pack.ReadGlyph(0, 8, 'A', width, bitmap));
    // Width 6 and not 30 shows that the first record of size 8 won over the later one with the
    // same key.
    EXPECT_EQ(width, 6);
    // Rows are padded to 4 bytes, so 6 samples still take 4 bytes in each of the 8 rows.
    ASSERT_EQ(bitmap.size(), 8u * 4);
    // The stored first row is the glyph's bottom row "#....#".
    EXPECT_EQ(bitmap[0], 0x84);
    // Samples fill a byte from its highest bit: six set samples are 11111100, or 0xFC.
    EXPECT_EQ(bitmap[4], 0xFC);
    EXPECT_EQ(bitmap[7 * 4], 0x80);  // top row "#....."
    ASSERT_TRUE(m_pack.GetGlyphWidth(0, 16, 'A', width));
    EXPECT_EQ(width, 9);
    ASSERT_TRUE(m_pack.ReadGlyph(0, 8, 0xEFFC, width, bitmap));
    EXPECT_EQ(width, 3);
    ASSERT_TRUE(m_pack.ReadGlyph(0, 8, 0x8140, width, bitmap));
    EXPECT_EQ(bitmap[1], 0xF0);  // 12 samples: 8 + 4 bits
    ASSERT_TRUE(m_pack.ReadGlyph(1, 16, 'A', width, bitmap));
    EXPECT_EQ(bitmap.size(), 16u * 4);
}

TEST_F(FontPackTest, MissingGlyphsAnswerFalse) {
    ASSERT_TRUE(OpenBytes(TwoSizePack().bytes));
    // An unusual start value, checked at the end, proves that failed lookups leave the caller's
    // width alone.
    int width = -5;
    std::vector<std::uint8_t> bitmap;
    EXPECT_FALSE(m_pack.GetGlyphWidth(2, 8, 'A', width));  // no such font
    EXPECT_FALSE(m_pack.GetGlyphWidth(-1, 8, 'A', width));
    EXPECT_FALSE(m_pack.GetGlyphWidth(0, 12, 'A', width));  // no such key
    EXPECT_FALSE(m_pack.GetGlyphWidth(0, 64, ' ', width));  // glyph count 0
    EXPECT_FALSE(m_pack.GetGlyphWidth(0, 16, 'B', width));  // beyond the count
    EXPECT_FALSE(m_pack.GetGlyphWidth(0, 8, 0x7F, width));
    EXPECT_FALSE(m_pack.GetGlyphWidth(0, 8, 0xF040, width));
    EXPECT_FALSE(m_pack.ReadGlyph(0, 8, 0x817F, width, bitmap));
    EXPECT_EQ(width, -5);
}

TEST_F(FontPackTest, GlyphWithoutReadableDataKeepsItsWidth) {
    FontPackGlyph none = testsupport::SolidGlyph('A', 7, 8);
    none.omitData = true;
    FontPackGlyph shortStream = testsupport::SolidGlyph('B', 7, 8);
    shortStream.rawData = {0x78, 0x9C, 0x03, 0x00};  // inflates to too few bytes
    FontPackGlyph beyond = testsupport::SolidGlyph('C', 7, 8);
    FontPackImage image = BuildFontPack({FontPackFont{{FontPackSize{8, 0, {none, shortStream, beyond}}}}});
    // Point C's data past the end of the file.
    const std::size_t record = 16 + 4 + 4 + 12 + 10 * 0x23;
    // The record starts at 386: 36 bytes come before the glyph records, then 35 records of 10
    // bytes, since C has index 0x43 - 0x20 = 35.
    image.bytes[record + 2] = 0xF0;
    image.bytes[record + 3] = 0xFF;
    ASSERT_TRUE(OpenBytes(image.bytes));
    int width = 0;
    std::vector<std::uint8_t> bitmap;
    for (int code : {'A', 'B', 'C'}) {
        EXPECT_FALSE(m_pack.ReadGlyph(0, 8, code, width, bitmap)) << char(code);
        // The width is stored in the index record and needs no glyph data, so text can still be
        // measured when the bitmap is unreadable.
        EXPECT_TRUE(m_pack.GetGlyphWidth(0, 8, code, width));
        EXPECT_EQ(width, 7);
    }
}

// Overwrites bytes from offset at onwards, leaving the file length as it was.
struct DamageCase {
    const char* name;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
};

TEST_F(FontPackTest, DamagedHeadersAndIndexesFailCleanly) {
    const FontPackImage good = TwoSizePack();
    const std::vector<DamageCase> cases = {
        {"magic", 0, {'F', 'N', 'B'}},
        {"magic without its zero", 3, {'X'}},
        {"version 1", 4, {1}},
        {"index length 3", 12, {3, 0, 0, 0}},
        {"index longer than the file", 12, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative font count", 16, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"font count beyond the index", 16, {0x00, 0x00, 0x00, 0x40}},
        {"size count beyond the index", 20, {0xFF, 0xFF, 0xFF, 0x0F}},
        {"glyph count beyond the index", 32, {0xFF, 0xFF, 0xFF, 0x00}},
        {"negative glyph count", 32, {0x00, 0x00, 0x00, 0x80}},
    };
    for (const DamageCase& c : cases) {
        std::vector<std::uint8_t> bytes = good.bytes;
        std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        // A new pack for every case, so nothing from an earlier Open can answer the lookup below.
        CExternalFontPack pack;
        ASSERT_TRUE(m_folder.Write("Bad.fnl", bytes));
        EXPECT_FALSE(pack.Open(m_folder.System("Bad.fnl"))) << c.name;
        int width = 0;
        EXPECT_FALSE(pack.GetGlyphWidth(0, 8, 'A', width)) << c.name;
    }
    CExternalFontPack pack;
    EXPECT_FALSE(pack.Open(m_folder.System("Missing.fnl")));
    EXPECT_FALSE(pack.IsOpen());
}

TEST_F(FontPackTest, IndexCutShortKeepsTheFileOpenWithZeroedRecords) {
    FontPackImage image = TwoSizePack();
    // The index ends in the middle of the first size record's glyphs.
    const std::uint32_t cut = 4 + 4 + 12 + 10 * 40;
    image.bytes[12] = cut & 0xFF;
    image.bytes[13] = cut >> 8;
    // Open answers false although the file stays open, unlike the missing file above, so IsOpen
    // alone doesn't mean that the index was read.
    EXPECT_FALSE(OpenBytes(image.bytes));
    EXPECT_TRUE(m_pack.IsOpen());
    int width = -1;
    // The count was refused before sizing: nothing of the font's sizes is kept.
    EXPECT_FALSE(m_pack.GetGlyphWidth(0, 8, 'A', width));
}

}  // namespace
