/*
 * Checks the library's frame: the function tables, the dispatcher, operation 0 with its
 * sub-operations, the copying of int lists into script arrays, and the message readers. CTestArray
 * plays the script's array and counts allocations, so a test can tell a resize from a write in
 * place. A small table with a single sub-operation lets the length and null checks be tested apart
 * from the library's real table. The message tests put messages straight into the fixture's queue,
 * which the library reads as its target.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/sub_operation.h"
#include "script_vm/vm_interface.h"
#include "testing/library_listing.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

// A one-dimensional script array of ints, floats or strings.
class CTestArray : public IVMArray {
public:
    explicit CTestArray(int count = 0) { Resize(count); }
    int GetElementType() override { return 0; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_ints.size()); }
    int GetRank() override { return 1; }
    // The int, float and string vectors always have the same length, so the one range check in In
    // serves all three.
    int* GetIntAddress(int index) override { return In(index) ? &m_ints[index] : nullptr; }
    float* GetFloatAddress(int index) override { return In(index) ? &m_floats[index] : nullptr; }
    IString* GetString(int index) override { return In(index) ? &m_strings[index] : nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    // The comma makes the result true after the assignment; without it, storing 0 would look like
    // a failure.
    bool SetInt(int index, int value) override { return In(index) && (m_ints[index] = value, true); }
    bool SetFloat(int index, float value) override { return In(index) && (m_floats[index] = value, true); }
    bool SetString(int index, const char* text) override {
        return In(index) && (m_strings[index].Set(text), true);
    }
    // The call is counted even when it is refused. Only one dimension with a length of zero or
    // more is accepted, and the old contents are lost because Resize refills everything.
    bool Alloc(const int* sizes, int count) override {
        ++m_allocs;
        if (count != 1 || sizes[0] < 0)
            return false;
        Resize(sizes[0]);
        return true;
    }
    bool Realloc(const int* sizes, int count) override { return Alloc(sizes, count); }
    bool Free() override {
        Resize(0);
        return true;
    }

    void Resize(int count) {
        m_ints.assign(static_cast<std::size_t>(count), 0);
        m_floats.assign(static_cast<std::size_t>(count), 0.0f);
        m_strings.assign(static_cast<std::size_t>(count), common::CStringWrapper());
    }
    bool In(int index) const { return index >= 0 && index < static_cast<int>(m_ints.size()); }

    std::vector<int> m_ints;
    std::vector<float> m_floats;
    std::vector<common::CStringWrapper> m_strings;
    int m_allocs = 0;
};

// Sub-operation 164 of the test's own table reads I0, I1 and F0 and writes
// I0 + I1 + F0 into I1, and S0.
int g_runs = 0;
void AddInts(CSubOperationArrays& arrays) {
    ++g_runs;
    *arrays.m_ints[1] += *arrays.m_ints[0] + static_cast<int>(*arrays.m_floats[0]);
    arrays.m_strings[0]->Set("done");
}
// The three numbers are the least ints, floats and strings the sub-operation needs.
// RunSubOperation compares them with the array lengths, so AddInts can use its pointers unchecked.
constexpr SSubOperation kAddInts[] = {{164, "AddInts", 2, 1, 1, &AddInts}};

class LibraryFrameTest : public ::testing::Test {
protected:
    // Only a message list is set, with no controller stack. g_runs is global and would otherwise
    // carry over from the test before.
    LibraryFrameTest() {
        SetTargets({&m_messages});
        g_runs = 0;
    }
    ~LibraryFrameTest() override { SetTargets({}); }

    // Operation 0 through the dispatcher: its result, or nothing on a false.
    std::pair<bool, std::int32_t> Op0(int sub, IVMArray* ints, IVMArray* floats, IVMArray* strings) {
        HLLCell args[4] = {static_cast<HLLCell>(sub), reinterpret_cast<HLLCell>(ints),
                           reinterpret_cast<HLLCell>(floats), reinterpret_cast<HLLCell>(strings)};
        // Starts at a value that is neither 1 nor -1, so an unwritten result cannot pass for an
        // answer.
        HLLCell result = 0x55;
        const bool ok = HLLDispatch(0, args, &result);
        return {ok, static_cast<std::int32_t>(result)};
    }

    CGUIMessageList m_messages;
};

TEST(PartsEngineListing, TablesAnswerTheListedNumbers) {
    EXPECT_TRUE(testsupport::TableMatchesListing(FunctionTable(), "PartsEngine.txt"));
    EXPECT_TRUE(testsupport::TableMatchesListing(SubOperationTable(), "PartsEngineSubOperations.txt"));
}

TEST_F(LibraryFrameTest, OperationZeroCases) {
    struct Case {
        const char* name;
        int sub;
        int ints, floats, strings;  // lengths; -1 is a null array
        std::int32_t result;
        int runs;
    };
    // Only a null array gives -1. An unknown number or an array that is too short also skips the
    // function but still answers 1, so the result alone does not tell whether anything ran.
    const Case cases[] = {
        {"runs", 164, 2, 1, 1, 1, 1},
        {"longer arrays", 164, 5, 3, 2, 1, 1},
        {"null string array", 164, 2, 1, -1, -1, 0},
        {"null int array", 164, -1, 1, 1, -1, 0},
        {"beyond the table", 165, 2, 1, 1, 1, 0},
        {"not in the table", 163, 2, 1, 1, 1, 0},
        {"int array short", 164, 1, 1, 1, 1, 0},
        {"float array empty", 164, 2, 0, 1, 1, 0},
        {"string array empty", 164, 2, 1, 0, 1, 0},
    };
    const CSubOperationTable table(kAddInts);
    for (const Case& c : cases) {
        g_runs = 0;
        // A length of -1 becomes a null pointer and 0 an array without elements; the two must be
        // told apart.
        auto make = [](int n) { return n < 0 ? nullptr : std::make_unique<CTestArray>(n); };
        auto ints = make(c.ints), floats = make(c.floats), strings = make(c.strings);
        if (ints && c.ints >= 2) {
            ints->m_ints[0] = 3;
            ints->m_ints[1] = 4;
        }
        if (floats && c.floats >= 1)
            floats->m_floats[0] = 2.0f;
        EXPECT_EQ(RunSubOperation(table, c.sub, ints.get(), floats.get(), strings.get()), c.result) << c.name;
        EXPECT_EQ(g_runs, c.runs) << c.name;
        if (c.runs == 1) {
            // 4 + 3 + 2, from I1, I0 and F0.
            EXPECT_EQ(ints->m_ints[1], 9) << c.name;
            EXPECT_STREQ(strings->m_strings[0].Get(), "done") << c.name;
        }
        if (ints) {
            EXPECT_EQ(ints->GetNumof(), c.ints) << c.name;  // never reallocated
        }
    }
    // Operation 0 of the library hands the sub-operation's answer back and succeeds.
    CTestArray ints(2), floats(1), strings(1);
    EXPECT_EQ(Op0(165, &ints, &floats, &strings), std::make_pair(true, 1));
    // The null string array shows only in the result; the dispatch itself still returns true.
    EXPECT_EQ(Op0(1, &ints, &floats, nullptr), std::make_pair(true, -1));
}

TEST_F(LibraryFrameTest, OperationsBeyondTheTableFail) {
    HLLCell args[4] = {};
    // 364 is the last operation, so 365 is the first number past the end. A failed dispatch must
    // also leave the result cell alone.
    for (int op : {365, -1, 1000}) {
        HLLCell result = 0x77;
        EXPECT_FALSE(HLLDispatch(op, args, &result)) << op;
        EXPECT_EQ(result, 0x77u) << op;
    }
    // The last operation of the table runs; with no engine it loads nothing.
    HLLCell result = 0x77;
    EXPECT_TRUE(HLLDispatch(364, args, &result));
    EXPECT_EQ(result, 0u);
}

TEST_F(LibraryFrameTest, IntListOutput) {
    CTestArray array(3);
    array.m_ints = {5, 6, 7};
    // An empty list is a success that changes nothing: the old 5, 6, 7 stay and no allocation is
    // made. It therefore cannot be used to clear an array.
    EXPECT_TRUE(CopyIntsToVMArray({}, &array));
    EXPECT_EQ(array.m_ints, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(array.m_allocs, 0);
    EXPECT_TRUE(CopyIntsToVMArray({9, 8}, &array));
    // Two values into an array of three leave a length of 2, so the array takes the list's size
    // and no old element trails behind.
    EXPECT_EQ(array.m_ints, (std::vector<int>{9, 8}));
    EXPECT_FALSE(CopyIntsToVMArray({1}, nullptr));
}

// The message readers, ops 29 to 38, on a queue of one message and an empty one.
struct Read {
    int op;
    std::int32_t index;
    HLLCell expected;
};

// A float travels in a cell as its bit pattern, not as a converted number.
HLLCell Float(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

TEST_F(LibraryFrameTest, MessageReadersTable) {
    // Operations 29, 30 and 32 read these back as part 4, id 7 and kind 5. The three added
    // variables have the indexes 0 to 2.
    auto message = std::make_unique<CGUIMessage>(4, 7, 5);
    message->AddInt(10);
    message->AddInt(20);
    message->AddBool(true);
    m_messages.GetMessages().push_back(std::move(message));
    // Operation 34 gives a variable's type, 1 for an int and 3 for a bool, and 0 for an index
    // outside 0 to 2. Reading a variable as another type gives zero: operation 36 finds no float
    // at index 0 and operation 37 no bool.
    const Read full[] = {
        {29, 0, 4u}, {30, 0, 7u},  {32, 0, 5u}, {33, 0, 3u},          {34, 0, 1u}, {34, 2, 3u}, {34, -1, 0u},
        {34, 3, 0u}, {35, 1, 20u}, {35, 3, 0u}, {36, 0, Float(0.0f)}, {37, 2, 1u}, {37, 0, 0u},
    };
    // On an empty queue the id is -1, seen here as 0xFFFFFFFF, and the other readers give 0.
    const Read empty[] = {
        {29, 0, 0u}, {30, 0, 0xFFFFFFFFu}, {32, 0, 0u}, {33, 0, 0u}, {34, 0, 0u}, {35, 0, 0u}, {37, 0, 0u},
    };
    auto check = [](const Read& r) {
        HLLCell args[2] = {static_cast<HLLCell>(static_cast<std::uint32_t>(r.index)), 0};
        HLLCell result = 0x1234;
        EXPECT_TRUE(HLLDispatch(r.op, args, &result)) << r.op;
        EXPECT_EQ(result, r.expected) << "op " << r.op << " index " << r.index;
    };
    for (const Read& r : full)
        check(r);

    common::CStringWrapper out("old");
    HLLCell args[2] = {0, reinterpret_cast<HLLCell>(&out)};
    HLLCell result = 0x99;
    EXPECT_TRUE(HLLDispatch(38, args, &result));
    // Variable 0 is an int, so the string reader clears the old text instead of leaving it.
    EXPECT_STREQ(out.Get(), "");
    EXPECT_EQ(result, 0x99u);  // no result
    HLLCell nullOut[2] = {0, 0};
    // A null out string is accepted and the operation still succeeds.
    EXPECT_TRUE(HLLDispatch(38, nullOut, &result));

    EXPECT_TRUE(HLLDispatch(28, args, &result));
    EXPECT_TRUE(m_messages.GetMessages().empty());
    for (const Read& r : empty)
        check(r);
    out.Set("old");
    HLLCell outOfRange[2] = {5, reinterpret_cast<HLLCell>(&out)};
    EXPECT_TRUE(HLLDispatch(38, outOfRange, &result));
    // The out string is also cleared when there is no message at all.
    EXPECT_STREQ(out.Get(), "");
    EXPECT_TRUE(HLLDispatch(28, args, &result));  // pop on empty: nothing

    // Two messages are needed to show that operation 27 empties the whole queue, where operation
    // 28 takes one.
    m_messages.GetMessages().push_back(std::make_unique<CGUIMessage>(1, -1, 21));
    m_messages.GetMessages().push_back(std::make_unique<CGUIMessage>(2, -1, 21));
    EXPECT_TRUE(HLLDispatch(27, args, &result));
    EXPECT_TRUE(m_messages.GetMessages().empty());
}

}  // namespace
