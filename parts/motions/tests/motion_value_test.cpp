/*
 * Checks what the motion lists answer for a given time: inside a record, at its edges, between
 * records and outside them all. The int list has several queries on the same records, and the
 * tests pin down where GetValue, GetIndexValue, GetValueAsFloat and GetText differ in rounding, at
 * a shared boundary and after a record's end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parts/motions/motion_data_float_list.h"
#include "parts/motions/motion_data_int_list.h"

namespace {

using namespace partsengine;

TEST(MotionValue, EmptyListsAnswerZero) {
    CMotionDataFloatList floats;
    CMotionDataIntList ints;
    EXPECT_EQ(floats.GetValue(5), 0.0f);
    EXPECT_EQ(ints.GetValue(5), 0);
    EXPECT_EQ(ints.GetIndexValue(5), 0);
    EXPECT_EQ(ints.GetValueAsFloat(5), 0.0f);
    EXPECT_EQ(ints.GetText(5), "");
}

TEST(MotionValue, FloatLinearRecord) {
    CMotionDataFloatList list;
    list.Add(CMotionDataFloat(0, 100, 10, 20, ""));
    for (auto [time, value] :
         std::vector<std::pair<int, float>>{{5, 0}, {10, 0}, {15, 50}, {20, 100}, {30, 100}})
        EXPECT_FLOAT_EQ(list.GetValue(time), value) << time;
}

// GetValue truncates the change and then adds it to from; GetIndexValue truncates the finished
// sum, so a falling record can give different answers.
TEST(MotionValue, IntQueriesRoundDifferently) {
    CMotionDataIntList list;
    list.Add(CMotionDataInt(10, 0, 0, 100, ""));
    EXPECT_EQ(list.GetValue(55), 5);       // 10 + trunc(-5.5)
    EXPECT_EQ(list.GetIndexValue(55), 4);  // trunc(4.5)
    EXPECT_FLOAT_EQ(list.GetValueAsFloat(55), 4.5f);
}

// Time 10 ends A and starts B. The value queries still answer A's to, while the index and text
// queries have moved on to B.
TEST(MotionValue, ExactEndStopsTheValueButNotTheIndexOrText) {
    CMotionDataIntList list;
    CMotionDataInt a, b;
    a.InitWithText(0, 5, 0, 10, "A", "");
    b.InitWithText(7, 9, 10, 20, "B", "");
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.GetValue(10), 5);
    EXPECT_FLOAT_EQ(list.GetValueAsFloat(10), 5.0f);
    EXPECT_EQ(list.GetIndexValue(10), 7);
    EXPECT_EQ(list.GetText(10), "B");
    EXPECT_EQ(list.GetText(-1), "");
}

TEST(MotionValue, BetweenRecordsThePreviousEndAnswerHolds) {
    CMotionDataIntList list;
    CMotionDataInt a, b;
    a.InitWithText(1, 4, 0, 10, "first", "");
    b.InitWithText(20, 30, 20, 30, "second", "");
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.GetValue(15), 4);
    // After its end a record's index answer is to - 1, here 4 - 1, so to acts as an exclusive
    // bound.
    EXPECT_EQ(list.GetIndexValue(15), 3);
    EXPECT_EQ(list.GetText(15), "first");
    EXPECT_EQ(list.GetValue(-5), 1);  // before the first record: its from
    EXPECT_EQ(list.GetValue(99), 30);
}

TEST(MotionValue, EmptyOrBackwardRecordsGiveTheirEndAnswerWithoutDividing) {
    CMotionDataFloatList list;
    // Start equals end, so interpolating would divide by a length of 0; the answer jumps from 3 to
    // 8 at time 10.
    list.Add(CMotionDataFloat(3, 8, 10, 10, ""));
    EXPECT_FLOAT_EQ(list.GetValue(9), 3.0f);
    EXPECT_FLOAT_EQ(list.GetValue(10), 8.0f);
    CMotionDataIntList back;
    back.Add(CMotionDataInt(3, 8, 10, 5, ""));
    EXPECT_EQ(back.GetValue(12), 8);
    EXPECT_EQ(back.GetIndexValue(12), 7);
}

TEST(MotionValue, ExtremeIntsDoNotOverflow) {
    CMotionDataIntList list;
    list.Add(CMotionDataInt(INT32_MIN, INT32_MAX, 0, 2, ""));
    // The change is then -1 * 1 / 2, which truncates to 0 and leaves from.
    EXPECT_EQ(list.GetValue(1), INT32_MIN);  // to - from wraps to -1 in int32
    CMotionDataIntList min;
    min.Add(CMotionDataInt(0, INT32_MIN, 0, 1, ""));
    EXPECT_EQ(min.GetIndexValue(2), INT32_MAX);  // to - 1 wraps
}

}  // namespace
