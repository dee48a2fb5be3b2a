// Text part sprites: segments, runs, layout, highlights, clipping and images,
// read from the sprite engine's records. Glyphs come from the host fonts, so
// only their cell sizes (width 8 for a one-byte character at size 16, 16 for
// a two-byte one; height the size) enter the expectations.
#include "parts/sprites/text_sprite.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/tests/part_sprite_fixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace partsengine::testsupport_parts {
namespace {

// One two-byte character, of which a run becomes a single glyph. Joining it at run time also keeps
// a following letter such as B from being read as part of the hex escape.
const std::string kBar = "\x81\x5C";

class TextSpriteTest : public PartSpriteFixture {
protected:
    // The fixture owns each sprite made here. The references stay good when a test asks for more
    // sprites, because the vector moves its pointers and not the sprites.
    CTextSprite& Text() {
        m_texts.emplace_back(new CTextSprite(&m_engine, &m_graph));
        return *m_texts.back();
    }
    // Lays the text out at a point, unscaled and unrotated. Glyph positions, clips and highlight
    // pictures are read after this call. Mode 1 puts the left-top corner at the point.
    void Place(CTextSprite& text, float x, float y, int mode = 1) {
        text.UpdateTransform(x, y, mode, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection);
    }
    static std::vector<std::string> Segments(const CTextSprite& text) {
        std::vector<std::string> out;
        for (const auto& segment : text.GetSegments()) {
            out.push_back(segment->GetText());
        }
        return out;
    }
    // A line break is a segment of its own and counts in the index: in "AB\nC" the C is glyph 0 of
    // segment 2.
    static const chipmunk::CSprite& Glyph(const CTextSprite& text, std::size_t segment, std::size_t glyph) {
        return *text.GetSegments()[segment]->GetGlyph(glyph).GetSprite();
    }
    void TearDown() override {
        // The sprites were made with pointers to the fixture's engine, so they have to go before
        // the base class takes that down. Left to the member's destructor, they would go after it.
        m_texts.clear();
        PartSpriteFixture::TearDown();
    }

    // Sprites are given up through Release, so the default deleter must not be used on them.
    struct Releaser {
        void operator()(CTextSprite* s) const { s->Release(); }
    };
    std::vector<std::unique_ptr<CTextSprite, Releaser>> m_texts;
};

TEST(CharSpritePropertyTest, CellSizeAndEquality) {
    // Size 15 gives an even 16. A huge weight at size 16 stops at 48, three times the size; for
    // size 3 that limit is 9, which made even agrees with the expected 10. A weight that is no
    // number adds nothing, and INT_MAX stays odd because the next even number does not fit.
    const struct {
        int size;
        float bold, edge;
        int cell;
    } cases[] = {{16, 0.0f, 0.0f, 16}, {15, 0.0f, 0.0f, 16}, {16, 1.5f, 0.0f, 20},
                 {16, 1.0f, 2.2f, 22}, {3, 0.0f, 10.0f, 10}, {3, 9.0f, 0.5f, 10},
                 // Values from scripts and images: capped, never wrapped.
                 {16, 1e30f, 0.0f, 48}, {16, std::nanf(""), 0.0f, 16}, {INT_MAX, 0.0f, 0.0f, INT_MAX},
                 {1 << 30, 1e30f, 0.0f, INT_MAX}};
    for (const auto& c : cases) {
        CCharSpriteProperty style(0, c.size, 0, 0, 0, c.bold, c.edge, 0, 0, 0);
        EXPECT_EQ(style.GetCellSize(), c.cell) << c.size << " " << c.bold << " " << c.edge;
    }
    const CCharSpriteProperty clamped(1, 20, -5, 300, 7, 0.5f, 1.0f, 256, -1, 9);
    // -5 becomes 0, 300 becomes 255 and 7 stays; the edge colour is clamped in the same way, from
    // 256 and -1. Alpha is not passed in and comes out as 255.
    EXPECT_EQ(clamped.m_color, (CColor{0, 255, 7, 255}));
    EXPECT_EQ(clamped.m_edgeColor, (CColor{255, 0, 9, 255}));
    CCharSpriteProperty other = clamped;
    EXPECT_TRUE(other.Equals(clamped));
    // The nearest float to this value differs from 0.5, so the comparison has to be exact and
    // without a tolerance.
    other.m_boldWeight = 0.5000001f;
    EXPECT_FALSE(other.Equals(clamped));
    other = clamped;
    other.m_edgeColor.a = 0;
    EXPECT_FALSE(other.Equals(clamped));
}

TEST_F(TextSpriteTest, NewSpriteIsEmpty) {
    CTextSprite& text = Text();
    EXPECT_EQ(text.GetKind(), 13);
    EXPECT_TRUE(text.IsDirty());
    EXPECT_FALSE(text.HasContent());
    Place(text, 12.7f, 30.2f);
    // Even an empty text has a box at its position, with the fractions of 12.7 and 30.2 dropped.
    EXPECT_TRUE(text.GetBox().Equals(CPixelRect(12, 30, 0, 0)));
    EXPECT_EQ(text.GetWidth(), 0);
    EXPECT_EQ(text.GetHeight(), 0);
    EXPECT_FALSE(text.IsRotatable());
    EXPECT_FALSE(text.IsScalable());
}

// Each piece goes in by its own AddText call. Glyph counts are listed apart from the segments
// because a run of bars is several characters but one glyph.
struct CutCase {
    const char* name;
    bool spaceAtLineBreak;
    std::vector<std::string> pieces;
    std::vector<std::string> segments;
    std::vector<std::size_t> glyphs;
};

// Only the parameter interface is added, since the fixture already is a test class; TestWithParam
// would bring in a second test base.
class TextCutCases : public TextSpriteTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TextCutCases, Segments) {
    const CutCase& c = GetParam();
    CTextSprite& text = Text();
    text.SetSpaceAtLineBreak(c.spaceAtLineBreak);
    std::string whole;
    for (const std::string& piece : c.pieces) {
        text.AddText(piece);
        whole += piece;
    }
    EXPECT_EQ(text.GetText(), whole);
    EXPECT_EQ(Segments(text), c.segments);
    // Has to stop the test on a mismatch, as the loop below indexes the segments by the expected
    // count.
    ASSERT_EQ(text.GetSegments().size(), c.glyphs.size());
    for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
        EXPECT_EQ(text.GetSegments()[i]->GetGlyphCount(), c.glyphs[i]) << i;
    }
}

