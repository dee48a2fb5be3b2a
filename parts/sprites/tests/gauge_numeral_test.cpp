// Gauges and numerals on the sprite engine's records.
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/tests/part_sprite_fixture.h"
#include "parts/sprites/v_gauge_sprite.h"

#include <climits>

namespace partsengine::testsupport_parts {
namespace {

// Drives the gauge and numeral sprites with chosen values and then reads back the engine records
// they produce. A gauge turns its fraction into a clip rectangle on one engine sprite, and the
// tests read that record after a transform has been applied. A numeral turns its value into a row
// of character codes with one sprite handle each, so its tests walk the row and compare codes,
// pictures, positions and visibility. The save tests pass a live sprite and a factory lambda to
// the round-trip helper, and the load tests edit or build image bytes to reach the refusing paths.
class GaugeTest : public PartSpriteFixture {
protected:
    // Applies the transform with origin mode 1, which puts the picture's top left corner at (x,
    // y). Tests call this after setting the fraction and before reading the clip rectangle or
    // position from the engine sprite.
    void Place(CGaugeSprite& gauge, float x, float y, float scale = 1.0f, float rotZ = 0.0f) {
        gauge.UpdateTransform(x, y, 1, scale, scale, 0.0f, 0.0f, rotZ, m_projection);
    }
    // Returns the rectangle by value, so a result taken before a later transform does not follow
    // the sprite.
    static chipmunk::CRect Clip(const CGaugeSprite& gauge) {
        return gauge.GetHandle().GetSprite()->m_clipRect;
    }
};

struct GaugeCase {
    // Selects the sprite class, the picture, and the expected size and kind together.
    bool vertical;
    float numerator;
    float denominator;
    // In picture pixels. A horizontal gauge keeps the left part, so x and y stay 0; a vertical one
    // keeps the bottom part, so y moves down as the gauge empties.
    int clipX, clipY, clipWidth, clipHeight;
    float drawnY;  // engine sprite y for a gauge placed at (30, 40)
};

class GaugeCases : public GaugeTest, public ::testing::WithParamInterface<GaugeCase> {};

// Checks three views of the same fraction: the clip rectangle, the drawn position and the hit
// test. They must agree, or a click could land on a part of the gauge that is not drawn.
TEST_P(GaugeCases, FilledPartIsTheClipRectangle) {
    const GaugeCase& c = GetParam();
    CHGaugeSprite h(&m_engine);
    CVGaugeSprite v(&m_engine);
    // The cast on one branch gives the conditional a common base type, so the reference binds to h
    // or v itself and no copy is made.
    CGaugeSprite& gauge = c.vertical ? static_cast<CGaugeSprite&>(v) : h;
    ASSERT_TRUE(gauge.SetCG(c.vertical ? "vgauge" : "hgauge"));
    gauge.SetNumerator(c.numerator);
    gauge.SetDenominator(c.denominator);
    Place(gauge, 30.0f, 40.0f);
    const chipmunk::CSprite* s = gauge.GetHandle().GetSprite();
    EXPECT_EQ(s->m_clipRect.m_x, c.clipX);
    EXPECT_EQ(s->m_clipRect.m_y, c.clipY);
    EXPECT_EQ(s->m_clipRect.m_width, c.clipWidth);
    EXPECT_EQ(s->m_clipRect.m_height, c.clipHeight);
    EXPECT_EQ(s->m_x, 30.0f);
    EXPECT_EQ(s->m_y, c.drawnY);
    EXPECT_EQ(s->m_quadFlag, 0);
    // Only the filled part answers a hit.
    const bool filled = c.clipWidth > 0 && c.clipHeight > 0;
    // Probes the last filled pixel. With an empty fill the same formula falls just outside: width
    // 0 gives x = 29, left of the gauge, and height 0 gives y = 39, above it, so the expected
    // answer turns to false.
    EXPECT_EQ(gauge.HitTest(30 + c.clipWidth - 1, static_cast<int>(c.drawnY) + c.clipHeight - 1, 30.0f, 40.0f,
                            1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, false),
              filled);
    // One step past both far edges, which shows that the right and bottom limits are exclusive.
    EXPECT_FALSE(gauge.HitTest(30 + c.clipWidth, static_cast<int>(c.drawnY) + c.clipHeight, 30.0f, 40.0f, 1,
                               1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, false));
    // The size is that of the whole picture, whatever the fraction is.
    EXPECT_EQ(gauge.GetWidth(), c.vertical ? 20 : 200);
    EXPECT_EQ(gauge.GetKind(), c.vertical ? 15 : 14);
}

// The fraction is limited to 0..1, so 150/100 fills all 200 pixels and -3/100 none. A zero or
// negative denominator gives an empty gauge instead of a division. Partial pixels are dropped: 200
// * 1/3 = 66.67 becomes 66. For the vertical 25/100, 50 of 200 rows are filled, so the clip starts
// at row 150 and the sprite is drawn at 40 + 150 = 190. The vertical gauge with denominator -1
// keeps clip y 0 and drawn y 40, and only its height drops to 0.
INSTANTIATE_TEST_SUITE_P(Fractions, GaugeCases,
                         ::testing::Values(GaugeCase{false, 50.0f, 100.0f, 0, 0, 100, 20, 40.0f},
                                           GaugeCase{false, 150.0f, 100.0f, 0, 0, 200, 20, 40.0f},
                                           GaugeCase{false, -3.0f, 100.0f, 0, 0, 0, 20, 40.0f},
                                           GaugeCase{false, 50.0f, 0.0f, 0, 0, 0, 20, 40.0f},
                                           GaugeCase{false, 1.0f, 3.0f, 0, 0, 66, 20, 40.0f},
                                           GaugeCase{true, 25.0f, 100.0f, 0, 150, 20, 50, 190.0f},
                                           GaugeCase{true, 100.0f, 100.0f, 0, 0, 20, 200, 40.0f},
                                           GaugeCase{true, 50.0f, -1.0f, 0, 0, 20, 0, 40.0f}));

// The fraction applies to the clip rectangle and not to the whole picture: half of the 100 visible
// columns is 50, starting at column 20. No denominator is set here, so the result also fixes the
// initial denominator at 100.
TEST_F(GaugeTest, ClipRectangleLimitsTheFilledPart) {
    CHGaugeSprite gauge(&m_engine);
    ASSERT_TRUE(gauge.SetCG("hgauge"));
    gauge.SetClipRect(20, 5, 100, 10);
    gauge.SetNumerator(50.0f);
    Place(gauge, 0.0f, 0.0f);
    const chipmunk::CRect clip = Clip(gauge);
    EXPECT_EQ(clip.m_x, 20);
    EXPECT_EQ(clip.m_y, 5);
    EXPECT_EQ(clip.m_width, 50);
    EXPECT_EQ(clip.m_height, 10);
    // Origin mode 5 centres the visible 100 x 10.
    EXPECT_EQ(gauge.GetLeft(300.0f, 200.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 250);
    EXPECT_EQ(gauge.GetTop(300.0f, 200.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 195);
}

// A rotated gauge is drawn through four corner points, an unrotated one through position and clip
// rectangle. The same sprite must switch back cleanly, so both placements use one gauge.
TEST_F(GaugeTest, RotatedThenUnrotatedIsAxisAlignedAgain) {
    CVGaugeSprite gauge(&m_engine);
    ASSERT_TRUE(gauge.SetCG("vgauge"));
    gauge.SetNumerator(25.0f);
    Place(gauge, 100.0f, 100.0f, 1.0f, 30.0f);
    const chipmunk::CSprite* s = gauge.GetHandle().GetSprite();
    EXPECT_EQ(s->m_quadFlag, 1);
    // The quad shows only the filled 20 x 50 at the bottom of the picture.
    EXPECT_EQ(s->m_texCoords[0].v, 150.0f);
    EXPECT_EQ(s->m_texCoords[3].u, 20.0f);
    EXPECT_EQ(s->m_texCoords[3].v, 200.0f);
    // Two full turns count as no rotation, so the quad flag has to clear. The drawn y then
    // includes the 150 empty rows: 100 + 150 = 250.
    Place(gauge, 100.0f, 100.0f, 1.0f, 720.0f);
    EXPECT_EQ(s->m_quadFlag, 0);
    EXPECT_EQ(s->m_x, 100.0f);
    EXPECT_EQ(s->m_y, 250.0f);
}

// The dirty flag should rise only when something visible changes. A new gauge starts dirty, and
// each step clears the flag first where an earlier change would hide the result.
TEST_F(GaugeTest, SetCGAndDirtyFlag) {
    CHGaugeSprite gauge(&m_engine);
    EXPECT_TRUE(gauge.IsDirty());
    EXPECT_FALSE(gauge.HasContent());
    EXPECT_EQ(gauge.GetSpriteNumber(), -1);
    gauge.ClearDirty();
    // A failed load leaves both the name and the dirty flag as they were.
    EXPECT_FALSE(gauge.SetCG("missing"));
    EXPECT_EQ(gauge.GetCGName(), "");
    EXPECT_FALSE(gauge.IsDirty());
    ASSERT_TRUE(gauge.SetCG("hgauge"));
    EXPECT_TRUE(gauge.IsDirty());
    EXPECT_TRUE(gauge.HasContent());
    gauge.ClearDirty();
    // Setting the CG already held succeeds without marking the gauge, and a numerator of 100
    // leaves it clean as well. The denominator of 200 does change the fraction and marks it.
    EXPECT_TRUE(gauge.SetCG("hgauge"));
    gauge.SetNumerator(100.0f);
    EXPECT_FALSE(gauge.IsDirty());
    gauge.SetDenominator(200.0f);
    EXPECT_TRUE(gauge.IsDirty());
    // Read before the next SetCG, because the gauge gives up this engine sprite there and the old
    // number is needed to check that it is gone.
    const int number = gauge.GetSpriteNumber();
    EXPECT_TRUE(EngineHas(number));
    EXPECT_TRUE(gauge.SetCG(""));
    EXPECT_FALSE(EngineHas(number));
}

TEST_F(GaugeTest, SaveLoadSaveIsIdentical) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        // The return type is spelled out because the two branches return different pointer types,
        // from which a lambda cannot deduce one.
        auto make = [&]() -> CGaugeSprite* {
            if (vertical) {
                return new CVGaugeSprite(&m_engine);
            }
            return new CHGaugeSprite(&m_engine);
        };
        CGaugeSprite* gauge = make();
        ASSERT_TRUE(gauge->SetCG(vertical ? "vgauge" : "hgauge"));
        // The values differ from the initial ones, so a field left out of the image would show up
        // after loading.
        gauge->SetNumerator(33.5f);
        gauge->SetDenominator(70.0f);
        gauge->SetClipRect(1, 2, 3, 4);
        ExpectRoundTrip(*gauge, make);
        gauge->Release();
    }
}

// The name comes first in the image, followed by six ints, here all zero. A gauge refuses to load
// when its picture cannot be found, unlike the CG hit area, which loads with an empty mask.
TEST_F(GaugeTest, LoadOfAMissingCGFails) {
    CHGaugeSprite gauge(&m_engine);
    fileimage::CFileImageMaker image;
    image.WriteString("nosuchcg");
    image.WriteInt(0);
    image.WriteInt(0);
    for (int i = 0; i < 4; ++i) {
        image.WriteInt(0);
    }
    fileimage::CFileImageAnalyser reader(image.GetVector());
    EXPECT_FALSE(gauge.Load(reader));
}

// ---- numerals

struct NumeralCase {
    const char* name;
    int mode;  // 0 per-character CGs "num%02d", 1 the cut CG
    int value;
    // Minimum number of digits, filled up with leading zeros; 0 adds none. The minus and commas
    // are not counted.
    int digitCount;
    bool comma;
    bool zeroDisplay;
    int spacing;
    // Left to right: 0 to 9 are digits, 10 is the minus and 11 the comma.
    std::vector<int> codes;
    std::vector<bool> shown;
    // Character widths plus the spacing between characters, with none after the last: 3 * 10 + 2 *
    // 2 = 34 in the Spacing case. Hidden characters count too.
    int width;
};

class NumeralCases : public PartSpriteFixture, public ::testing::WithParamInterface<NumeralCase> {};

// Turns a pattern into flags, one per character from the left; '1' is shown and other characters
// are hidden.
std::vector<bool> Row(const char* pattern) {
    std::vector<bool> row;
    for (const char* p = pattern; *p; ++p) {
        row.push_back(*p == '1');
    }
    return row;
}

// Sets the value and formatting first and the CG last, then checks the codes before using them as
// indexes into the characters.
TEST_P(NumeralCases, CodesPicturesAndVisibility) {
    const NumeralCase& c = GetParam();
    CNumeralSprite numeral(&m_engine);
    numeral.SetValue(c.value);
    numeral.SetCommaFlag(c.comma);
    numeral.SetSpacing(c.spacing);
    numeral.SetZeroDisplay(c.zeroDisplay);
    numeral.SetDigitCount(c.digitCount);
    if (c.mode == 0) {
        numeral.SetCG("num%02d");
    } else {
        // One cell width for each code in order, so the last entry makes the comma 12 wide.
        numeral.SetCutCG("numcut", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 12});
    }
    EXPECT_EQ(numeral.GetCharacterCodes(), c.codes);
    ASSERT_EQ(numeral.GetCharacters().GetCount(), c.codes.size());
    EXPECT_EQ(numeral.GetWidth(), c.width);
    EXPECT_EQ(numeral.GetHeight(), 16);
    numeral.UpdateTransform(100.0f, 50.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection);
    // The whole numeral is shown, so a character still hidden here was hidden by the zero rule.
    numeral.SetShow(true);
    float x = 100.0f;
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
        SCOPED_TRACE(i);
        const CLLSprite& handle = *numeral.GetCharacters().Get(i);
        ASSERT_NE(handle.GetSprite(), nullptr);
        ISurface* surface = handle.GetSurface();
        const int width = c.codes[i] == 11 ? 12 : 10;
        EXPECT_EQ(surface->GetWidth(), width);
        // Each test picture encodes its code in the blue channel. Checking the opposite corners
        // also catches a cell cut at the wrong column of the shared CG.
        EXPECT_EQ(Pixel(surface, 0, 0)[0], CodeBlue(c.codes[i]));
        EXPECT_EQ(Pixel(surface, width - 1, 15)[0], CodeBlue(c.codes[i]));
        EXPECT_EQ(handle.GetSprite()->m_x, x);
        EXPECT_EQ(handle.GetSprite()->m_y, 50.0f);
        EXPECT_EQ(handle.GetSprite()->m_shown, c.shown[i]);
        // Hidden characters advance the position as well, so the remaining digits keep their
        // places when zeros are hidden.
        x += static_cast<float>(width + c.spacing);
    }
}

