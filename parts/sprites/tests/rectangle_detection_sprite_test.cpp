/*
 * Checks the hit area, clipping and saved image of the rectangle detection sprite. The sprites
 * come from the factory with default services, are cast to their own type to reach the setters,
 * and are let go with Release. A new area is 0 x 0 and hits nothing, so the size and the clip are
 * set before the hit tests. The table of cases covers the origin modes and the exact edges; the
 * tests after it cover positions beyond int and data that ends early.
 */
#include <climits>
#include <gtest/gtest.h>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

#include "parts/drawing/part_camera.h"
#include "parts/sprites/rectangle_detection_sprite.h"
#include "parts/sprites/sprite_factory.h"

namespace {

using namespace partsengine;

struct HitCase {
    int originMode;
    CPixelRect clip;
    int px, py;
    bool hit;
};

class RectangleAreaTest : public testing::TestWithParam<HitCase> {};

// A 100 x 50 area on a part at (10, 20), neither scaled nor rotated.
TEST_P(RectangleAreaTest, AlignedHit) {
    const HitCase& c = GetParam();
    CSprite* sprite = CreateSprite(kSpriteKindRectangleDetection, CSpriteServices{});
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->GetKind(), kSpriteKindRectangleDetection);
    auto* area = static_cast<CRectangleDetectionSprite*>(sprite);
    CPartCamera projection(640, 480);
    EXPECT_FALSE(area->HitTest(10, 20, 10, 20, 1, 1, 1, 0, 0, 0, projection, false));  // 0 x 0 when new
    area->SetRectangle(100, 50);
    area->SetClipRect(c.clip.m_x, c.clip.m_y, c.clip.m_width, c.clip.m_height);
    // Rotations of 360 and -720 are whole turns, so the area must still count as aligned.
    EXPECT_EQ(area->HitTest(c.px, c.py, 10, 20, c.originMode, 1, 1, 360, 0, -720, projection, true), c.hit);
    sprite->Release();
}

// Right and bottom edges are exclusive: from 10, a width of 100 ends at 109. Mode 5 centres the
// area, 10 - 50 = -40 and 20 - 25 = -5. A clip starting at 30 leaves 70 columns, so 79 is the last
// one hit.
INSTANTIATE_TEST_SUITE_P(Cases, RectangleAreaTest,
                         testing::Values(HitCase{1, {}, 10, 20, true}, HitCase{1, {}, 109, 69, true},
                                         HitCase{1, {}, 110, 20, false}, HitCase{1, {}, 10, 70, false},
                                         HitCase{5, {}, -40, -5, true}, HitCase{5, {}, 59, 44, true},
                                         HitCase{5, {}, 60, 44, false}, HitCase{5, {}, -41, 0, false},
                                         // Clipped to 70 x 50, still from the position.
                                         HitCase{1, {30, 0, 100, 100}, 79, 20, true},
                                         HitCase{1, {30, 0, 100, 100}, 80, 20, false}));

// A part placed past the int range puts the area at the range's end rather
// than converting out of range: the last column is hit, nothing wraps round.
TEST(RectangleAreaTest, PositionBeyondTheIntRangeSaturates) {
    CSprite* sprite = CreateSprite(kSpriteKindRectangleDetection, CSpriteServices{});
    auto* area = static_cast<CRectangleDetectionSprite*>(sprite);
    CPartCamera projection(640, 480);
    area->SetRectangle(100, 50);
    EXPECT_TRUE(area->HitTest(INT_MAX, 0, 3.0e9f, 0, 1, 1, 1, 0, 0, 0, projection, true));
    // A position that wrapped round would land at the negative end and hit here.
    EXPECT_FALSE(area->HitTest(INT_MIN, 0, 3.0e9f, 0, 1, 1, 1, 0, 0, 0, projection, true));
    EXPECT_TRUE(area->HitTest(INT_MIN, 0, -3.0e9f, 0, 1, 1, 1, 0, 0, 0, projection, true));
    sprite->Release();
}

TEST(RectangleAreaImageTest, RoundTripAndShortData) {
    CSprite* sprite = CreateSprite(kSpriteKindRectangleDetection, CSpriteServices{});
    auto* area = static_cast<CRectangleDetectionSprite*>(sprite);
    area->SetRectangle(640, 480);
    area->SetClipRect(1, 2, 3, 4);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(area->Save(image));
    EXPECT_EQ(image.GetVector().size(), 1u + 32u + 16u);
    CSprite* copy = CreateSprite(kSpriteKindRectangleDetection, CSpriteServices{});
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(copy->Load(reader));
    const float* corners = static_cast<CRectangleDetectionSprite*>(copy)->GetCorners();
    // The last pair of corner values is the right-bottom corner, equal to the size while the area
    // is unplaced.
    EXPECT_EQ(corners[6], 640.0f);
    EXPECT_EQ(corners[7], 480.0f);
    EXPECT_EQ(copy->GetWidth(), 640);
    // One missing byte at the very end must already fail the load.
    std::vector<std::uint8_t> cut(image.GetVector().begin(), image.GetVector().end() - 1);
    fileimage::CFileImageAnalyser shortReader(cut);
    EXPECT_FALSE(copy->Load(shortReader));
    copy->Release();
    sprite->Release();
}

}  // namespace
