/*
 * Builds a table from two groups of numbered handlers and checks that a number reaches the right
 * one, then checks the accessors a handler uses on its cells. Arguments are an array of HLLCell
 * with references stored as addresses, and the result goes into one separate cell. The second test
 * wraps such an array directly, without a table.
 */
#include <gtest/gtest.h>

#include <array>

#include "foundation/text/string_wrapper.h"
#include "script_vm/library_table.h"

namespace {

using kolm3vm::CLibraryCall;
using kolm3vm::CLibraryTable;
using kolm3vm::HLLCell;
using kolm3vm::SLibraryFunction;

void TableTestAdd(const CLibraryCall& call) {
    call.SetInt(call.Int(0) + call.Int(1));
}

// Writes through the address in slot 1 before it returns, so with -3 the caller sees both the
// output and a false Dispatch.
bool TableTestPositive(const CLibraryCall& call) {
    call.SetRefInt(1, call.Int(0));
    return call.Int(0) > 0;
}

constexpr std::array<SLibraryFunction, 2> kTableTestFirst = {{
    {0, "Add", &TableTestAdd},
    {5, "Positive", &TableTestPositive},
}};
constexpr std::array<SLibraryFunction, 3> kTableTestSecond = {{
    {2, "One", &kolm3vm::GiveInt<1>},
    {3, "Half", &kolm3vm::GiveFloat<1, 2>},
    {5, "PositiveAgain", &kolm3vm::GiveInt<9>},
}};

TEST(LibraryTableTest, DispatchesByNumberAcrossGroupsAndFailsOutsideTheTable) {
    const CLibraryTable table({kTableTestFirst, kTableTestSecond});
    // Negative ints go in as their 32-bit pattern, -4 as 0xFFFFFFFC, and Int must give the sign
    // back: -4 + 6 is 2.
    std::array<HLLCell, 2> arguments{static_cast<HLLCell>(static_cast<std::uint32_t>(-4)), 6};
    HLLCell result = 0;
    ASSERT_TRUE(table.Dispatch(0, arguments.data(), &result));
    EXPECT_EQ(result, 2u);
    ASSERT_TRUE(table.Dispatch(3, arguments.data(), &result));
    // The float's bits lie in the result cell, so a call laid over that cell reads 1/2 back as
    // 0.5.
    EXPECT_EQ(CLibraryCall(&result, nullptr).Float(0), 0.5f);

    // A handler's failure is the call's failure; its outputs stand.
    std::int32_t out = 0;
    arguments = {static_cast<HLLCell>(static_cast<std::uint32_t>(-3)), reinterpret_cast<HLLCell>(&out)};
    EXPECT_FALSE(table.Dispatch(5, arguments.data(), &result));
    EXPECT_EQ(out, -3);

    for (int absent : {1, 4, 6, 1000, -1})
        EXPECT_FALSE(table.Dispatch(absent, arguments.data(), &result)) << absent;
    // The first row of a number given twice serves it, and the fault is listed.
    EXPECT_EQ(table.Find(5)->m_name, "Positive");
    EXPECT_EQ(table.Repeated(), std::vector<int>{5});
    EXPECT_EQ(table.Rows().size(), 5u);
}

TEST(LibraryTableTest, ReadsAndWritesEverySlotForm) {
    common::CStringWrapper text("abc");
    common::CStringWrapper out;
    float floatCell = 0.0f;
    // Slot 2 is the null reference, and 0x3F800000 is the bit pattern of 1.0f.
    std::array<HLLCell, 5> slots{0x3F800000u, reinterpret_cast<HLLCell>(&text), 0, reinterpret_cast<HLLCell>(&out),
                                  reinterpret_cast<HLLCell>(&floatCell)};
    const CLibraryCall call(slots.data(), nullptr);
    EXPECT_EQ(call.Float(0), 1.0f);
    EXPECT_EQ(call.Text(1), "abc");
    EXPECT_EQ(call.Text(2), "");
    EXPECT_TRUE(call.IsNull(2));
    call.SetRefText(3, "written");
    // Writes through a null reference are dropped, and the writes after them still land.
    call.SetRefText(2, "nowhere");
    call.SetRefInt(2, 7);
    call.SetRefFloat(4, 2.5f);
    EXPECT_STREQ(out.Get(), "written");
    EXPECT_EQ(floatCell, 2.5f);
    // Without a result cell nothing is written and nothing fails.
    call.SetInt(3);
    call.SetFloat(1.0f);
    EXPECT_FALSE(call.HasResult());
}

}  // namespace