// Breaks have no glyphs. With the space option on, a space goes in before each break, so an empty
// line becomes a segment " ". Text from separate calls stays in separate segments even on one
// line. The last case has a bar, another character and two bars: 1 + 1 + 1 glyphs.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextCutCases,
    ::testing::Values(
        CutCase{"OneCall", false, {"AB\nC"}, {"AB", "\n", "C"}, {2, 0, 1}},
        CutCase{"SpaceAtBreak", true, {"A\n\nB"}, {"A ", "\n", " ", "\n", "B"}, {2, 0, 1, 0, 1}},
        CutCase{"Pieces", false, {"A", "B\n", "\nC"}, {"A", "B", "\n", "\n", "C"}, {1, 1, 0, 0, 1}},
        CutCase{"BarRun", false, {"A" + kBar + kBar + kBar + "B"}, {"A" + kBar + kBar + kBar + "B"}, {3}},
        CutCase{
            "TwoBarRuns", false, {kBar + "\x82\xA0" + kBar + kBar}, {kBar + "\x82\xA0" + kBar + kBar}, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextSpriteTest, LayoutRowsFromTheRecords) {
    CTextSprite& text = Text();
    text.SetLineSpacing(4);
    text.SetCharacterSpacing(1);
    // The literal is split because C is a hex digit and would otherwise be taken into the escape
    // before it.
    text.AddText(
        "AB\n\x82\xA0"
        "C");
    Place(text, 10.5f, 20.0f);
    // Row 1: A, B (8 x 16 each); row 2 one line height and the spacing lower.
    EXPECT_EQ(Glyph(text, 0, 0).m_x, 10.5f);
    // 10.5 + 8 + 1: the cell width and one character spacing. The fraction of the position is
    // kept.
    EXPECT_EQ(Glyph(text, 0, 1).m_x, 19.5f);
    EXPECT_EQ(Glyph(text, 0, 1).m_y, 20.0f);
    EXPECT_EQ(Glyph(text, 2, 0).m_x, 10.5f);
    // 20 + 16 + 4: the row height and the line spacing.
    EXPECT_EQ(Glyph(text, 2, 0).m_y, 40.0f);
    EXPECT_EQ(Glyph(text, 2, 0).m_width, 16);
    EXPECT_EQ(Glyph(text, 2, 1).m_x, 27.5f);
    // The second row is the wider one: 16 + 1 + 8 = 25 against 8 + 1 + 8 = 17. The spacing counts
    // only between glyphs. The height is 16 + 4 + 16 = 36.
    EXPECT_EQ(text.GetWidth(), 25);
    EXPECT_EQ(text.GetHeight(), 36);
    EXPECT_TRUE(text.GetBox().Equals(CPixelRect(10, 20, 25, 36)));
    // Origin mode 9 puts the right-bottom corner at the point.
    Place(text, 100.0f, 100.0f, 9);
    // 100 - 25 = 75 and 100 - 36 = 64, so the spacings are part of the size that the origin mode
    // works from.
    EXPECT_EQ(Glyph(text, 0, 0).m_x, 75.0f);
    EXPECT_EQ(Glyph(text, 0, 0).m_y, 64.0f);
    EXPECT_EQ(text.GetLeft(100.0f, 100.0f, 9, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 75);
    EXPECT_EQ(text.GetTop(100.0f, 100.0f, 9, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 64);
    // Box hit without the pixel test.
    EXPECT_TRUE(text.HitTest(75, 64, 100.0f, 100.0f, 9, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, false));
    // 75 + 25 = 100 is the first column outside; the right edge does not count.
    EXPECT_FALSE(text.HitTest(100, 64, 100.0f, 100.0f, 9, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, false));
}

TEST_F(TextSpriteTest, TallerGlyphsBottomAlignAndEmptyLinesCount) {
    CTextSprite& text = Text();
    text.AddText("A");
    text.SetBoldWeight(2.0f);  // restyles: every glyph 4 pixels larger each way
    text.AddText("\n\nB");
    Place(text, 0.0f, 0.0f);
    EXPECT_EQ(Glyph(text, 0, 0).m_height, 20);
    // Row heights 20, an empty line of the font size 16, then 20.
    EXPECT_EQ(Glyph(text, 3, 0).m_y, 36.0f);
    // The last row starts at 36 and is 20 high.
    EXPECT_EQ(text.GetHeight(), 56);
}

TEST_F(TextSpriteTest, BarRunIsOneGlyphAndItsHighlightCoversIt) {
    CTextSprite& text = Text();
    text.SetCharacterSpacing(2);
    text.AddText(kBar + kBar + kBar);
    ASSERT_EQ(text.GetSegments()[0]->GetGlyphCount(), 1u);
    // One bar measures 16 at size 16: 3 x 16 + 2 x 2.
    EXPECT_EQ(Glyph(text, 0, 0).m_width, 52);
    EXPECT_EQ(Glyph(text, 0, 0).m_height, 16);
    text.SetHighlight(0, 1, 0, 0, 255);
    Place(text, 0.0f, 0.0f);
    ISurface* box = text.GetSegments()[0]->GetHighlightPicture().GetSurface();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetWidth(), 52);
    // (51, 15) is the last pixel of the 52 x 16 box, so the single highlighted glyph covers the
    // whole run.
    EXPECT_EQ(AlphaOf(box, 51, 15), 255);
    EXPECT_EQ(Pixel(box, 51, 0)[0], 255);
}

TEST_F(TextSpriteTest, RestyleMakesOneRun) {
    CTextSprite& text = Text();
    text.AddText("AB");
    text.AddText("C\nD");
    EXPECT_EQ(text.GetRuns().size(), 2u);
    text.SetFontSize(24);
    // Each AddText call began a run; a change of style folds them into one. That also joins "AB"
    // and "C", which were separate segments before.
    ASSERT_EQ(text.GetRuns().size(), 1u);
    EXPECT_EQ(text.GetRuns()[0]->m_text, "ABC\nD");
    EXPECT_EQ(text.GetRuns()[0]->m_decoration.m_style.m_fontSize, 24);
    EXPECT_EQ(Segments(text), (std::vector<std::string>{"ABC", "\n", "D"}));
    EXPECT_EQ(Glyph(text, 0, 2).m_height, 24);
    EXPECT_EQ(Glyph(text, 0, 2).m_width, 12);
    // The same style again rebuilds nothing.
    const int number = text.GetSegments()[0]->GetGlyph(0).GetNumber();
    // The flag is cleared so that only the repeated call could set it. The glyph's engine number
    // is compared as well, which would give away new glyphs behind a clean flag.
    text.ClearDirty();
    text.SetFontSize(24);
    EXPECT_FALSE(text.IsDirty());
    EXPECT_EQ(text.GetSegments()[0]->GetGlyph(0).GetNumber(), number);
}

TEST_F(TextSpriteTest, ClipWindowShowsTheSecondRowAtThePosition) {
    CTextSprite& text = Text();
    text.SetLineSpacing(4);
    text.AddText("A\nBB\nC");
    text.SetClipRect(0, 20, 100, 20);
    Place(text, 100.0f, 50.0f);
    const chipmunk::CSprite& b = Glyph(text, 2, 0);
    EXPECT_EQ(b.m_x, 100.0f);
    // The rows start at 0, 20 and 40. The window starts at 20, so the second row moves up by 20
    // and lands on the position itself.
    EXPECT_EQ(b.m_y, 50.0f);
    EXPECT_EQ(Glyph(text, 2, 1).m_x, 108.0f);
    EXPECT_EQ(b.m_clipRect.m_x, 0);
    EXPECT_EQ(b.m_clipRect.m_y, 0);
    EXPECT_EQ(b.m_clipRect.m_width, 8);
    EXPECT_EQ(b.m_clipRect.m_height, 16);
    // The rows above and below keep their place behind a 1 x 1 clip beyond them.
    const chipmunk::CSprite& a = Glyph(text, 0, 0);
    EXPECT_EQ(a.m_y, 50.0f);
    // The hiding clip starts one pixel beyond the glyph's far corner: 100 + 8 + 1 = 109 and 50 +
    // 16 + 1 = 67.
    EXPECT_EQ(a.m_clipRect.m_x, 109);
    EXPECT_EQ(a.m_clipRect.m_y, 67);
    EXPECT_EQ(a.m_clipRect.m_width, 1);
    EXPECT_EQ(a.m_clipRect.m_height, 1);
    const chipmunk::CSprite& c = Glyph(text, 4, 0);
    // The third row is not moved by the window: 50 + 40 = 90, and its clip starts at 90 + 16 + 1 =
    // 107.
    EXPECT_EQ(c.m_y, 90.0f);
    EXPECT_EQ(c.m_clipRect.m_y, 107);
    EXPECT_EQ(c.m_clipRect.m_width, 1);
    // The box is the visible part only: the two B glyphs give a width of 16, and the window's 20
    // rows give the height.
    EXPECT_TRUE(text.GetBox().Equals(CPixelRect(100, 50, 16, 20)));
    EXPECT_EQ(text.GetWidth(), 16);
    EXPECT_EQ(text.GetHeight(), 20);
    // Negative values are refused; the same rectangle changes nothing.
    text.ClearDirty();
    text.SetClipRect(0, -1, 10, 10);
    text.SetClipRect(0, 20, 100, 20);
    EXPECT_FALSE(text.IsDirty());
    EXPECT_TRUE(text.GetClipRect().Equals(CPixelRect(0, 20, 100, 20)));
}

TEST_F(TextSpriteTest, ClipWindowCutsAGlyphAcrossItsEdge) {
    CTextSprite& text = Text();
    text.AddText("ABCD");
    text.SetClipRect(4, 0, 20, 16);
    Place(text, 0.0f, 0.0f);
    // Window (4, 0, 20, 16): A is cut on its left and moved to the start,
    // C is cut on its right, D lies outside.
    const chipmunk::CSprite& a = Glyph(text, 0, 0);
    EXPECT_EQ(a.m_x, 0.0f);
    // A spans 0 to 8 and the window starts at 4, so its right 4 columns are left and are drawn
    // from x 0.
    EXPECT_EQ(a.m_clipRect.m_x, 4);
    EXPECT_EQ(a.m_clipRect.m_width, 4);
    EXPECT_EQ(Glyph(text, 0, 1).m_x, 4.0f);
    // B is measured from the window's left edge (16 - 4): wider than B itself,
    // so it shows whole.
    EXPECT_EQ(Glyph(text, 0, 1).m_clipRect.m_width, 12);
    const chipmunk::CSprite& c = Glyph(text, 0, 2);
    EXPECT_EQ(c.m_x, 12.0f);
    // The window ends at 4 + 20 = 24 and C starts at 16, which leaves 8, the whole of its width.
    EXPECT_EQ(c.m_clipRect.m_width, 8);
    EXPECT_EQ(Glyph(text, 0, 3).m_clipRect.m_width, 1);
    // D starts at 24, just past the window, and is hidden with the clip at 24 + 8 + 1 = 33.
    EXPECT_EQ(Glyph(text, 0, 3).m_clipRect.m_x, 33);
}

TEST_F(TextSpriteTest, HighlightBoxFromGlyphTwoToFour) {
    CTextSprite& text = Text();
    text.SetCharacterSpacing(1);
    text.AddText("ABCDE");
    text.SetHighlight(2, 3, 255, 0, 0);
    Place(text, 10.0f, 5.0f);
    text.SetZ(7);
    const CLLSprite& picture = text.GetSegments()[0]->GetHighlightPicture();
    ASSERT_NE(picture.GetSprite(), nullptr);
    EXPECT_EQ(picture.GetSprite()->m_x, 10.0f);
    EXPECT_EQ(picture.GetSprite()->m_y, 5.0f);
    EXPECT_EQ(picture.GetSprite()->m_depth, 7);
    // SetZ gives the highlight the depth itself and the glyphs one more, so the two do not share a
    // depth.
    EXPECT_EQ(Glyph(text, 0, 0).m_depth, 8);
    ISurface* box = picture.GetSurface();
    ASSERT_EQ(box->GetWidth(), 44);  // 5 x 8 + 4 x 1
    ASSERT_EQ(box->GetHeight(), 16);
    // Red from the left of glyph 2 (x 18) to the right of glyph 4 plus one
    // spacing, cut at the segment width.
    for (int x = 0; x < 44; ++x) {
        // Glyph 2 starts at 2 x (8 + 1) = 18. Glyph 4 ends at 44, and the extra spacing would
        // reach 45, beyond the picture.
        const bool red = x >= 18;
        EXPECT_EQ(AlphaOf(box, x, 8), red ? 255 : 0) << x;
        // Outside the range the pixels are white with alpha 0, so the red byte is 255 in every
        // column and only green tells the two apart.
        EXPECT_EQ(Pixel(box, x, 8)[2], 255) << x;
        EXPECT_EQ(Pixel(box, x, 8)[1], red ? 0 : 255) << x;
    }
    std::vector<int> numbers;
    text.GetSpriteNumbers(numbers);
    // Five glyphs and one highlight picture, with the picture's number after those of the glyphs.
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers[5], picture.GetNumber());
    // Without ranges the picture goes.
    text.ClearHighlights();
    Place(text, 10.0f, 5.0f);
    // The reference was taken before the ranges were cleared. It is still good only because
    // clearing highlights and placing again leave the segments themselves in place.
    EXPECT_EQ(picture.GetSprite(), nullptr);
}

TEST_F(TextSpriteTest, HighlightsAreSharedOutOverSegments) {
    CTextSprite& text = Text();
    text.AddText("AB\nCDE");
    // Indices count glyphs over the whole text and skip the break: A 0, B 1, C 2, D 3, E 4. Start
    // 1 with length 3 is therefore B in the first segment and C and D in the third, each
    // renumbered from its own segment's first glyph.
    text.AddHighlight(1, 3, 1, 2, 3);
    Place(text, 0.0f, 0.0f);
    const auto& first = text.GetSegments()[0]->GetHighlights();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].m_start, 1);
    EXPECT_EQ(first[0].m_end, 1);
    EXPECT_EQ(first[0].m_length, 1);
    const auto& second = text.GetSegments()[2]->GetHighlights();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].m_start, 0);
    EXPECT_EQ(second[0].m_end, 1);
    EXPECT_EQ(second[0].m_length, 2);
    EXPECT_EQ(second[0].m_b, 3);
}

