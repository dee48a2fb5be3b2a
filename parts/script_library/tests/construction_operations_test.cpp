// Parts-view settings and the part-record operations beside them, through
// the library's dispatcher.
#include <gtest/gtest.h>

#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/construction_operations.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_parts_view.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;

using partstest::CArray;

// Runs the operations on a stack of its own, without creating an engine. Each test gets a fresh
// stack, so part numbers can repeat between tests.
class ConstructionOperationsTest : public testing::Test, public partstest::CGUIFixture {
public:
    ConstructionOperationsTest() { SetTargets({nullptr, &m_stack}); }
    // The targets are global and point at m_stack, so they are cleared before the members are
    // destroyed.
    ~ConstructionOperationsTest() override { SetTargets({}); }

    std::int32_t Op(int op, std::vector<std::int32_t> values) {
        std::vector<HLLCell> args;
        for (std::int32_t v : values)
            args.push_back(static_cast<std::uint32_t>(v));
        // Pads with zeros to at least four cells, so an operation that reads more arguments than a
        // test gives stays inside the vector; longer lists keep their length.
        args.resize(std::max<std::size_t>(args.size(), 4), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }

    // Declared before m_stack, which takes its address, and so destroyed after it.
    CGUIMessageList m_queue;
    CGUIControllerStack m_stack{&m_queue};
};

// Setter, getter, the value set, an optional state (-1: none), a new
// part's value (restart flags start at 1).
struct ConstructionPair {
    int set;
    int get;
    std::int32_t value;
    // -1 means the operations take no state argument, not that the state is -1.
    std::int32_t state;
    // Also written back once, to show that storing an equal value does not mark the model changed.
    std::int32_t fallback;
};

TEST_F(ConstructionOperationsTest, SettersReadBackAndMarkChanged) {
    // The restart flags start at 1, so their rows set 0; a value equal to the fallback could not
    // show a change.
    const std::vector<ConstructionPair> pairs = {
        {341, 350, 1, -1, 0}, {342, 351, 1, -1, 0}, {343, 352, 0, 0, 1},  {343, 352, 0, 3, 1},
        {344, 353, 1, -1, 0}, {348, 357, 77, 2, 0}, {348, 357, 12, 0, 0}, {349, 358, 1, -1, 0},
    };
    for (const ConstructionPair& p : pairs) {
        SCOPED_TRACE(testing::Message() << "op " << p.set << " state " << p.state);
        // Gives each row an untouched part: 343 with state 0 uses 3431 and with state 3 uses 3434,
        // while 341 without a state uses 3410.
        const std::int32_t part = p.set * 10 + p.state + 1;
        auto setArgs = [&](std::int32_t value) {
            return p.state < 0 ? std::vector<std::int32_t>{part, value}
                               : std::vector<std::int32_t>{part, value, p.state};
        };
        const auto getArgs =
            p.state < 0 ? std::vector<std::int32_t>{part} : std::vector<std::int32_t>{part, p.state};
        // Read before any setter runs, so this is the value of a new part.
        EXPECT_EQ(Op(p.get, getArgs), p.fallback);
        CGUIPartsView* view = GetPartsViewOf(m_stack.Get(part));
        ASSERT_NE(view, nullptr);
        // Cleared so that marks from making the part do not count for the checks below.
        view->GetModel().ClearChanged();
        Op(p.set, setArgs(p.fallback));
        EXPECT_FALSE(view->GetModel().IsChanged());
        Op(p.set, setArgs(p.value));
        EXPECT_TRUE(view->GetModel().IsChanged());
        EXPECT_EQ(Op(p.get, getArgs), p.value);
        // Part 0: false or 0, nothing made.
        auto zero = getArgs;
        zero[0] = 0;
        EXPECT_EQ(Op(p.get, zero), 0);
    }
}

// States outside 0..3 store nothing and read the default.
TEST_F(ConstructionOperationsTest, StatesOutsideTheSlotsDoNothing) {
    // The values just outside the range on both sides, and the largest int, where arithmetic on
    // the index would overflow.
    for (std::int32_t state : {-1, 4, 2147483647}) {
        SCOPED_TRACE(state);
        // 0 and 9 differ from the slots' starting values 1 and 0, so a stray write would show
        // below.
        Op(343, {5, 0, state});
        Op(348, {5, 9, state});
        // Gives 0 even though a valid slot would read 1 here.
        EXPECT_EQ(Op(352, {5, state}), 0);
        EXPECT_EQ(Op(357, {5, state}), 0);
        EXPECT_EQ(Op(359, {5, 0, 0, state}), 0);
        CGUIPartsView* view = GetPartsViewOf(m_stack.Get(5));
        // All four slots are checked, so a state clamped or wrapped into the range would be
        // noticed.
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(view->GetModel().GetRestart(s), 1);
            EXPECT_EQ(view->GetModel().GetSound(s), 0);
        }
    }
}

