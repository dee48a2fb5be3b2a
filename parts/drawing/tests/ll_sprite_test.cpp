// Low-level sprite handles over the sprite engine model: ownership of engine
// sprite numbers, content, pixel primitives, lines and hit tests.
#include "parts/drawing/matrix_rotation.h"
#include "parts/drawing/pixel_area.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/tests/sprite_fixture.h"

#include <cmath>
#include <set>
#include <utility>

namespace partsengine {
namespace {

using testsupport_parts::AlphaOf;
using testsupport_parts::Distinct;
using testsupport_parts::Pixel;

// Google Test builds a new fixture object for each test, so the literal sprite numbers below count
// from an engine holding no sprites. Each test relies on this: its first filled handle gets number
// 1.
class LLSpriteTest : public testsupport_parts::SpriteFixture {};

TEST_F(LLSpriteTest, HandlesOwnTheirNumbers) {
    CLLSprite& a = Handle();
    CLLSprite& b = Handle();
    ASSERT_TRUE(a.SetCG("cg42"));
    ASSERT_TRUE(b.SetCG("cg16"));
    EXPECT_EQ(a.GetNumber(), 1);
    EXPECT_EQ(b.GetNumber(), 2);
    EXPECT_EQ(a.GetSurface()->GetWidth(), 4);

    // Emptying deletes the engine sprite; the next fill takes the smallest free number.
    EXPECT_TRUE(a.SetCG(""));
    EXPECT_EQ(a.GetNumber(), 0);
    EXPECT_FALSE(EngineHas(1));
    CLLSprite& c = Handle();
    ASSERT_TRUE(c.SetCG("cg42"));
    // Handle b still holds 2, so the gap left by a is filled before 3 is used. Code that keeps a
    // sprite number after its handle is emptied may therefore point at another handle's sprite.
    EXPECT_EQ(c.GetNumber(), 1);

    // A refill reuses the number and the record.
    chipmunk::CSprite* record = b.GetSprite();
    ASSERT_TRUE(b.SetCG("cg42"));
    EXPECT_EQ(b.GetNumber(), 2);
    EXPECT_EQ(b.GetSprite(), record);
    EXPECT_EQ(b.GetSurface()->GetWidth(), 4);

    // A failed load keeps what the handle held.
    EXPECT_FALSE(b.SetCG("missing"));
    EXPECT_EQ(b.GetNumber(), 2);
    EXPECT_TRUE(EngineHas(2));
    // ... and a failed load into an empty handle leaves no number behind.
    CLLSprite& d = Handle();
    EXPECT_FALSE(d.SetCG("missing"));
    EXPECT_EQ(d.GetNumber(), 0);
    EXPECT_FALSE(EngineHas(3));

    // CreateColorRect drops the held sprite and makes a new record.
    b.GetSprite()->m_x = 5.0f;
    // The 5.0 put in m_x marks the old record. Reading 0.0 afterwards proves that the record was
    // replaced; comparing record pointers would not, because the allocator may give the new one
    // the same address.
    EXPECT_TRUE(b.CreateColorRect(3, 3, 1, 2, 3, 4));
    EXPECT_EQ(b.GetSprite()->m_x, 0.0f);
    EXPECT_EQ(b.GetNumber(), 2);  // the smallest free number once 2 was dropped
    EXPECT_EQ(b.GetSurface()->GetWidth(), 3);
    EXPECT_FALSE(b.CreateColorRect(0, 3, 1, 2, 3, 4));

    // Destroying a handle deletes its engine sprite.
    m_handles.clear();
    // The references a to d dangle once m_handles is cleared, so from here on only the engine's
    // own map may be examined.
    EXPECT_TRUE(Sprites().IsEmpty());
}

TEST_F(LLSpriteTest, FailedReplacingFillsEmptyTheHandle) {
    // A text size the creator refuses makes SetText fail.
    chipmunk::GetEngine()->m_textProperty.m_size = 0;
    CLLSprite& fresh = Handle();
    EXPECT_FALSE(fresh.SetText("abc"));
    EXPECT_EQ(fresh.GetNumber(), 0);
    EXPECT_TRUE(Sprites().IsEmpty());

    CLLSprite& held = Handle();
    ASSERT_TRUE(held.SetCG("cg42"));
    // Unlike a failed SetCG, which keeps the old picture, a failed SetText costs the handle its
    // sprite. Callers cannot count on the former content after a false return.
    EXPECT_FALSE(held.SetText("abc"));
    EXPECT_EQ(held.GetNumber(), 0);
    EXPECT_FALSE(EngineHas(1));

    CLLSprite& surface = Handle();
    EXPECT_TRUE(surface.CreateSurface(5, 4));
    EXPECT_FALSE(surface.GetSurface()->HasAlpha());
    // The zero height empties the handle that held the 5 x 4 surface, so the next call starts from
    // an empty handle.
    EXPECT_FALSE(surface.CreateSurface(5, 0));
    // 100000 x 100000 is 10,000,000,000 pixels, past the range of a 32-bit count, so the size has
    // to be refused without trusting an int product.
    EXPECT_FALSE(surface.CreateSurface(100000, 100000));  // too big to make
    EXPECT_EQ(surface.GetNumber(), 0);
    EXPECT_TRUE(Sprites().IsEmpty());

    CLLSprite& given = Handle();
    ISurface* s = NewSurface(6, 2);
    EXPECT_TRUE(given.SetSurface(s));
    // The same pointer comes back, so the handle shows the given surface itself and not a copy:
    // later writes through s appear in the sprite.
    EXPECT_EQ(given.GetSurface(), s);
}

TEST_F(LLSpriteTest, TextAndDashFillTheHandleInTheEngineStyle) {
    chipmunk::CTextSpriteProperty& style = chipmunk::GetEngine()->m_textProperty;
    style.m_textColor = chipmunk::CTextSpriteProperty::PackColor(0, 0, 255);
    ASSERT_TRUE(Handle().SetCG("cg42"));  // takes number 1

    CLLSprite& text = Handle();
    ASSERT_TRUE(text.SetText("A"));
    EXPECT_EQ(text.GetNumber(), 2);
    ISurface* glyph = text.GetSurface();
    ASSERT_EQ(glyph->GetWidth(), 8);  // half-width cell of size 16
    ASSERT_EQ(glyph->GetHeight(), 16);
    int covered = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t* p = Pixel(glyph, x, y);
            // Pixels are stored blue first, so the style colour (0, 0, 255) reads as 255, 0, 0.
            // Uncovered pixels carry the text colour too; the glyph's shape lives in the alpha
            // channel alone, which is why coverage is counted there.
            EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0) << x << "," << y;
            covered += AlphaOf(glyph, x, y) != 0;
        }
    EXPECT_GT(covered, 0);