// Ranges from scripts and images at the ends of the int range: the last
// index stops at INT_MAX and the sharing out does not wrap.
TEST_F(TextSpriteTest, HighlightsAtTheEndsOfTheIntRange) {
    CTextSprite& text = Text();
    text.AddText("AB\nCDE");
    // Start plus length is one more than an int can hold. The next range starts far behind the
    // five glyphs, and the last has a negative length.
    text.AddHighlight(1, INT_MAX, 1, 2, 3);
    text.AddHighlight(INT_MAX, INT_MAX, 4, 5, 6);
    text.AddHighlight(INT_MIN, INT_MIN, 7, 8, 9);
    Place(text, 0.0f, 0.0f);
    // Only the first reaches the text: from glyph 1 to the end.
    const auto& first = text.GetSegments()[0]->GetHighlights();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].m_start, 1);
    EXPECT_EQ(first[0].m_length, 1);
    const auto& second = text.GetSegments()[2]->GetHighlights();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].m_start, 0);
    EXPECT_EQ(second[0].m_end, 2);
    EXPECT_EQ(second[0].m_length, 3);
}

// A spacing near either end of the int range: the widths are capped, not
// wrapped, and each row still measures.
TEST_F(TextSpriteTest, SpacingsAtTheEndsOfTheIntRangeCapTheWidth) {
    for (const int spacing : {INT_MAX / 2, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(spacing);
        CTextSprite& text = Text();
        text.SetCharacterSpacing(spacing);
        text.AddText("ABCD\nEF");
        Place(text, 0.0f, 0.0f);
        const int row = text.GetSegments()[0]->GetWidth(spacing);
        // Four glyphs have three gaps: 32 + 3 x spacing is beyond int even for INT_MAX / 2, and
        // below it for INT_MIN.
        EXPECT_EQ(row, spacing > 0 ? INT_MAX : INT_MIN);
        // Two glyphs have one gap, so INT_MAX / 2 and INT_MIN still fit and give the exact sum;
        // only INT_MAX is capped. The sum is taken in long long so that the expectation itself
        // does not overflow.
        EXPECT_EQ(text.GetSegments()[2]->GetWidth(spacing), std::clamp(16LL + spacing, 0LL + INT_MIN, 0LL + INT_MAX));
        // One glyph measures alone whatever the spacing; its highlight is
        // laid out with the spacing all the same.
        CTextSprite& one = Text();
        one.SetCharacterSpacing(spacing);
        one.AddText("A");
        one.AddHighlight(0, 1, 1, 2, 3);
        Place(one, 0.0f, 0.0f);
        EXPECT_EQ(one.GetWidth(), 8);
        // The same for the line spacing: the second row goes that far down.
        CTextSprite& rows = Text();
        rows.SetLineSpacing(spacing);
        rows.AddText("A\nB");
        Place(rows, 0.0f, 0.0f);
        // The row position is a float, so the sum is formed in long long and converted; it is not
        // held to the int range as the widths are.
        EXPECT_EQ(Glyph(rows, 2, 0).m_y, static_cast<float>(16LL + spacing));
    }
}

TEST_F(TextSpriteTest, PixelHitOnGlyphsOnly) {
    CTextSprite& text = Text();
    text.AddText("\x82\xA0");  // a two-byte character with blank corners
    EXPECT_TRUE(text.HitTest(0, 0, 0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, false));
    // The same corner that counts for the box must miss when the pixels are asked.
    EXPECT_FALSE(text.HitTest(0, 0, 0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, true));
    bool any = false;
    // The shape depends on the host's font, so the test looks for some painted pixel in the 16 x
    // 16 cell and names none.
    for (int y = 0; y < 16 && !any; ++y) {
        for (int x = 0; x < 16 && !any; ++x) {
            any = text.HitTest(x, y, 0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, true);
        }
    }
    EXPECT_TRUE(any);
}

TEST_F(TextSpriteTest, ErasedLineDoesNotComeBackOnRestyle) {
    CTextSprite& text = Text();
    text.AddText("L1\nL2");
    text.AddText("\nL3");
    // The first line ends inside the first run while the text goes on in the second, so the
    // erasure must cut a run and keep the rest.
    text.EraseFirstLine();
    EXPECT_EQ(Segments(text), (std::vector<std::string>{"L2", "\n", "L3"}));
    EXPECT_EQ(text.GetText(), "L2\nL3");
    // A restyle lays the text out again from what the runs hold. A line taken only from the
    // segments would come back here.
    text.SetTextColor(255, 0, 0);
    EXPECT_EQ(Segments(text), (std::vector<std::string>{"L2", "\n", "L3"}));
    text.EraseFirstLine();
    text.EraseFirstLine();
    EXPECT_EQ(text.GetText(), "");
    EXPECT_FALSE(text.HasContent());
    // Restyling a text that was erased to nothing must not bring anything back either.
    text.SetFontSize(30);
    EXPECT_FALSE(text.HasContent());
}

TEST_F(TextSpriteTest, LoadShowsOnlyTheLoadedText) {
    CTextSprite& source = Text();
    source.AddText("NEW");
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(source.Save(image));
    CTextSprite& text = Text();
    text.AddText("OLD\n");
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(text.Load(reader));
    EXPECT_EQ(text.GetText(), "NEW");
    // The restyle rebuilds the segments from the runs, so a run left over from before the load
    // would show now.
    text.SetFontSize(20);
    EXPECT_EQ(Segments(text), (std::vector<std::string>{"NEW"}));
}

TEST_F(TextSpriteTest, ColoursAreSavedBlueFirst) {
    CTextSprite& text = Text();
    text.SetTextColor(10, 20, 30);
    text.AddText("x");
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(text.Save(image));
    fileimage::CFileImageAnalyser header(image.GetVector());
    std::int32_t values[5] = {};
    for (std::int32_t& v : values) {
        ASSERT_TRUE(header.ReadInt(v));
    }
    EXPECT_EQ(values[2], 30);
    EXPECT_EQ(values[3], 20);
    EXPECT_EQ(values[4], 10);
    CTextSprite& copy = Text();
    // A new reader is needed because the first has already moved past the header's first five
    // ints.
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(copy.Load(reader));
    EXPECT_EQ(copy.GetCharSpriteProperty().m_color, (CColor{10, 20, 30, 255}));
}

// A text's runs always carry the current style (a restyle lays the whole
// text out again), so a saved text with several runs comes back run for run.
// An image whose runs carry other styles than its header (no sprite writes
// one) keeps its whole text, laid out in the header's style.
TEST_F(TextSpriteTest, LoadKeepsRunsAndTheirStyles) {
    CTextSprite& source = Text();
    source.SetFontSize(20);
    source.SetEdgeColor(10, 20, 30);
    source.AddText("a");
    source.AddText("bc\n");
    // Changing the spacing between two AddText calls does not fold the runs as a restyle does;
    // three are expected below.
    source.SetCharacterSpacing(2);
    source.AddText("def");
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(source.Save(image));
    CTextSprite& copy = Text();
    // The copy starts with another size and some text, so what is compared later must come from
    // the image.
    copy.SetFontSize(30);
    copy.AddText("old");
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(copy.Load(reader));
    ASSERT_EQ(copy.GetRuns().size(), 3u);
    const char* texts[3] = {"a", "bc\n", "def"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.GetRuns()[i]->m_text, texts[i]);
        EXPECT_TRUE(copy.GetRuns()[i]->m_decoration.m_style.Equals(source.GetCharSpriteProperty())) << i;
    }
    EXPECT_EQ(Segments(copy), Segments(source));
    EXPECT_EQ(copy.GetCharacterSpacing(), 2);

    CCharSpriteProperty header, small, large;
    header.m_fontSize = 18;
    small.m_fontSize = 12;
    large.m_fontSize = 40;
    fileimage::CFileImageMaker mixed;
    // Written by hand in the order that Load reads: a style, two ints, a byte and the run count 2,
    // then for each run a style, two ints and the string, then five ints. A change to the saved
    // format has to be made here too.
    header.Save(mixed);
    mixed.WriteInt(0);
    mixed.WriteInt(0);
    mixed.GetVector().push_back(0);
    mixed.WriteInt(2);
    for (const auto& [style, text] : {std::pair{small, "ab"}, std::pair{large, "cd"}}) {
        style.Save(mixed);
        mixed.WriteInt(0);
        mixed.WriteInt(0);
        mixed.WriteString(text);
    }
    for (int i = 0; i < 5; ++i)
        mixed.WriteInt(0);
    CTextSprite& loaded = Text();
    fileimage::CFileImageAnalyser mixedReader(mixed.GetVector());
    ASSERT_TRUE(loaded.Load(mixedReader));
    EXPECT_EQ(loaded.GetText(), "abcd");
    EXPECT_EQ(loaded.GetCharSpriteProperty().m_fontSize, 18);
    // A loop over no runs would pass without checking a style. The number of runs is left open.
    ASSERT_FALSE(loaded.GetRuns().empty());
    for (const auto& run : loaded.GetRuns())
        EXPECT_EQ(run->m_decoration.m_style.m_fontSize, 18);
}

