// The part operations through the library's dispatcher: slot 0 and I0 are
// looked up in the controller stack, a missing part is made, part 0 gives
// the defaults.
#include <gtest/gtest.h>

#include <bit>

#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/gui_fixture.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

// A one-dimensional script array of n ints, floats and strings.
using partstest::CArray;

class PartOperationsDispatchTest : public testing::Test, public partstest::CGUIFixture {
protected:
    PartOperationsDispatchTest() { SetTargets({nullptr, &m_stack}); }
    ~PartOperationsDispatchTest() override { SetTargets({}); }

    HLLCell Op(int op, std::vector<HLLCell> args) {
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return result;
    }

    CGUIMessageList m_queue;
    CGUIControllerStack m_stack{&m_queue};
};

TEST_F(PartOperationsDispatchTest, LookupMakesThePartAndPartZeroGivesDefaults) {
    EXPECT_FALSE(m_stack.Exists(7));
    Op(44, {7, std::bit_cast<std::uint32_t>(12.5f), std::bit_cast<std::uint32_t>(3.0f)});
    EXPECT_TRUE(m_stack.Exists(7));
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(Op(46, {7}))), 12.5f);
    EXPECT_EQ(Op(52, {0}), 1u);
    EXPECT_EQ(Op(89, {0}), static_cast<std::uint32_t>(-1));
    EXPECT_EQ(Op(62, {9}), 255u);  // a new part's own value
    EXPECT_TRUE(m_stack.Exists(9));
}

// The program sets no operation stack: the part comes from the library's own.
TEST(PartOperationsLibraryStack, LookupUsesTheLibraryStackWhenNoneIsSet) {
    CGUIMessageList queue;
    CGUIControllerStack stack{&queue};
    SetTargets({&queue, &stack});
    HLLCell result = 0;
    std::vector<HLLCell> args{7, std::bit_cast<std::uint32_t>(12.5f), std::bit_cast<std::uint32_t>(3.0f)};
    EXPECT_TRUE(HLLDispatch(44, args.data(), &result));
    EXPECT_TRUE(stack.Exists(7));
    SetTargets({});
}

TEST_F(PartOperationsDispatchTest, SubOperationsLookUpI0) {
    CArray ints(3), floats(1), strings(1);
    ints.m_ints = {4, 5, 0};
    HLLCell args[4] = {57, reinterpret_cast<HLLCell>(&ints), reinterpret_cast<HLLCell>(&floats),
                       reinterpret_cast<HLLCell>(&strings)};
    HLLCell result = 0;
    ASSERT_TRUE(HLLDispatch(0, args, &result));
    EXPECT_EQ(result, 1u);
    ASSERT_TRUE(m_stack.Exists(5));
    EXPECT_EQ(m_stack.Get(5)->GetModel().m_parent, 4);
    args[0] = 60;
    ints.m_ints = {4, 0, 0};
    ASSERT_TRUE(HLLDispatch(0, args, &result));
    EXPECT_EQ(ints.m_ints[1], 1);
    // An int array too short for the sub-operation runs nothing.
    CArray shortInts(1);
    shortInts.m_ints = {4};
    args[1] = reinterpret_cast<HLLCell>(&shortInts);
    ASSERT_TRUE(HLLDispatch(0, args, &result));
    EXPECT_EQ(result, 1u);
}

}  // namespace
