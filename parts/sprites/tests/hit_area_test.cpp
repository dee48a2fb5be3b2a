// Hit-area sprites: rectangles, quads and CG alpha masks.
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/tests/part_sprite_fixture.h"

#include <functional>

namespace partsengine::testsupport_parts {
namespace {

// Checks which screen points an invisible hit area answers, for plain rectangles, free quads and
// masks taken from a CG's alpha. Each table entry pairs a set-up function with a placement and two
// lists of points, and one parameterised test builds the sprite, applies the set-up and probes the
// points. The remaining tests cover sizes and origin queries, the lifetime of the mask, saving and
// loading, and the slots of the part that holds such sprites. Unlike the gauges, these areas are
// tested without a transform call first, because the placement goes straight into the hit test.
struct HitPlacement {
    float x = 0.0f, y = 0.0f;
    int origin = 1;
    float scaleX = 1.0f, scaleY = 1.0f, rotZ = 0.0f;
};

struct HitCase {
    const char* name;
    // Sets up the area in a fresh rectangle (kind 17) or CG (kind 19) sprite.
    int kind;
    // Takes the base class so that both kinds fit in one table; the body casts to the kind named
    // in the same entry.
    std::function<void(CSprite&)> setUp;
    HitPlacement at;
    // Points that must answer, mostly the outermost pixels of the area, so that an edge off by one
    // is caught.
    std::vector<std::pair<int, int>> hits;
    // Points that must not answer, mostly the first pixel beyond an edge.
    std::vector<std::pair<int, int>> misses;
};

// The cast is unchecked, so a set-up function may use it only in an entry of the rectangle kind.
// The same holds for the CG helper and its kind.
CRectangleDetectionSprite& Rect(CSprite& s) {
    return static_cast<CRectangleDetectionSprite&>(s);
}
CCGDetectionSprite& Cg(CSprite& s) {
    return static_cast<CCGDetectionSprite&>(s);
}

class HitAreaCases : public PartSpriteFixture, public ::testing::WithParamInterface<HitCase> {};

// Uses non-fatal checks after the sprite is created, so Release at the end is still reached when a
// point fails.
TEST_P(HitAreaCases, Points) {
    const HitCase& c = GetParam();
    // The cast on one branch gives both pointers the common base type that the conditional needs.
    CSprite* sprite = c.kind == kSpriteKindRectangleDetection
                          ? static_cast<CSprite*>(new CRectangleDetectionSprite())
                          : new CCGDetectionSprite(&m_engine, &m_factory, &m_graph);
    // An ASSERT inside a set-up lambda leaves only that lambda. The points are still probed
    // afterwards, and a failed CG load is then followed by failed hits.
    c.setUp(*sprite);
    const HitPlacement& p = c.at;
    auto hit = [&](int px, int py) {
        return sprite->HitTest(px, py, p.x, p.y, p.origin, p.scaleX, p.scaleY, 0.0f, 0.0f, p.rotZ,
                               m_projection, false);
    };
    for (const auto& [px, py] : c.hits) {
        EXPECT_TRUE(hit(px, py)) << px << ", " << py;
    }
    for (const auto& [px, py] : c.misses) {
        EXPECT_FALSE(hit(px, py)) << px << ", " << py;
    }
    // Holds for every entry, including the rectangle without a size and the CG without alpha,
    // which answer no point at all.
    EXPECT_TRUE(sprite->HasContent());
    sprite->Release();
}

// Rectangles include the near edge and exclude the far one: 100 wide at x = 10 covers 10 to 109.
// Origin 5 centres the area, so the left edge is 10 - 50 = -40 and the last column is 59. The left
// 16 of the 32 columns of half32 are opaque, so at x = 100 the hits end at 115. A horizontal scale
// of -1 turns a rectangle over to the left of its position, where it still answers, but a mirrored
// CG answers at none of its points.
INSTANTIATE_TEST_SUITE_P(Areas, HitAreaCases,
                         ::testing::Values(HitCase{"NewRectangle",
                                                   kSpriteKindRectangleDetection,
                                                   [](CSprite&) {},
                                                   {},
                                                   {},
                                                   {{0, 0}, {1, 1}, {-1, -1}}},
                                           HitCase{"Rectangle",
                                                   kSpriteKindRectangleDetection,
                                                   [](CSprite& s) { Rect(s).SetRectangle(100.0f, 50.0f); },
                                                   {10.0f, 20.0f},
                                                   {{10, 20}, {109, 69}},
                                                   {{110, 20}, {10, 70}, {9, 20}, {10, 19}}},
                                           HitCase{"RectangleCentred",
                                                   kSpriteKindRectangleDetection,
                                                   [](CSprite& s) { Rect(s).SetRectangle(100.0f, 50.0f); },
                                                   {10.0f, 20.0f, 5},
                                                   {{-40, -5}, {59, 44}},
                                                   {{-41, 0}, {60, 0}, {0, -6}, {0, 45}}},
                                           HitCase{"RectangleClipped",
                                                   kSpriteKindRectangleDetection,
                                                   [](CSprite& s) {
                                                       Rect(s).SetRectangle(100.0f, 50.0f);
                                                       // Columns 30 to 99 remain, so the visible part is 70
                                                       // wide although the clip asks for 100. It is moved
                                                       // to the position and leaves no gap of 30: the hits
                                                       // run from 10 to 79. The height stays 50, as the
                                                       // clip is taller than the rectangle.
                                                       Rect(s).SetClipRect(30, 0, 100, 100);
                                                   },
                                                   {10.0f, 20.0f},
                                                   {{10, 20}, {79, 69}},
                                                   {{80, 20}, {10, 70}}},
                                           HitCase{"Quad",
                                                   kSpriteKindRectangleDetection,
                                                   [](CSprite& s) {
                                                       // The corners come as x, y pairs: top left, top
                                                       // right, bottom left, bottom right. Of the
                                                       // placement, only the position counts, with its
                                                       // fraction dropped: (5.7, 5.2) acts as (5, 5), and
                                                       // origin, scale and rotation are ignored. The quad
                                                       // then spans 5 to 15, and here the far corner (15,
                                                       // 15) belongs to the area, unlike a rectangle's.
                                                       Rect(s).SetQuad(0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f,
                                                                       10.0f, 10.0f);
                                                   },
                                                   {5.7f, 5.2f, 5, 2.0f, 2.0f, 45.0f},
                                                   {{5, 5}, {15, 15}},
                                                   {{16, 5}, {4, 5}}},
                                           HitCase{"RectangleMirrored",
                                                   kSpriteKindRectangleDetection,
                                                   [](CSprite& s) { Rect(s).SetRectangle(100.0f, 50.0f); },
                                                   {200.0f, 200.0f, 1, -1.0f},
                                                   {{150, 220}, {102, 248}},
                                                   {{250, 220}, {150, 260}}},
                                           HitCase{"CGWithoutAlpha",
                                                   kSpriteKindCGDetection,
                                                   [](CSprite& s) { ASSERT_TRUE(Cg(s).SetCG("cgcol")); },
                                                   {},
                                                   {},
                                                   {{0, 0}, {3, 3}}},
                                           HitCase{"CGHalfOpaque",
                                                   kSpriteKindCGDetection,
                                                   [](CSprite& s) { ASSERT_TRUE(Cg(s).SetCG("half32")); },
                                                   {100.0f, 50.0f},
                                                   {{100, 50}, {115, 65}},
                                                   {{116, 50}, {131, 65}, {99, 50}, {100, 66}}},
                                           HitCase{"CGRotated",
                                                   kSpriteKindCGDetection,
                                                   [](CSprite& s) { ASSERT_TRUE(Cg(s).SetCG("half32")); },
                                                   {100.0f, 50.0f, 1, 1.0f, 1.0f, 0.5f},
                                                   {{104, 54}},
                                                   {{126, 54}}},
                                           HitCase{"CGClipNotSet",
                                                   kSpriteKindCGDetection,
                                                   [](CSprite& s) {
                                                       ASSERT_TRUE(Cg(s).SetCG("half32"));
                                                       // A clip without width and height counts as not set,
                                                       // so its x of 8 has no effect. Origin 9 puts the
                                                       // bottom right corner of the full 32 x 16 picture at
                                                       // the position: it covers -32 to -1 across, and the
                                                       // opaque half ends at -17.
                                                       Cg(s).SetClipRect(8, 0, 0, 0);
                                                   },
                                                   {0.0f, 0.0f, 9},
                                                   {{-32, -16}, {-17, -1}},
                                                   {{-16, -1}, {0, 0}}},
                                           HitCase{"CGClipCountsFromColumnZero",
                                                   kSpriteKindCGDetection,
                                                   [](CSprite& s) {
                                                       ASSERT_TRUE(Cg(s).SetCG("half32"));
                                                       // The clip sets the size of the area, 16 x 16, but
                                                       // the mask is read from column 0 and not from column
                                                       // 8. Point (10, 0) shows the difference: column 10
                                                       // is opaque, while 8 + 10 = 18 would be transparent.
                                                       Cg(s).SetClipRect(8, 0, 16, 16);
                                                   },
                                                   {0.0f, 0.0f},
                                                   {{0, 0}, {10, 0}, {15, 15}},
                                                   {{16, 0}, {0, 16}}},
                                           HitCase{"CGMirrored",
                                                   kSpriteKindCGDetection,
                                                   [](CSprite& s) { ASSERT_TRUE(Cg(s).SetCG("half32")); },
                                                   {200.0f, 200.0f, 1, -1.0f},
                                                   {},
                                                   {{190, 205}, {199, 201}, {205, 205}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizes are reported as ints with the fraction cut off, not rounded, so 50.9 gives 50.
TEST_F(PartSpriteFixture, RectangleSizesAndOriginQueries) {
    CRectangleDetectionSprite area;
    area.SetRectangle(100.5f, 50.9f);
    EXPECT_EQ(area.GetWidth(), 100);
    EXPECT_EQ(area.GetHeight(), 50);
    area.SetClipRect(30, 10, 200, 20);
    // Origin 9 subtracts the whole visible size. Across, the clip leaves about 70 of its 200
    // columns, so the left edge is 10 - 70 = -60. Down, all 20 rows fit, so the top is 20 - 20 =
    // 0.
    EXPECT_EQ(area.GetLeft(10.0f, 20.0f, 9, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), -60);
    EXPECT_EQ(area.GetTop(10.0f, 20.0f, 9, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 0);
    area.SetQuad(-3.0f, 1.0f, 7.5f, 0.0f, 0.0f, 9.0f, 8.0f, 12.5f);
    // A quad's size is that of its bounding box: x runs from -3 to 8, which is 11, and y from 0 to
    // 12.5, which is cut to 12. The corners may come in any arrangement, as the extremes are taken
    // over all four.
    EXPECT_EQ(area.GetWidth(), 11);
    EXPECT_EQ(area.GetHeight(), 12);
    // Setting a size, clip or quad does not mark the area dirty.
    EXPECT_FALSE(area.IsDirty());
    EXPECT_EQ(area.GetKind(), 17);
}

TEST_F(PartSpriteFixture, CGAreaKeepsItsMask) {
    CCGDetectionSprite area(&m_engine, &m_factory, &m_graph);
    ASSERT_TRUE(area.SetCG("half32"));
    EXPECT_EQ(area.GetWidth(), 32);
    EXPECT_EQ(area.GetHeight(), 16);
    // One byte per pixel, row by row: 32 * 16 = 512. Entries 15 and 16 are the last opaque and the
    // first transparent pixel of the top row.
    ASSERT_EQ(area.GetMask().size(), 512u);
    EXPECT_EQ(area.GetMask()[15], 255);
    EXPECT_EQ(area.GetMask()[16], 0);
    // Kept to show that setting the same CG again does not rebuild the mask: the buffer must stay
    // at the same address.
    const std::uint8_t* before = area.GetMask().data();
    area.ClearDirty();
    EXPECT_TRUE(area.SetCG("half32"));
    EXPECT_EQ(area.GetMask().data(), before);
    EXPECT_FALSE(area.IsDirty());
    // The loading handle's engine sprite is gone.
    EXPECT_TRUE(Sprites().IsEmpty());
    // A CG that cannot be loaded empties the mask and keeps name and size.
    EXPECT_FALSE(area.SetCG("missing"));
    EXPECT_TRUE(area.GetMask().empty());
    EXPECT_EQ(area.GetCGName(), "half32");
    EXPECT_EQ(area.GetWidth(), 32);
    // Without a mask no point can hit, even though the area still reports a width and the point
    // lies inside it.
    EXPECT_FALSE(area.HitTest(0, 0, 0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection, true));
    area.SetClipRect(0, 0, 10, 4);
    // The origin queries use the remembered size and the clip, not the mask, so they still work
    // here: 50 - 10 / 2 = 45 and 50 - 4 / 2 = 48.
    EXPECT_EQ(area.GetLeft(50.0f, 50.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 45);
    EXPECT_EQ(area.GetTop(50.0f, 50.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 48);
}

TEST_F(PartSpriteFixture, HitAreasSaveLoadSaveIsIdentical) {
    auto makeRect = [] { return new CRectangleDetectionSprite(); };
    CRectangleDetectionSprite* rect = makeRect();
    // Eight different values, so that two coordinates swapped between saving and loading would be
    // noticed. The fractions are exact in binary.
    rect->SetQuad(1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.25f);
    // The negative x checks that the clip is saved as given and not limited first.
    rect->SetClipRect(-1, 2, 3, 4);
    ExpectRoundTrip(*rect, makeRect);
    rect->Release();

    auto makeCg = [&] { return new CCGDetectionSprite(&m_engine, &m_factory, &m_graph); };
    CCGDetectionSprite* cg = makeCg();
    ASSERT_TRUE(cg->SetCG("half32"));
    // The clip is set after the CG, and the loaded copy has to restore both.
    cg->SetClipRect(8, 0, 16, 16);
    ExpectRoundTrip(*cg, makeCg);
    cg->Release();
}

// The image is the CG name followed by the four clip ints. A CG that cannot be found does not fail
// the load here; the area simply has no mask and answers no point, whereas a gauge refuses such an
// image.
TEST_F(PartSpriteFixture, CGAreaLoadOfAMissingCGStillLoads) {
    fileimage::CFileImageMaker image;
    image.WriteString("missing");
    for (int i = 0; i < 4; ++i) {
        image.WriteInt(1);
    }
    CCGDetectionSprite area(&m_engine, &m_factory, &m_graph);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    EXPECT_TRUE(area.Load(reader));
    EXPECT_TRUE(area.GetMask().empty());
}

// Asking for a kind in a slot creates the sprite on the first call, and asking again returns the
// same pointer, so callers can fetch it each time instead of keeping it.
TEST_F(PartSpriteFixture, HitAreaSlots) {
    CLLParts* parts = new CLLParts(&m_engine, &m_factory, &m_graph, nullptr, nullptr);
    CRectangleDetectionSprite* rect = parts->GetRectangleDetectionSprite(1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(parts->GetRectangleDetectionSprite(1), rect);
    CCGDetectionSprite* cg = parts->GetCGDetectionSprite(2);
    ASSERT_NE(cg, nullptr);
    // Slot 2 is read through the general accessor to confirm that the new sprite really sits in
    // the part's slot.
    EXPECT_EQ(parts->GetSprite(2)->GetKind(), kSpriteKindCGDetection);
    // Only the part is released; the sprites obtained from its slots belong to it and must not be
    // released by the caller.
    parts->Release();
}

}  // namespace
}  // namespace partsengine::testsupport_parts