// With zero display off, hiding walks from the left and stops at the first character that is
// neither a zero nor a comma. So 5 with five digits and commas, 00,005, shows only the 5, while -7
// with three digits keeps its zeros because the minus ends the walk at once. The last zero of a
// plain 0 stays. INT_MIN is included because its magnitude does not fit in an int.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumeralCases,
    ::testing::Values(
        NumeralCase{
            "Commas", 0, 1234567, 0, true, true, 0, {1, 11, 2, 3, 4, 11, 5, 6, 7}, Row("111111111"), 94},
        NumeralCase{"MinusPadded", 0, -5, 3, false, true, 0, {10, 0, 0, 5}, Row("1111"), 40},
        NumeralCase{"ZeroPaddedCommas", 0, 0, 4, true, true, 0, {0, 11, 0, 0, 0}, Row("11111"), 52},
        NumeralCase{"ZeroPattern", 0, 0, 0, false, true, 0, {0}, Row("1"), 10},
        NumeralCase{"LeadingZerosHidden", 0, 7, 3, false, false, 0, {0, 0, 7}, Row("001"), 30},
        NumeralCase{"HiddenZerosAndComma", 0, 5, 5, true, false, 0, {0, 0, 11, 0, 0, 5}, Row("000001"), 62},
        NumeralCase{"ZeroAloneStaysShown", 1, 0, 0, false, false, 0, {0}, Row("1"), 10},
        NumeralCase{"MinusStopsTheWalk", 0, -7, 3, false, false, 0, {10, 0, 0, 7}, Row("1111"), 40},
        NumeralCase{"Spacing", 0, 123, 0, false, true, 2, {1, 2, 3}, Row("111"), 34},
        NumeralCase{"CutCommaCell", 1, -1000, 0, true, true, 0, {10, 1, 11, 0, 0, 0}, Row("111111"), 62},
        NumeralCase{"MostNegative",
                    0,
                    INT_MIN,
                    0,
                    false,
                    true,
                    0,
                    {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8},
                    Row("11111111111"),
                    110}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartSpriteFixture, NumeralClipCutsTheRow) {
    CNumeralSprite numeral(&m_engine);
    numeral.SetValue(123);
    numeral.SetSpacing(2);
    numeral.SetCG("num%02d");
    numeral.SetClipRect(5, 4, 20, 8);
    numeral.UpdateTransform(0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection);
    // Visible (5, 4, 20, 8). Each character's clip starts at the visible left
    // edge in row coordinates and ends at the visible width measured from the
    // row's start (so the third is cut away), its height at the visible height
    // less the top; the cursor advances by the clipped width.
    const struct {
        float x;
        int clipX, clipWidth;
    } expected[] = {{0.0f, 5, 10}, {12.0f, 0, 8}, {22.0f, 0, -2}};
    // The positions run 0, then 0 + 10 + 2 = 12, then 12 + 8 + 2 = 22. The width left is 20 - 12 =
    // 8 for the second and 20 - 22 = -2 for the third; the negative width is kept and not raised
    // to 0. The height is 8 - 4 = 4.
    for (int i = 0; i < 3; ++i) {
        const chipmunk::CSprite* s = numeral.GetCharacters().Get(i)->GetSprite();
        EXPECT_EQ(s->m_x, expected[i].x) << i;
        EXPECT_EQ(s->m_clipRect.m_x, expected[i].clipX) << i;
        EXPECT_EQ(s->m_clipRect.m_y, 4) << i;
        EXPECT_EQ(s->m_clipRect.m_width, expected[i].clipWidth) << i;
        EXPECT_EQ(s->m_clipRect.m_height, 4) << i;
    }
}