TEST_F(ConstructionOperationsTest, ParentFadeLinkAndViewState) {
    Op(345, {2, 1});
    EXPECT_EQ(Op(354, {2}), 1);
    // Closing a cycle is refused.
    Op(345, {1, 2});
    // Part 2 already has parent 1, so 1 keeps no parent and reads 0.
    EXPECT_EQ(Op(354, {1}), 0);
    EXPECT_EQ(Op(354, {0}), 0);

    // Set to a nonzero value first, because linking is expected to reset the fade factor.
    m_stack.Get(3)->GetModel().m_fadeFactor = 0.5f;
    Op(347, {3, 4});
    EXPECT_EQ(Op(356, {3}), 4);
    EXPECT_EQ(m_stack.Get(3)->GetModel().m_fadeFactor, 0.0f);

    // The view's own SetState and GetState, on a recording view.
    UseFakePartsView();
    // The fake has to be chosen before the view is made.
    m_stack.Get(6)->MakePartsView();
    Op(346, {6, 2});
    EXPECT_EQ(Op(355, {6}), 2);
    EXPECT_EQ(Op(355, {0}), 0);
}

// Steps of a state slot: create steps empty the list first, a negative
// clip value changes nothing, states outside 0..3 answer false.
TEST_F(ConstructionOperationsTest, ConstructionStepList) {
    // Sub-operation 158 takes the part and the state and writes the count to I2; the -7 there
    // would show if nothing was written.
    auto count = [this](std::int32_t state) {
        CArray ints(3), floats(1), strings(1);
        ints.m_ints = {9, state, -7};
        EXPECT_EQ(HLLDispatchEx(158, &ints, &floats, &strings), 1);
        return ints.m_ints[2];
    };
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Op(322, {9, k, k, 4, 4, 255, 0, 0, 1}), 1);
    EXPECT_EQ(count(1), 3);
    // A create step: the three steps before it are dropped and it becomes the first of a new list.
    EXPECT_EQ(Op(319, {9, 16, 16, 1}), 1);
    EXPECT_EQ(count(1), 1);
    EXPECT_EQ(Op(333, {9, 0, 0, 15, 15, 1, 2, 3, 4, 1}), 1);
    EXPECT_EQ(count(1), 2);
    // The neighbouring slot stays empty, so steps go to the state given.
    EXPECT_EQ(count(2), 0);

    EXPECT_EQ(Op(337, {9, 1, 2, 3, 4, 1}), 1);
    // The call still answers 1, but none of 5, 6 and 7 is stored: the rectangle read below is 1,
    // 2, 3, 4.
    EXPECT_EQ(Op(337, {9, 5, 6, 7, -1, 1}), 1);
    CArray rect(6), floats(1), strings(1);
    rect.m_ints = {9, 0, 0, 0, 0, 1};
    HLLDispatchEx(161, &rect, &floats, &strings);
    EXPECT_EQ(rect.m_ints, (std::vector<int>{9, 1, 2, 3, 4, 1}));
    // No part: the rectangle elements stay.
    rect.m_ints = {0, 8, 8, 8, 8, 1};
    HLLDispatchEx(161, &rect, &floats, &strings);
    EXPECT_EQ(rect.m_ints, (std::vector<int>{0, 8, 8, 8, 8, 1}));

    for (std::int32_t state : {-1, 4, 2147483647}) {
        EXPECT_EQ(Op(319, {9, 16, 16, state}), 0);
        EXPECT_EQ(Op(318, {9, state}), 0);
        EXPECT_EQ(count(state), 0);
    }
    // The refused create steps did not empty slot 1.
    EXPECT_EQ(count(1), 2);
    // 318 empties the list of a valid state and answers 1; for part 0 it answers 0.
    EXPECT_EQ(Op(318, {9, 1}), 1);
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(Op(318, {0, 1}), 0);
}

}  // namespace