// A reader that saw a stamp may take the text as unchanged while the stamp
// is the same: every writer of the whole text takes a new one, and no other
// sprite, old or new, ever shows one already given.
TEST_F(TextSpriteTest, EveryTextWriterTakesAStampNeverGivenBefore) {
    fileimage::CFileImageMaker image;
    {
        // The braces limit only the name; the sprite lives on in m_texts until TearDown.
        CTextSprite& saved = Text();
        saved.AddText("L1\nL2");
        ASSERT_TRUE(saved.Save(image));
    }
    // Each entry is one way to write the whole text. Adding nothing is among them: it must take a
    // new stamp although the text stays the same. A new writer belongs in this list.
    const std::vector<std::pair<const char*, std::function<void(CTextSprite&)>>> writers = {
        {"AddText", [](CTextSprite& t) { t.AddText("x"); }},
        {"AddText of nothing", [](CTextSprite& t) { t.AddText(""); }},
        {"SetText", [](CTextSprite& t) { t.SetText("other"); }},
        {"EraseFirstLine", [](CTextSprite& t) { t.EraseFirstLine(); }},
        {"restyle", [](CTextSprite& t) { t.SetFontSize(31); }},
        {"Load",
         [&image](CTextSprite& t) {
             fileimage::CFileImageAnalyser reader(image.GetVector());
             // The ASSERT returns from the lambda alone, which works because it returns nothing;
             // the loop then goes on.
             ASSERT_TRUE(t.Load(reader));
         }},
    };
    // Collects the stamps over all rounds, so each insertion checks against the earlier sprites as
    // well as this one. The six writers give 18 stamps, three to a sprite.
    std::set<std::uint64_t> given;
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        CTextSprite& text = Text();
        // A new sprite, before any write, already has a stamp that must be unlike those given
        // before.
        EXPECT_TRUE(given.insert(text.GetTextStamp()).second);
        text.AddText("A\nB");
        EXPECT_TRUE(given.insert(text.GetTextStamp()).second);
        write(text);
        EXPECT_TRUE(given.insert(text.GetTextStamp()).second);
    }
}