    // A refill keeps the number; the same text in another handle shares the surface.
    ASSERT_TRUE(text.SetText("\x82\xA0"));
    EXPECT_EQ(text.GetNumber(), 2);
    // The width goes from 8 to 16 while the number stays 2, so the refill replaced the surface
    // under an unchanged number.
    EXPECT_EQ(text.GetSurface()->GetWidth(), 16);
    CLLSprite& same = Handle();
    ASSERT_TRUE(same.SetText("\x82\xA0"));
    EXPECT_EQ(same.GetNumber(), 3);
    // Because two sprites can show one text surface, painting on the surface of one text handle
    // would alter the other as well.
    EXPECT_EQ(same.GetSurface(), text.GetSurface());

    // A dash needs at least one pixel inside twice its edge.
    style.m_edgeWidth = 2.0f;
    CLLSprite& dash = Handle();
    // With an edge of 2, twice the edge is 4, so a height of 12 leaves 8 rows for the dash. The
    // centre (15, 6) is painted and the corner (0, 0) stays transparent.
    ASSERT_TRUE(dash.CreateDashRect(30, 12));
    EXPECT_EQ(dash.GetNumber(), 4);
    EXPECT_EQ(dash.GetSurface()->GetWidth(), 30);
    EXPECT_EQ(dash.GetSurface()->GetHeight(), 12);
    EXPECT_GT(AlphaOf(dash.GetSurface(), 15, 6), 0);
    EXPECT_EQ(AlphaOf(dash.GetSurface(), 0, 0), 0);
    // A height of 4 minus twice the edge of 2 leaves 0 rows, so the call fails, and the dash
    // already held under number 4 is dropped with it.
    EXPECT_FALSE(dash.CreateDashRect(30, 4));
    EXPECT_EQ(dash.GetNumber(), 0);
    EXPECT_FALSE(EngineHas(4));
    CLLSprite& fresh = Handle();
    // The same refusal on an empty handle must not leave number 4 taken by a sprite without
    // content.
    EXPECT_FALSE(fresh.CreateDashRect(30, 4));
    EXPECT_EQ(fresh.GetNumber(), 0);
    EXPECT_FALSE(EngineHas(4));
    EXPECT_FALSE(fresh.CreateDashRect(0, 12));
}

TEST_F(LLSpriteTest, LoadWithTransforms) {
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.LoadCG("cg42", 1));
    ISurface* s = h.GetSurface();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int c = 0; c < 4; ++c) {
                // Type 1 mirrors left to right: on the 4-pixel width, column 0 shows source column
                // 3 and column 3 shows source column 0. Every channel is compared, so alpha has to
                // move with the colour.
                ASSERT_EQ(Pixel(s, x, y)[c], Distinct(3 - x, y, c)) << x << "," << y;
            }
        }
    }
    ASSERT_TRUE(h.LoadCG("cg42", 2));
    // The surface pointer is fetched again after each load, because a load can put another surface
    // in the sprite and the old pointer must not be read.
    s = h.GetSurface();
    // Type 2 flips top to bottom: with two rows, pixel (1, 0) comes from source row 1, and (1, 1)
    // from row 0.
    EXPECT_EQ(Pixel(s, 1, 0)[2], Distinct(1, 1, 2));
    EXPECT_EQ(AlphaOf(s, 1, 1), Distinct(1, 0, 3));
    for (int type : {3, 4, 5, -1}) {
        // A false return here reports the transform and not the load, so a caller cannot read it
        // as an empty handle.
        EXPECT_FALSE(h.LoadCG("cg42", type)) << type;
        EXPECT_EQ(h.GetSurface()->GetWidth(), 4) << "the CG stays loaded";
    }
    // An empty name counts as a request to empty the handle, so it succeeds, and the type of 7
    // does not make it fail.
    EXPECT_TRUE(h.LoadCG("", 7));
    EXPECT_EQ(h.GetNumber(), 0);

    // A rectangle of a CG, a colour-only CG flipped.
    ASSERT_TRUE(h.SetCGRect(1, 0, 2, 2, "cg42"));
    EXPECT_EQ(h.GetSurface()->GetWidth(), 2);
    // The rectangle starts at column 1, row 0, so its pixel (0, 1) is the picture's pixel (1, 1).
    EXPECT_EQ(Pixel(h.GetSurface(), 0, 1)[0], Distinct(1, 1, 0));
    ASSERT_TRUE(h.LoadCG("cgcol", 1));
    // Flipping works on a new picture of the same kind: a CG without alpha must not gain a channel
    // on the way.
    EXPECT_FALSE(h.GetSurface()->HasAlpha());
}

TEST_F(LLSpriteTest, StretchesAndSurfacesOfTheSameKind) {
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.SetCG("cg42"));
    // A zero width is refused and the picture stays, since the next stretch still works from the 4
    // x 2 original.
    EXPECT_FALSE(h.StretchNearest(0, 4));
    ASSERT_TRUE(h.StretchNearest(8, 4));
    ISurface* s = h.GetSurface();
    EXPECT_EQ(s->GetWidth(), 8);
    // Going from 4 x 2 to 8 x 4 turns each source pixel into a 2 x 2 block, so (7, 3) comes from
    // (3, 1), and (2, 0) from (1, 0).
    EXPECT_EQ(Pixel(s, 7, 3)[1], Distinct(3, 1, 1));
    EXPECT_EQ(AlphaOf(s, 2, 0), Distinct(1, 0, 3));
    ASSERT_TRUE(h.StretchBilinear(2, 1));
    EXPECT_EQ(h.GetSurface()->GetWidth(), 2);

    ISurface* colour = NewSurface(3, 2, false);
    // Size and alpha follow the surface passed in, not the one h holds, which is 2 wide. The
    // result belongs to the caller, hence the Release below.
    ISurface* like = h.CreateSurfaceLike(colour);
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->GetWidth(), 3);
    EXPECT_FALSE(like->HasAlpha());
    like->Release();
}

// One FillColor call and its expected effect. The drawn flag is the return value; when it is false
// the range is empty, so the pixel loop then proves that nothing was painted.
struct AreaCase {
    int x, y, width, height;
    bool drawn;
    int left, top, right, bottom;  // the pixels changed: [left, right) x [top, bottom)
};

TEST_F(LLSpriteTest, AreasAreNormalisedAndClipped) {
    // The surface is 32 x 4. In the last case 2147483600 + 1000 passes the largest int,
    // 2147483647, so a right edge computed in int would overflow before any clipping could reject
    // it.
    const std::vector<AreaCase> cases = {
        {20, 0, -10, 4, true, 10, 0, 20, 4},          // a negative width grows left
        {5, 3, 4, -2, true, 5, 1, 9, 3},              // a negative height grows up
        {-50, 0, 20, 4, false, 0, 0, 0, 0},           // entirely left of the surface
        {28, -2, 10, 4, true, 28, 0, 32, 2},          // cut at the right and top
        {0, 0, 0, 4, false, 0, 0, 0, 0},              // empty
        {2147483600, 0, 1000, 2, false, 0, 0, 0, 0},  // past the int range, off the surface
    };
    for (const AreaCase& c : cases) {
        CLLSprite& h = Handle();
        ASSERT_TRUE(h.CreateColorRect(32, 4, 0, 0, 0, 255));
        // Colour parts outside 0 to 255 are accepted here and do not make the call fail, so the
        // return value depends on the area alone.
        EXPECT_EQ(h.FillColor(c.x, c.y, c.width, c.height, 300, -5, 7), c.drawn) << c.x << "," << c.width;
        ISurface* s = h.GetSurface();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(Pixel(s, x, y)[2], inside ? 255 : 0) << x << "," << y;  // red clamped to 255
                ASSERT_EQ(Pixel(s, x, y)[0], inside ? 7 : 0);
                ASSERT_EQ(AlphaOf(s, x, y), 255) << "alpha untouched";
            }
        }
    }
}

TEST_F(LLSpriteTest, FillsAndFilters) {
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.CreateColorRect(4, 4, 255, 0, 0, 255));
    ASSERT_TRUE(h.Grayscale(0, 0, 1, 1));
    // Pure red turns into its luma, 0.299 x 255 = 76.2, stored as 76 in blue and red alike. Pixel
    // (1, 0) lies outside the 1 x 1 area and stays red.
    EXPECT_EQ(Pixel(h.GetSurface(), 0, 0)[0], 76);
    EXPECT_EQ(Pixel(h.GetSurface(), 0, 0)[2], 76);
    EXPECT_EQ(Pixel(h.GetSurface(), 1, 0)[2], 255);

    ASSERT_TRUE(h.FillAlpha(0, 0, 2, 2, 0x180));  // the low byte is written
    EXPECT_EQ(AlphaOf(h.GetSurface(), 1, 1), 0x80);
    // Here alpha is clamped: 400 becomes 255, where keeping the low byte, as FillAlpha does, would
    // give 144. The two calls treat an oversized alpha differently.
    ASSERT_TRUE(h.FillWithAlpha(2, 2, 2, 2, 1, 2, 3, 400));
    EXPECT_EQ(AlphaOf(h.GetSurface(), 3, 3), 255);
    EXPECT_EQ(Pixel(h.GetSurface(), 3, 3)[0], 3);
    // BlendFill neither clamps nor wraps its strength: 256 is refused, while 255 replaces the red
    // with full blue.
    EXPECT_FALSE(h.BlendFill(0, 0, 4, 4, 0, 0, 0, 256));
    ASSERT_TRUE(h.BlendFill(2, 0, 2, 1, 0, 0, 255, 255));
    EXPECT_EQ(Pixel(h.GetSurface(), 2, 0)[0], 255);

    ASSERT_TRUE(h.CreateColorRect(4, 4, 100, 100, 100, 255));
    // Red is 100 + 200 = 300, held at 255, and green is 100 + 10 = 110. The area covers columns 0
    // and 1, so column 2 keeps 100.
    ASSERT_TRUE(h.AddColorFilter(0, 0, 2, 4, 200, 10, 0));
    EXPECT_EQ(Pixel(h.GetSurface(), 0, 0)[2], 255);  // saturated
    EXPECT_EQ(Pixel(h.GetSurface(), 1, 3)[1], 110);
    EXPECT_EQ(Pixel(h.GetSurface(), 2, 0)[2], 100);
    // A factor of 255 leaves a channel as it is and 0 clears it, so green stays 100 while red
    // drops to 0.
    ASSERT_TRUE(h.MultiplyColorFilter(2, 0, 2, 4, 0, 255, 0));
    EXPECT_EQ(Pixel(h.GetSurface(), 2, 0)[2], 0);
    EXPECT_EQ(Pixel(h.GetSurface(), 2, 0)[1], 100);
    // The temporary filters left no engine sprite behind.
    EXPECT_EQ(Sprites().GetMap().size(), 1u);

    // Nothing to draw on: an empty handle.
    CLLSprite& empty = Handle();
    EXPECT_FALSE(empty.FillColor(0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(empty.DrawLine(0, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(empty.HitTest(0, 0, false));
}

TEST_F(LLSpriteTest, SourcesAreReadOnlyWithinTheirOwnSize) {
    ISurface* source = NewSurface(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            Pixel(source, x, y)[0] = 9;
            Pixel(source, x, y)[3] = 255;
        }
    }
    for (int op = 0; op < 3; ++op) {
        CLLSprite& h = Handle();
        // The target is 12 x 12 and the block asked for ends at 1 + 10 = 11, so the target's
        // border cuts nothing. Only the 4 x 4 source can limit the copy.
        ASSERT_TRUE(h.CreateColorRect(12, 12, 0, 0, 0, 0));
        const bool done = op == 0   ? h.BlendSurface(1, 1, source, 10, 10)
                          : op == 1 ? h.CopySurface(1, 1, source, 10, 10)
                                    : h.CopySurfaceColor(1, 1, source, 10, 10);
        ASSERT_TRUE(done);
        int changed = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                if (Pixel(h.GetSurface(), x, y)[0] != 0) {  // 9, or 8 after the blend
                    ++changed;
                    EXPECT_TRUE(x >= 1 && x < 5 && y >= 1 && y < 5) << x << "," << y;
                }
            }
        }
        // The position check and the count work together: 16 changed pixels, all within the 4 x 4
        // block at (1, 1), mean that the block is filled completely and nothing beyond the source
        // was read into the picture.
        EXPECT_EQ(changed, 16) << "op " << op;
    }
}

// The 8.8 stepping rule on end points already inside the surface.
std::set<std::pair<int, int>> ReferenceLine(int x1, int y1, int x2, int y2) {
    std::set<std::pair<int, int>> pixels;
    const int dx = x2 - x1, dy = y2 - y1;
    // Equal differences count as steep, so a diagonal is stepped along y.
    const bool alongY = std::abs(dy) >= std::abs(dx);
    const int n = alongY ? std::abs(dy) : std::abs(dx);
    // A single point has no long side, and the step below would divide by zero.
    if (n == 0) {
        pixels.insert({x1, y1});
        return pixels;
    }
    // From the end with the smaller long coordinate.
    const bool swap = alongY ? y2 < y1 : x2 < x1;
    // Starting from the smaller long coordinate makes the pixels independent of the drawing
    // direction: 15,6 to 1,2 gives the same set as 1,2 to 15,6.
    const int sx = swap ? x2 : x1, sy = swap ? y2 : y1;
    const int ex = swap ? x1 : x2, ey = swap ? y1 : y2;
    // The step is the short-side change per pixel in 1/256 units, truncated toward zero. From 2,1
    // to 5,9 it is 3 x 256 / 8 = 96. From 1,2 to 15,6 it is 1024 / 14 = 73, and after 14 steps y
    // is (512 + 1022) >> 8 = 5, so the given end point (15, 6) is itself not painted.
    const int step = alongY ? (ex - sx) * 256 / n : (ey - sy) * 256 / n;
    for (int i = 0; i <= n; ++i) {
        if (alongY) {
            pixels.insert({(sx * 256 + i * step) >> 8, sy + i});
        } else {
            pixels.insert({sx + i, (sy * 256 + i * step) >> 8});
        }
    }
    return pixels;
}

struct LineCase {
    const char* what;
    int x1, y1, x2, y2;
    bool drawn;
    int cx1, cy1, cx2, cy2;  // the end points after clamping and cutting
};

TEST_F(LLSpriteTest, LinesFollowTheSteppingRule) {
    // On a 20 x 10 surface.
    const std::vector<LineCase> cases = {
        {"steep", 2, 1, 5, 9, true, 2, 1, 5, 9},
        {"shallow", 1, 2, 15, 6, true, 1, 2, 15, 6},
        {"equal differences", 3, 3, 7, 7, true, 3, 3, 7, 7},
        {"reversed", 15, 6, 1, 2, true, 15, 6, 1, 2},
        {"falling", 1, 8, 12, 1, true, 1, 8, 12, 1},
        {"horizontal from the left", -5, 0, 5, 0, true, 0, 0, 5, 0},
        {"vertical", 4, 9, 4, 2, true, 4, 9, 4, 2},
        {"cut at the right", 10, 2, 30, 6, true, 10, 2, 19, 6},
        {"cut at the bottom", 2, 3, 8, 15, true, 2, 3, 8, 9},
        {"clamped at the left and top", -4, -4, 6, 8, true, 0, 0, 6, 8},
        {"cut at the corner", 15, 5, 25, 15, true, 15, 5, 19, 9},
        {"right of the surface", 25, 2, 30, 5, false, 0, 0, 0, 0},
        {"below the surface", 2, 12, 5, 20, false, 0, 0, 0, 0},
    };
    for (const LineCase& c : cases) {
        CLLSprite& h = Handle();
        ASSERT_TRUE(h.CreateColorRect(20, 10, 0, 0, 0, 0));
        EXPECT_EQ(h.DrawLine(c.x1, c.y1, c.x2, c.y2, 255, 0, 0), c.drawn) << c.what;
        // Both lines go onto one surface because they are read back from different channels, red
        // and alpha. Comparing both sets also shows that neither call disturbs the other's
        // channel.
        EXPECT_EQ(h.DrawAlphaLine(c.x1, c.y1, c.x2, c.y2, 77), c.drawn) << c.what;
        // A line that is not drawn is compared with an empty set, so a false return must also
        // leave the surface untouched.
        const auto want =
            c.drawn ? ReferenceLine(c.cx1, c.cy1, c.cx2, c.cy2) : std::set<std::pair<int, int>>{};
        std::set<std::pair<int, int>> got, gotAlpha;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (Pixel(h.GetSurface(), x, y)[2] == 255) {
                    got.insert({x, y});
                }
                if (AlphaOf(h.GetSurface(), x, y) == 77) {
                    gotAlpha.insert({x, y});
                }
            }
        }
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(gotAlpha, want) << c.what;
    }
    // An alpha line on a picture without alpha does nothing and succeeds.
    CLLSprite& colour = Handle();
    // CreateSurface makes a picture without alpha, which is what this case needs.
    ASSERT_TRUE(colour.CreateSurface(8, 8));
    EXPECT_TRUE(colour.DrawAlphaLine(0, 0, 7, 7, 5));
}

TEST_F(LLSpriteTest, AxisAlignedHitTest) {
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.SetCG("cg16"));
    h.GetSprite()->m_x = 10.9f;
    h.GetSprite()->m_y = 20.0f;
    // The position 10.9 is truncated and not rounded, so the 16-pixel picture covers columns 10 to
    // 25 and rows 20 to 35, both ends included.
    EXPECT_TRUE(h.HitTest(10, 20, false));  // tested from column 10
    EXPECT_FALSE(h.HitTest(9, 20, false));
    EXPECT_TRUE(h.HitTest(25, 35, false));
    EXPECT_FALSE(h.HitTest(26, 35, false));
    // The transparent right-bottom quadrant only misses with the pixel test.
    EXPECT_TRUE(h.HitTest(22, 32, false));
    // Screen point (22, 32) samples pixel (12, 12), in the transparent quadrant; (17, 32) samples
    // (7, 12), just left of it, and hits.
    EXPECT_FALSE(h.HitTest(22, 32, true));
    EXPECT_TRUE(h.HitTest(17, 32, true));

    // A clip rectangle limits the size and moves the sample.
    ASSERT_TRUE(h.SetClipRect(CPixelRect(8, 0, 4, 16)));
    // The clip keeps the sprite's left edge at 10 but narrows it to 4 columns, 10 to 13. The
    // sampled column is 8 plus the distance from that edge.
    EXPECT_TRUE(h.HitTest(13, 20, false));
    EXPECT_FALSE(h.HitTest(14, 20, false));
    EXPECT_FALSE(h.HitTest(10, 30, true));  // samples column 8, row 10: transparent
    // A clip origin near the width puts the sample off the picture: a miss.
    ASSERT_TRUE(h.SetClipRect(CPixelRect(14, 0, 4, 16)));
    // Column 11 samples 14 + 1 = 15, the last one of the picture; column 12 samples 16, which is
    // outside although it lies within the clip's width.
    EXPECT_TRUE(h.HitTest(11, 20, true));
    EXPECT_FALSE(h.HitTest(12, 20, true));
    ASSERT_TRUE(h.SetClipRect(CPixelRect(-3, 0, 4, 16)));
    // With an origin of -3, screen column 10 samples column -3 and misses, while column 13 samples
    // column 0 and hits.
    EXPECT_FALSE(h.HitTest(10, 20, true));
    EXPECT_TRUE(h.HitTest(13, 20, true));
}

// Screen-to-texture mapping of a projected quad as a plane homography
// (square to quad, inverted), and an edge-sign point-in-quad test.
struct Homography {
    double m[3][3];
};

// Builds the matrix that takes the unit square's corners to q. For a parallelogram sx and sy are
// 0, so g and h vanish and the mapping is affine. Corners 1, 2 and 3 must not lie on one line, or
// den is 0.
Homography SquareToQuad(const double q[4][2]) {
    // q in cyclic order: (0,0), (1,0), (1,1), (0,1).
    const double x0 = q[0][0], y0 = q[0][1], x1 = q[1][0], y1 = q[1][1];
    const double x2 = q[2][0], y2 = q[2][1], x3 = q[3][0], y3 = q[3][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (sx * dy2 - dx2 * sy) / den, h = (dx1 * sy - sx * dy1) / den;
    // As a check, (1, 0) gives x = (x1 + g * x1) / (g + 1) = x1, which is corner 1.
    return {{{x1 - x0 + g * x1, x3 - x0 + h * x3, x0}, {y1 - y0 + g * y1, y3 - y0 + h * y3, y0}, {g, h, 1}}};
}

Homography Inverse(const Homography& a) {
    const auto& m = a.m;
    // The inverse is the adjugate divided by the determinant, so the matrix must not be singular;
    // a quad seen edge-on would make it so.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Homography r;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

TEST_F(LLSpriteTest, QuadHitTestAgreesWithAPlainReference) {
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.SetCG("cg16"));
    const CPartCamera projection(800, 600);
    // The corners run row by row: top left, top right, bottom left, bottom right. SquareToQuad
    // needs them around the outline, hence the swap of the last two further down.
    const math::Vector3 corners[4] = {{-16, -16, 0}, {16, -16, 0}, {-16, 16, 0}, {16, 16, 0}};
    const CTexCoord tex[4] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    const math::Matrix model = math::MatrixRotationY(-30.0f);
    ASSERT_TRUE(h.SetQuad(corners, tex, 400, 300, model, projection));

    math::Vector3 screen[4] = {corners[0], corners[1], corners[2], corners[3]};
    // The projection overwrites the array it is given, so it works on a copy of the corners.
    ProjectQuadCorners(model, screen, 400, 300, projection);
    // Cyclic order for the reference: 0, 1, 3, 2.
    const double quad[4][2] = {{screen[0].x, screen[0].y},
                               {screen[1].x, screen[1].y},
                               {screen[3].x, screen[3].y},
                               {screen[2].x, screen[2].y}};
    const Homography toTexture = Inverse(SquareToQuad(quad));
    int inside = 0, outside = 0, transparent = 0;
    for (int py = 270; py <= 330; ++py) {
        for (int px = 370; px <= 430; ++px) {
            // The turn about y gives the quad's two sides different depths, so texture coordinates
            // are not linear across the screen. Dividing by hw corrects for that, and the factor
            // 16 takes the unit square to texels.
            const double hx = toTexture.m[0][0] * px + toTexture.m[0][1] * py + toTexture.m[0][2];
            const double hy = toTexture.m[1][0] * px + toTexture.m[1][1] * py + toTexture.m[1][2];
            const double hw = toTexture.m[2][0] * px + toTexture.m[2][1] * py + toTexture.m[2][2];
            const double u = hx / hw * 16, v = hy / hw * 16;
            // Skip points within a pixel of an edge or of the transparent quadrant's border.
            const double margin = 1.5;
            const bool nearEdge = std::abs(u) < margin || std::abs(u - 16) < margin || std::abs(v) < margin ||
                                  std::abs(v - 16) < margin;
            // Near a border, rounding alone may decide on which side a point falls, so the two
            // calculations could rightly differ there. The margin is measured in texels.
            if (nearEdge || std::abs(u - 8) < margin || std::abs(v - 8) < margin) {
                continue;
            }
            const bool in = u > 0 && u < 16 && v > 0 && v < 16;
            const bool opaque = in && !(u >= 8 && v >= 8);
            EXPECT_EQ(h.HitTest(px, py, false), in) << px << "," << py;
            EXPECT_EQ(h.HitTest(px, py, true), opaque) << px << "," << py;
            (in ? inside : outside) += 1;
            transparent += in && !opaque;
        }
    }
    // These counts keep the loop from passing without testing anything, for instance if the margin
    // skipped nearly all points or the mapping put them all on one side.
    EXPECT_GT(inside, 200);
    EXPECT_GT(outside, 200);
    EXPECT_GT(transparent, 20);
}

TEST_F(LLSpriteTest, MirroredAndDegenerateQuadsNeverHit) {
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.SetCG("cg16"));
    const CPartCamera projection(800, 600);
    const math::Vector3 corners[4] = {{-16, -16, 0}, {16, -16, 0}, {-16, 16, 0}, {16, 16, 0}};
    const CTexCoord tex[4] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    ASSERT_TRUE(h.SetQuad(corners, tex, 400, 300, math::MatrixRotationY(180.0f), projection));
    for (int d = -14; d <= 14; d += 2) {
        // The points run along the diagonal through the centre, within the area the turned quad
        // still covers on screen. They miss because the half turn reverses the order of its
        // corners, not because they lie outside.
        EXPECT_FALSE(h.HitTest(400 + d, 300 + d, false));
    }
    // Unrotated, the same quad hits (and its bounding box excludes the far edges).
    ASSERT_TRUE(h.SetQuad(corners, tex, 400, 300, math::MatrixRotationY(0.0f), projection));
    // The 32-unit quad centred on (400, 300) covers columns 384 to 415 and rows 284 to 315; column
    // 416 is already outside.
    EXPECT_TRUE(h.HitTest(384, 284, false));
    EXPECT_TRUE(h.HitTest(415, 315, false));
    EXPECT_FALSE(h.HitTest(416, 300, false));
    // A corner at w = 0 or not finite: no hit, no undefined conversion.
    for (float bad : {0.0f, INFINITY, NAN}) {
        // The value is written straight into the stored corner, so the hit test itself has to cope
        // with it. Zero cannot be divided by, and NaN makes ordered comparisons false, so a range
        // check must be written to reject it.
        h.GetSprite()->m_corners[3].w = bad;
        EXPECT_FALSE(h.HitTest(400, 300, false)) << bad;
    }
}

TEST_F(LLSpriteTest, StateAndLists) {
    CLLSprite& h = Handle();
    EXPECT_FALSE(h.SetMultiplyColor(1, 2, 3));
    ASSERT_TRUE(h.CreateColorRect(2, 2, 0, 0, 0, 0));
    ASSERT_TRUE(h.SetMultiplyColor(-4, 128, 999));
    // The factors are stored in argument order, unlike the blue-first surface pixels: -4 is
    // clamped to 0 at index 0 and 999 to 255 at index 2. Index 3 is not an argument and stays at
    // 255.
    EXPECT_EQ(h.GetSprite()->m_multiplyColour[0], 0);
    EXPECT_EQ(h.GetSprite()->m_multiplyColour[2], 255);
    EXPECT_EQ(h.GetSprite()->m_multiplyColour[3], 255);
}

}  // namespace
}  // namespace partsengine

namespace partsengine {
namespace {

// These tests call the engine by sprite number, without a handle to own it, so each call names its
// number and nothing is emptied or renumbered for the caller.
class SpriteEngineWrapperTest : public testsupport_parts::SpriteFixture {};

TEST_F(SpriteEngineWrapperTest, ForwardsByNumber) {
    EXPECT_FALSE(m_engine.DeleteSprite(5));
    // Asking for an unknown number must not create a record for it as a side effect.
    EXPECT_TRUE(Sprites().IsEmpty());
    EXPECT_EQ(m_engine.GetSpriteSurface(5), nullptr);

    EXPECT_EQ(m_engine.GetCGWidth("missing"), 0);
    EXPECT_EQ(m_engine.GetCGHeight("missing"), 0);
    EXPECT_EQ(m_engine.GetCGWidth("cg42"), 4);
    EXPECT_EQ(m_engine.GetCGHeight("cg42"), 2);

    ASSERT_TRUE(m_engine.LoadSpriteCG(5, "cg16"));
    ASSERT_NE(m_engine.GetSpriteSurface(5), nullptr);
    EXPECT_EQ(m_engine.GetSpriteSurface(5)->GetWidth(), 16);
    // Number 5 is taken, yet the answer is 1: the search looks for the smallest free number, not
    // for one past the largest.
    EXPECT_EQ(m_engine.GetFreeNumber(), 1);
    ASSERT_TRUE(m_engine.LoadSpriteCGRect(6, "cg16", 4, 4, 8, 2));
    // The arguments are x, y, width and height: 4, 4, 8, 2.
    EXPECT_EQ(m_engine.GetSpriteSurface(6)->GetHeight(), 2);
    EXPECT_FALSE(m_engine.LoadSpriteFile(7, m_folder.System("none.qnt")));

    // A saved sprite loads back from its file.
    const std::string file = m_folder.System("saved.qnt");
    ASSERT_TRUE(m_engine.SaveSpriteCG(6, file));
    ASSERT_TRUE(m_engine.LoadSpriteFile(7, file));
    // The width of 8 shows that the file holds the cut-out of sprite 6 and not the whole 16-pixel
    // CG.
    EXPECT_EQ(m_engine.GetSpriteSurface(7)->GetWidth(), 8);
    // A handle loads the same file; stretch types 3 and 4 have no size to go to.
    CLLSprite& h = Handle();
    ASSERT_TRUE(h.LoadFile(file, 1));
    EXPECT_EQ(h.GetSurface()->GetWidth(), 8);
    for (int type : {3, 4, 9}) {
        // As with LoadCG, a refused type makes the call fail while the handle still holds a
        // picture.
        EXPECT_FALSE(h.LoadFile(file, type)) << type;
        EXPECT_EQ(h.GetSurface()->GetWidth(), 8);
    }

    ISurface* given = NewSurface(3, 3);
    ASSERT_TRUE(m_engine.SetSpriteSurface(9, given));
    EXPECT_EQ(m_engine.GetSpriteSurface(9), given);
    // The record's own width is taken from the surface when it is set.
    EXPECT_EQ(Sprites().Find(9)->m_width, 3);

    EXPECT_TRUE(m_engine.DeleteSprite(5));
    EXPECT_FALSE(EngineHas(5));

    // The first character's cell at size 16, in the engine's text style.
    EXPECT_EQ(m_engine.GetTextWidth("abc"), 8);
    ASSERT_TRUE(m_engine.SetSpriteText(10, "abc"));
    EXPECT_EQ(Sprites().Find(10)->m_width, 8);
    EXPECT_EQ(Sprites().Find(10)->m_height, 16);
}

// Plain TEST leaves out the fixture, so no engine is set up and each call must return its neutral
// value: false, null or 0.
TEST(SpriteEngineWrapperNoEngineTest, NeutralAnswers) {
    CSpriteEngineWrapper engine;
    EXPECT_FALSE(engine.DeleteSprite(1));
    EXPECT_EQ(engine.GetSpriteSurface(1), nullptr);
    EXPECT_FALSE(engine.SetSpriteSurface(1, nullptr));
    EXPECT_FALSE(engine.LoadSpriteCG(1, "cg"));
    // 0 means no number, the same value an empty handle reports.
    EXPECT_EQ(engine.GetFreeNumber(), 0);
    EXPECT_EQ(engine.GetCGWidth("cg"), 0);
    // The handle keeps using the wrapper, so it is declared after it: locals are destroyed in
    // reverse order and the handle goes first.
    CLLSprite handle(&engine, nullptr, nullptr);
    EXPECT_FALSE(handle.SetCG("cg"));
    EXPECT_FALSE(handle.CreateColorRect(2, 2, 0, 0, 0, 0));
}

}  // namespace
}  // namespace partsengine
