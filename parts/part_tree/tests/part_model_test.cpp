/*
 * Exercises CGUIModel without a part tree or sprites: its saved image, its colour and child-list
 * setters, and its motions. The save tests share Fill, which sets up a model with current and
 * stashed motions, and SaveOf, which turns a model into bytes. The motion tests add records to the
 * lists, move m_motionTime by AdvanceMotion or by hand, and read back the sampled position, shake
 * or CG name.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/maths/m_rand.h"
#include "parts/part_tree/gui_model.h"

namespace {

using namespace partsengine;
using Bytes = std::vector<std::uint8_t>;

// A failed save is reported but does not stop the test, so the bytes returned may then be
// incomplete.
Bytes SaveOf(const CGUIModel& model) {
    fileimage::CFileImageMaker writer;
    EXPECT_TRUE(model.Save(writer));
    return writer.GetVector();
}

// A model with every field away from its default and every list filled, then
// stashed once so that the saved stacks are filled too.
void Fill(CGUIModel& model) {
    model.m_userValue = 42;
    model.m_saved = false;
    model.m_stateLocked = true;
    model.m_x = 1.5f;
    model.m_y = -2.5f;
    model.m_z = 7;
    model.m_originMode = 5;
    model.m_show = false;
    model.m_conditionalShow = true;
    model.m_alpha = 128;
    model.SetAddColor(1, 2, 3);
    model.SetMultiplyColor(4, 5, 6);
    model.m_drawFilter = 2;
    model.m_scaleX = 2;
    model.m_scaleY = 3;
    model.m_rotationX = 10;
    model.m_rotationY = 20;
    model.m_rotationZ = 30;
    for (int i = 0; i < 4; ++i)
        model.m_margin[i] = i + 1;
    model.m_alphaClipper = 11;
    model.m_fadeLink = 12;
    model.m_hScrollLink = 13;
    model.m_vScrollLink = 14;
    model.m_alphaLink = 15;
    model.m_checkLink = 16;
    model.m_smoothing = 0;
    model.m_textureFlag = true;
    model.m_speedFactor = 5;
    model.m_parent = 99;
    model.m_children = {3, 4};
    // The base shifts the time window of the records, so the stashed set (base 0) and the current
    // set (base 100) differ in the saved image and cannot be swapped unnoticed.
    auto fillAll = [&model](int base) {
        model.AddPosMotion(0, 1, 2, 3, base, base + 10, "Ease");
        model.AddHGaugeMotion(0, 1, 2, 3, base, base + 10, "");
        model.AddVGaugeMotion(4, 5, 6, 7, base, base + 10, "");
        model.AddShakeMotion(8, 9, base, base + 10);
        model.m_alphaList.Add(CMotionDataInt(0, 255, base, base + 5, ""));
        model.m_scaleXList.Add(CMotionDataFloat(1, 2, base, base + 5, ""));
        model.m_scaleYList.Add(CMotionDataFloat(1, 3, base, base + 5, ""));
        model.m_rotationXList.Add(CMotionDataFloat(0, 90, base, base + 5, ""));
        model.m_rotationYList.Add(CMotionDataFloat(0, 180, base, base + 5, ""));
        model.m_rotationZList.Add(CMotionDataFloat(0, 360, base, base + 5, ""));
        CMotionDataInt cg;
        cg.InitWithText(0, 3, base, base + 30, "anim%02d", "");
        model.m_cgList.Add(cg);
        model.m_numeralList.Add(CMotionDataInt(0, 100, base, base + 10, ""));
    };
    fillAll(0);
    model.m_motionTime = 4;
    model.m_motionEndTime = 10;
    // Stashing moves the records and the time 4 to the saved stacks and leaves the lists empty for
    // the second fill. Times set after this call belong to the current motion only.
    model.StashMotion(true);
    fillAll(100);
    model.m_motionTime = 104;
    model.m_motionEndTime = 130;
    model.m_shakeX = -3;
    model.m_shakeY = 6;
}

// Comparing a second save with the first image covers all that is written, without a check per
// field. It cannot show a field that Save leaves out, so a new saved field also needs a value in
// Fill and, best, a direct check like those at the end.
TEST(PartModel, FilledModelRoundTripIsByteIdentical) {
    CGUIModel model;
    Fill(model);
    const Bytes image = SaveOf(model);
    CGUIModel loaded;
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(loaded.Load(reader));
    // Load must use up the whole image; bytes left over would mean that reading and writing
    // disagree on the layout.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(SaveOf(loaded), image);
    EXPECT_EQ(loaded.m_checkLink, 16);
    EXPECT_EQ(loaded.m_savedMotionTimes, std::vector<std::int32_t>{4});
    ASSERT_EQ(loaded.m_cgList.m_saved.size(), 1u);
}

// No proper prefix of an image may load, the empty one included. A fresh model for each cut keeps
// an earlier partial load from affecting the next.
TEST(PartModel, EveryTruncationFails) {
    CGUIModel model;
    Fill(model);
    const Bytes image = SaveOf(model);
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        const Bytes part(image.begin(), image.begin() + cut);
        CGUIModel loaded;
        fileimage::CFileImageAnalyser reader(part);
        EXPECT_FALSE(loaded.Load(reader)) << cut;
    }
}

// A failed load is not rolled back: fields read before the cut stay in the model. The cut position
// depends on the field sizes and on Fill giving two children, so a change to either moves it.
TEST(PartModel, CutAfterTheChildrenKeepsWhatWasRead) {
    CGUIModel model;
    Fill(model);
    const Bytes image = SaveOf(model);
    // user value .. children: 4+1+1+4+4+4+4+1+1+4+12+12+4+8+12+16+24+4+1+4+4+4+8.
    const std::size_t afterChildren = 142;
    const Bytes part(image.begin(), image.begin() + afterChildren);
    CGUIModel loaded;
    // Cleared first, so that the last check shows that a failed load does not mark the model as
    // changed.
    loaded.m_changed = false;
    fileimage::CFileImageAnalyser reader(part);
    EXPECT_FALSE(loaded.Load(reader));
    EXPECT_EQ(loaded.m_x, 1.5f);
    EXPECT_EQ(loaded.m_multiplyColor[2], 6);
    EXPECT_EQ(loaded.m_checkLink, 16);
    EXPECT_EQ(loaded.m_children, (std::vector<std::int32_t>{3, 4}));
    EXPECT_FALSE(loaded.m_changed);
}

TEST(PartModel, ColoursAreClampedAndOnlyChangesMark) {
    CGUIModel model;
    model.SetAddColor(300, -5, 10);
    EXPECT_EQ(model.m_addColor[0], 255);
    EXPECT_EQ(model.m_addColor[1], 0);
    EXPECT_EQ(model.m_addColor[2], 10);
    model.m_changed = false;
    // The comparison is made on clamped values: 300 and -5 become 255 and 0 again, which the model
    // already holds, so nothing is marked.
    model.SetAddColor(300, -5, 10);
    EXPECT_FALSE(model.m_changed);
    // 256 is clamped to 255, which equals the multiply colour of a new model.
    model.SetMultiplyColor(255, 255, 256);
    EXPECT_FALSE(model.m_changed);
}

struct InsertCase {
    std::vector<std::int32_t> before;
    int index;
    std::int32_t number;
    std::vector<std::int32_t> after;
};

class PartModelInsert : public testing::TestWithParam<InsertCase> {};

// The index counts in the list after the number has been taken out of its old place. Moving 7 to
// index 1 in {7, 8, 9} first leaves {8, 9}, then gives {8, 7, 9}. An index below 0 means the front
// and one past the end means the back, so a number is never listed twice.
TEST_P(PartModelInsert, MovesTheNumber) {
    CGUIModel model;
    model.m_children = GetParam().before;
    model.InsertChild(GetParam().index, GetParam().number);
    EXPECT_EQ(model.m_children, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartModelInsert,
                         testing::Values(InsertCase{{7, 8, 9}, 1, 7, {8, 7, 9}},
                                         InsertCase{{7, 8}, -4, 9, {9, 7, 8}},
                                         InsertCase{{7, 8}, 5, 7, {8, 7}}, InsertCase{{7, 8}, 1, 8, {7, 8}},
                                         InsertCase{{}, 0, 1, {1}}));

TEST(PartModel, ShakeWaitsForItsFirstRecord) {
    CGUIModel model;
    model.AddShakeMotion(10, 10, 100, 200);
    model.m_shakeX = 5;
    model.BeginMotion();
    // Time 50 lies before the record's start at 100, so the offset set by hand stays. The next
    // step reaches 110, inside the record, and the offset is sampled from the noise table.
    model.AdvanceMotion(50, false);
    EXPECT_EQ(model.m_shakeX, 5);
    model.AdvanceMotion(60, false);
    EXPECT_EQ(model.m_shakeX, CGUIModel::SampleShake(model.m_shakeXList, 110, model.m_noiseX));
}

TEST(PartModel, NoiseTablesAreTheSeedZeroDraws) {
    CGUIModel model;
    math::CMRand random;
    random.SetSeed(0);
    random.SetSeed(0);
    EXPECT_EQ(model.m_noiseX[0], static_cast<float>(math::WordToOpenUnit(random.NextUInt())));
    // Skips the rest of the X table. Both tables come from one run of draws, X first, so
    // m_noiseY[0] is draw number kNoiseSize counted from 0. Changing the fill order or the table
    // size changes the shakes.
    for (int i = 1; i < CGUIModel::kNoiseSize; ++i)
        random.NextUInt();
    EXPECT_EQ(model.m_noiseY[0], static_cast<float>(math::WordToOpenUnit(random.NextUInt())));
}

// The records are added out of order; BeginMotion sorts them by start and returns the latest end,
// 20. Fast mode multiplies the step by the speed factor, 5 * 3 = 15, which is halfway through the
// record from 10 to 20: x is half of 100 and y half of 50.
TEST(PartModel, BeginSortsAndAdvanceAppliesInFastMode) {
    CGUIModel model;
    model.AddPosMotion(0, 0, 100, 50, 10, 20, "");
    model.AddPosMotion(-5, -5, 0, 0, 0, 10, "");
    EXPECT_EQ(model.BeginMotion(), 20);
    EXPECT_EQ(model.m_xList.m_records[0].m_start, 0);
    model.AdvanceMotion(5, true);  // speed factor 3
    EXPECT_EQ(model.m_motionTime, 15);
    EXPECT_FLOAT_EQ(model.m_x, 50);
    EXPECT_FLOAT_EQ(model.m_y, 25);
}

// The stash is a stack: true pushes the records together with the motion time, false brings back
// the latest push. The set stashed at time 7 therefore returns before the one stashed at 3.
TEST(PartModel, StashTwiceResumesInReverse) {
    CGUIModel model;
    model.AddPosMotion(0, 0, 1, 1, 0, 10, "");
    model.m_motionTime = 3;
    model.StashMotion(true);
    model.AddPosMotion(0, 0, 2, 2, 0, 20, "");
    model.m_motionTime = 7;
    model.StashMotion(true);
    EXPECT_TRUE(model.m_xList.m_records.empty());
    model.StashMotion(false);
    EXPECT_EQ(model.m_motionTime, 7);
    EXPECT_EQ(model.m_xList.m_records[0].m_end, 20);
    model.StashMotion(false);
    EXPECT_EQ(model.m_motionTime, 3);
    EXPECT_EQ(model.m_xList.m_records[0].m_end, 10);
}

TEST(PartModel, MotionCgNameFormatsTheSeriesAndRefusesBadPatterns) {
    CGUIModel model;
    std::string name = "untouched";
    // With no CG records there is no name to give, and the caller's string is left alone.
    EXPECT_FALSE(model.GetMotionCGName(name));
    CMotionDataInt series;
    series.InitWithText(0, 3, 0, 30, "anim%02d", "");
    model.m_cgList.Add(series);
    model.AddCGMotionMarker(40);
    // Halfway from 0 to 3 is 1.5, cut down to 1. The end value itself is not reached: at 35, after
    // the series has ended, the name stays at anim02.
    model.m_motionTime = 15;
    ASSERT_TRUE(model.GetMotionCGName(name));
    EXPECT_EQ(name, "anim01");
    model.m_motionTime = 35;
    ASSERT_TRUE(model.GetMotionCGName(name));
    EXPECT_EQ(name, "anim02");
    // From the marker's time on, the call succeeds with an empty name, which differs from the
    // refusals that return false.
    model.m_motionTime = 40;
    ASSERT_TRUE(model.GetMotionCGName(name));
    EXPECT_EQ(name, "");
    for (const char* bad : {"%s", "%n", "a%d%d"}) {
        CGUIModel other;
        CMotionDataInt record;
        record.InitWithText(0, 3, 0, 30, bad, "");
        other.m_cgList.Add(record);
        name = "untouched";
        EXPECT_FALSE(other.GetMotionCGName(name)) << bad;
        EXPECT_EQ(name, "untouched");
    }
}

}  // namespace