TEST_F(TextSpriteTest, SaveLoadSaveIsIdentical) {
    auto make = [&] { return new CTextSprite(&m_engine, &m_graph); };
    CTextSprite* text = make();
    text->SetFontSize(20);
    text->SetEdgeColor(1, 2, 3);
    text->SetEdgeWeight(1.5f);
    text->SetSpaceAtLineBreak(true);
    text->AddText("AB\n");
    // The spacings change after the first run was added, so the two runs are laid down under
    // different settings.
    text->SetCharacterSpacing(3);
    text->SetLineSpacing(-2);
    text->AddText("C" + kBar + kBar);
    text->AddHighlight(1, 2, 9, 8, 7);
    text->AddHighlight(0, 1, 0, 0, 0);
    text->SetClipRect(1, 2, 30, 40);
    ExpectRoundTrip(*text, make);
    text->Release();
}

// A part hands its text sprite the same place and settings frame after
// frame, and a pass that would change nothing may be left out; after every
// kind of edit the records must still be those of a sprite given the same
// edits and frames anew.
TEST_F(TextSpriteTest, RepeatedFramesLeaveTheRecordsOfAFreshSprite) {
    // The values that a part passes in on each frame. Steps change them in place, and a change
    // stays for the steps that follow.
    struct SFrame {
        float x = 10.0f, y = 20.0f;
        int origin = 1;
        bool shown = true;
        int z = 7, alpha = 200, filter = 1, clipper = 3;
        int add[3] = {1, 2, 3};
        int multiply[3] = {4, 5, 6};
        int linear = 0;
        bool mipmap = true;
    };
    // In the order of a part's frame: shown and clipper, then the place and
    // the settings, the depth last.
    auto frame = [&](CTextSprite& text, const SFrame& f) {
        text.SetShow(f.shown);
        text.SetAlphaClipper(f.clipper);
        Place(text, f.x, f.y, f.origin);
        text.SetAlpha(f.alpha);
        text.SetDrawFilter(f.filter);
        text.SetAddColor(f.add[0], f.add[1], f.add[2]);
        text.SetMultiplyColor(f.multiply[0], f.multiply[1], f.multiply[2]);
        text.SetRenderFlags(f.linear, f.mipmap);
        text.SetZ(f.z);
    };
    // Turns an engine record into text so that a mismatch prints readable values. A picture
    // without a sprite reads "none" and can be compared like the others.
    auto describe = [](const CLLSprite& picture) {
        const chipmunk::CSprite* s = picture.GetSprite();
        if (!s)
            return std::string("none");
        std::string out;
        for (float v : {s->m_x, s->m_y})
            out += std::to_string(v) + " ";
        for (int v : {s->m_depth, s->m_width, s->m_height, s->m_alpha, s->m_drawFilter, s->m_alphaClipperNumber,
                      static_cast<int>(s->m_shown), static_cast<int>(s->m_quadFlag), s->m_addColour[0],
                      s->m_addColour[1], s->m_addColour[2], s->m_multiplyColour[0], s->m_multiplyColour[1],
                      s->m_multiplyColour[2], s->m_linearFilter, s->m_mipmap, s->m_clipRect.m_x, s->m_clipRect.m_y,
                      s->m_clipRect.m_width, s->m_clipRect.m_height})
            out += std::to_string(v) + " ";
        return out;
    };
    // Lists the glyphs segment by segment. Highlights can be left out, because their pictures take
    // some settings one frame later than the glyphs do.
    auto records = [&](const CTextSprite& text, bool highlights) {
        std::vector<std::string> out;
        for (const auto& segment : text.GetSegments()) {
            for (std::size_t g = 0; g < segment->GetGlyphCount(); ++g)
                out.push_back(describe(segment->GetGlyph(g)));
            if (!highlights)
                continue;
            const CLLSprite& highlight = segment->GetHighlightPicture();
            std::string line = "highlight " + describe(highlight);
            // Samples the middle row only, with the alpha and the green byte of each column; this
            // shows where a range starts and ends. The surface is asked for only when there is a
            // sprite.
            if (ISurface* surface = highlight.GetSprite() ? highlight.GetSurface() : nullptr)
                for (int x = 0; x < surface->GetWidth(); ++x)
                    line += std::to_string(AlphaOf(surface, x, surface->GetHeight() / 2)) + "/" +
                            std::to_string(Pixel(surface, x, surface->GetHeight() / 2)[1]) + " ";
            out.push_back(line);
        }
        return out;
    };
    using Edit = std::function<void(CTextSprite&)>;
    using Settings = std::function<void(SFrame&)>;
    // Each step has an edit, a change of settings or neither; an empty function is skipped. "idle"
    // has neither and simply repeats the frame. The hit test step asks about another place, and
    // the next frame must still leave the records at the part's own.
    const struct {
        const char* what;
        Edit edit;
        Settings settings;
    } steps[] = {
        {"text", [](CTextSprite& t) { t.SetText("ab\ncd\nefg"); }, nullptr},
        {"idle", nullptr, nullptr},
        {"highlight", [](CTextSprite& t) { t.SetHighlight(1, 4, 9, 8, 7); }, nullptr},
        {"other highlight", [](CTextSprite& t) { t.SetHighlight(2, 1, 9, 8, 7); }, nullptr},
        {"moved", nullptr, [](SFrame& f) { f.x = 11.0f; }},
        {"origin mode", nullptr, [](SFrame& f) { f.origin = 5; }},
        {"clip", [](CTextSprite& t) { t.SetClipRect(4, 8, 30, 20); }, nullptr},
        {"placed elsewhere by a hit test",
         [&](CTextSprite& t) { t.HitTest(0, 0, 50.0f, 60.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, false); },
         nullptr},
        {"new text", [](CTextSprite& t) { t.SetText("xy\nzw" + kBar + kBar + "\nlast"); }, nullptr},
        {"text added", [](CTextSprite& t) { t.AddText("\nmore"); }, nullptr},
        {"settings",
         nullptr,
         [](SFrame& f) {
             f.alpha = 90, f.z = 3, f.filter = 2, f.clipper = 5, f.linear = 1, f.mipmap = false;
             f.add[1] = 40, f.multiply[2] = 70;
         }},
        {"hidden", nullptr, [](SFrame& f) { f.shown = false; }},
        {"shown", nullptr, [](SFrame& f) { f.shown = true; }},
        {"spacings", [](CTextSprite& t) { t.SetCharacterSpacing(2), t.SetLineSpacing(3); }, nullptr},
        {"restyled", [](CTextSprite& t) { t.SetFontSize(20); }, nullptr},
        {"highlights cleared", [](CTextSprite& t) { t.ClearHighlights(); }, nullptr},
        {"first line erased", [](CTextSprite& t) { t.EraseFirstLine(); }, nullptr},
        {"space at line breaks", [](CTextSprite& t) { t.SetSpaceAtLineBreak(true); }, nullptr},
        {"emptied", [](CTextSprite& t) { t.SetText(""); }, nullptr},
    };
    // This one sprite goes through all the steps and frames, so it can leave passes out; the fresh
    // ones have no earlier frame to rely on.
    CTextSprite& kept = Text();
    SFrame settings;
    std::vector<Edit> edits;
    for (const auto& step : steps) {
        if (step.settings)
            step.settings(settings);
        if (step.edit) {
            step.edit(kept);
            // Edits are kept in order, so each fresh sprite replays the whole history without the
            // frames in between.
            edits.push_back(step.edit);
        }
        CTextSprite& fresh = Text();
        for (const Edit& edit : edits)
            edit(fresh);
        frame(kept, settings);
        frame(fresh, settings);
        // After the first frame only the glyphs are compared; the highlights join in after the
        // second.
        EXPECT_EQ(records(kept, false), records(fresh, false)) << step.what;
        // A highlight picture made by a layout takes the settings that come
        // before the placing from the frame after.
        frame(kept, settings);
        frame(fresh, settings);
        EXPECT_EQ(records(kept, true), records(fresh, true)) << step.what;
        EXPECT_TRUE(kept.GetBox().Equals(fresh.GetBox())) << step.what;
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts
