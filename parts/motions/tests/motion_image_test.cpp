/*
 * Checks the byte images that the motion lists save and load. SaveOf turns a list into bytes and
 * FilledIntList supplies a sample with records and saved lists; the tests load such an image, or a
 * handmade one, and inspect the result. An image opens with the record count, and the saved lists
 * have a count of their own, both little-endian 32-bit values.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "parts/motions/motion_data_float_list.h"
#include "parts/motions/motion_data_int_list.h"

namespace {

using namespace partsengine;
using Bytes = std::vector<std::uint8_t>;

template <typename List>
Bytes SaveOf(const List& list) {
    fileimage::CFileImageMaker writer;
    list.Save(writer);
    return writer.GetVector();
}

CMotionDataIntList FilledIntList() {
    CMotionDataIntList list;
    CMotionDataInt record;
    record.InitWithText(0, 3, 0, 30, "anim%02d", "");
    list.Add(record);
    list.Add(CMotionDataInt(-5, 7, 40, 50, "Ease"));
    list.m_saved.push_back({CMotionDataInt(1, 2, 3, 4, "")});
    // The empty saved list comes last, so the image ends in a bare count and the longest truncated
    // parts cut into that.
    list.m_saved.push_back({});
    return list;
}

TEST(MotionImage, IntListRoundTripIsByteIdentical) {
    const Bytes image = SaveOf(FilledIntList());
    CMotionDataIntList loaded;
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
    // Comparing the bytes of a second save covers each field the image holds, also those not
    // checked below.
    EXPECT_EQ(SaveOf(loaded), image);
    ASSERT_EQ(loaded.m_records.size(), 2u);
    EXPECT_EQ(loaded.m_records[0].m_text, "anim%02d");
    EXPECT_EQ(loaded.m_records[1].m_curve.GetName(), "Ease");
    EXPECT_FALSE(loaded.m_records[1].m_curve.IsLoaded());
    ASSERT_EQ(loaded.m_saved.size(), 2u);
    EXPECT_EQ(loaded.m_saved[0][0].m_end, 4);
}

TEST(MotionImage, FloatListKeepsTheFloatBits) {
    CMotionDataFloatList list;
    list.Add(CMotionDataFloat(-0.0f, 1.0e-40f, 1, 2, ""));
    list.Add(CMotionDataFloat(1.5f, -2.25f, 3, 9, "c"));
    const Bytes image = SaveOf(list);
    // count, then "", "", from bits: -0.0 is 0x80000000.
    ASSERT_GE(image.size(), 10u);
    // Four count bytes and one for each text put the float at offsets 6 to 9; little-endian order
    // makes 9 its top byte, the one with the sign.
    EXPECT_EQ(image[9], 0x80);
    CMotionDataFloatList loaded;
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_EQ(SaveOf(loaded), image);
    EXPECT_FLOAT_EQ(loaded.m_records[1].m_to, -2.25f);
}

TEST(MotionImage, EmptyImageLoadsEmpty) {
    const Bytes image = {0, 0, 0, 0, 0, 0, 0, 0};
    // The list starts filled to show that Load drops the old content.
    CMotionDataIntList list = FilledIntList();
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(list.Load(reader));
    EXPECT_TRUE(list.m_records.empty());
    EXPECT_TRUE(list.m_saved.empty());
}

// The two counts are -1 and INT32_MIN.
TEST(MotionImage, NegativeCountsReadAsEmpty) {
    const Bytes image = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
    CMotionDataIntList list;
    fileimage::CFileImageAnalyser reader(image);
    EXPECT_TRUE(list.Load(reader));
    EXPECT_TRUE(list.m_records.empty());
}

TEST(MotionImage, EveryTruncationFails) {
    const Bytes image = SaveOf(FilledIntList());
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        const Bytes part(image.begin(), image.begin() + cut);
        CMotionDataIntList list;
        fileimage::CFileImageAnalyser reader(part);
        EXPECT_FALSE(list.Load(reader)) << cut;
    }
}

TEST(MotionImage, HugeCountsAreRefusedBeforeSizing) {
    // 2^31 - 1 records, or saved lists, in an image of a few bytes.
    for (const Bytes& image :
         {Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
          Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}}) {
        CMotionDataFloatList list;
        fileimage::CFileImageAnalyser reader(image);
        EXPECT_FALSE(list.Load(reader));
        // The third image may leave its one outer saved list behind, hence below 2 and not 0.
        EXPECT_LT(list.m_records.size() + list.m_saved.size(), 2u);
    }
}

}  // namespace