TEST_F(PartSpriteFixture, NumeralUnsafePatternsDrawNothing) {
    // Each pattern asks a printf-style formatter for something other than a single plain int: a
    // string, a write through a pointer, a second argument, a width argument or a long.
    for (const char* pattern : {"%s", "%n", "num%d%d", "num%*d", "num%ld"}) {
        CNumeralSprite numeral(&m_engine);
        numeral.SetValue(42);
        numeral.SetCG(pattern);
        // The codes for 4 and 2 are still built, but their handles get no engine sprite and add no
        // width.
        ASSERT_EQ(numeral.GetCharacters().GetCount(), 2u) << pattern;
        EXPECT_EQ(numeral.GetCharacters().Get(0)->GetSprite(), nullptr) << pattern;
        EXPECT_EQ(numeral.GetWidth(), 0) << pattern;
        EXPECT_TRUE(numeral.HasContent());
    }
}

TEST_F(PartSpriteFixture, NumeralRebuildDropsOldCharacters) {
    CNumeralSprite numeral(&m_engine);
    numeral.SetValue(12);
    numeral.SetCG("num%02d");
    std::vector<int> before;
    numeral.GetSpriteNumbers(before);
    ASSERT_EQ(before.size(), 2u);
    numeral.SetValue(3);
    numeral.Rebuild();
    for (int number : before) {
        // The engine may give a freed number to the new character, so a number still in use is
        // accepted only if it belongs to that character.
        EXPECT_FALSE(EngineHas(number) && number != numeral.GetCharacters().Get(0)->GetNumber());
    }
    EXPECT_EQ(numeral.GetCharacters().GetCount(), 1u);
    // A numeral owns a row of sprites and has no single number to report; GetSpriteNumbers lists
    // them.
    EXPECT_EQ(numeral.GetSpriteNumber(), -1);
}

TEST_F(PartSpriteFixture, NumeralSaveLoadSaveIsIdentical) {
    auto make = [&] { return new CNumeralSprite(&m_engine); };
    CNumeralSprite* cut = make();
    cut->SetValue(-98765);
    cut->SetCommaFlag(true);
    cut->SetSpacing(3);
    cut->SetDigitCount(7);
    cut->SetZeroDisplay(false);
    cut->SetClipRect(0, 0, 50, 16);
    cut->SetCutCG("numcut", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 12});
    ExpectRoundTrip(*cut, make);
    cut->Release();

    // A pattern numeral that once had a font keeps the font's values in its image.
    CNumeralSprite* pattern = make();
    // The font is set before the pattern, so the pattern ends up as the active source of pictures.
    pattern->SetFont(CCharSpriteProperty(1, 24, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60));
    pattern->SetValue(5);
    pattern->SetCG("num%02d");
    ExpectRoundTrip(*pattern, make);
    pattern->Release();
}

TEST_F(PartSpriteFixture, NumeralInAFont) {
    auto make = [&] { return new CNumeralSprite(&m_engine); };
    CNumeralSprite* numeral = make();
    numeral->SetValue(-12);
    numeral->SetFont(CCharSpriteProperty(0, 16, 255, 0, 0, 0.0f, 0.0f, 0, 0, 0));
    // Half-width cells are 8 wide at size 16, in the style's colour.
    EXPECT_EQ(numeral->GetWidth(), 24);
    EXPECT_EQ(numeral->GetHeight(), 16);
    ISurface* minus = numeral->GetCharacters().Get(0)->GetSurface();
    ASSERT_NE(minus, nullptr);
    // Pixels are stored blue first, so index 2 is red. The point (4, 8) is the middle of the 8 x
    // 16 cell, on the stroke of the minus.
    EXPECT_EQ(Pixel(minus, 4, 8)[2], 255);
    EXPECT_EQ(Pixel(minus, 4, 8)[0], 0);
    numeral->SetFullWidth(true);
    numeral->Rebuild();
    EXPECT_EQ(numeral->GetWidth(), 48);
    ExpectRoundTrip(*numeral, make);
    numeral->Release();
}

// The digit count decides how many characters are created, so the setter and Load both enforce the
// limit. The limit itself is still accepted.
TEST_F(PartSpriteFixture, NumeralDigitCountIsBounded) {
    CNumeralSprite numeral(&m_engine);
    numeral.SetValue(7);
    numeral.SetCG("num%02d");
    EXPECT_TRUE(numeral.SetDigitCount(CNumeralSprite::kMaxDigitCount));
    EXPECT_EQ(numeral.GetCharacters().GetCount(), static_cast<std::size_t>(CNumeralSprite::kMaxDigitCount));
    EXPECT_TRUE(numeral.SetDigitCount(3));
    for (int refused : {CNumeralSprite::kMaxDigitCount + 1, INT_MAX}) {
        // A refused count must leave both the stored count and the existing row of three
        // characters untouched.
        EXPECT_FALSE(numeral.SetDigitCount(refused)) << refused;
        EXPECT_EQ(numeral.GetDigitCount(), 3);
        EXPECT_EQ(numeral.GetCharacters().GetCount(), 3u);
    }

    // An image with such a count fails and leaves the numeral as it was.
    fileimage::CFileImageMaker image;
    // Non-zero values, so that a clip rectangle taken over by the failed load would be noticed
    // below.
    numeral.SetClipRect(1, 2, 3, 4);
    numeral.Save(image);
    std::vector<std::uint8_t>& bytes = image.GetVector();
    // The count sits before the zero flag and the four clip ints.
    const std::size_t at = bytes.size() - 1 - 16 - 4;
    // Little-endian bytes of 0x7FFFFFFF, the largest int.
    bytes[at + 0] = 0xFF, bytes[at + 1] = 0xFF, bytes[at + 2] = 0xFF, bytes[at + 3] = 0x7F;
    CNumeralSprite loaded(&m_engine);
    fileimage::CFileImageAnalyser reader(bytes);
    EXPECT_FALSE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetDigitCount(), 0);
    EXPECT_EQ(loaded.GetCharacters().GetCount(), 0u);
    EXPECT_EQ(loaded.GetClipRect().m_width, 0);
}

// Spacings and clip rectangles at the ends of the int range place the row
// without wrapping: the first character stays at the part's place.
TEST_F(PartSpriteFixture, NumeralExtremeSpacingAndClipPlaceTheRow) {
    const struct {
        int spacing;
        int clip[4];
    } cases[] = {{INT_MAX, {0, 0, 0, 0}},
                 {-INT_MAX, {0, 0, 0, 0}},
                 {0, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
                 {0, {0, 2113929216, 1, 1}},
                 {INT_MAX, {INT_MAX, 0, INT_MAX, 16}},
                 {-INT_MAX, {134252544, 0, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        CNumeralSprite numeral(&m_engine);
        numeral.SetValue(-12345);
        numeral.SetSpacing(c.spacing);
        numeral.SetCG("num%02d");
        numeral.SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        // With such inputs a plain int sum like INT_MAX + 10 would overflow, which is undefined in
        // C++, so the row has to be computed in a wider type or with limits.
        numeral.UpdateTransform(7.0f, 9.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection);
        ASSERT_EQ(numeral.GetCharacters().GetCount(), 6u);
        const chipmunk::CSprite* first = numeral.GetCharacters().Get(0)->GetSprite();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_y, 9.0f);
    }
}

TEST_F(PartSpriteFixture, NumeralLoadRefusesAnUnknownMode) {
    CNumeralSprite source(&m_engine);
    fileimage::CFileImageMaker image;
    source.Save(image);
    // The rest of the image is exactly what Save wrote, so the mode is the only thing Load can
    // object to.
    image.GetVector()[1] = 3;  // the mode right after the empty name
    CNumeralSprite numeral(&m_engine);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    EXPECT_FALSE(numeral.Load(reader));
}

}  // namespace
}  // namespace partsengine::testsupport_parts
