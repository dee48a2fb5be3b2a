// Scroll-bar, list-box and combo-box operations through the library's
// dispatcher.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;
using partstest::CArray;

using partstest::F;
using partstest::I;

// Calls go in through HLLDispatch as raw cells, just as a script's would. The effects are then
// checked through the getters, the real widgets in m_stack or the messages in m_queue.
class ScrollListOperationsTest : public testing::Test, public partstest::CGUIFixture {
protected:
    // The widget kinds are registered before any operation runs, because an operation makes the
    // widget it needs on first use. The library gets no queue of its own here; the stack was
    // already built with m_queue, and the message check at the end of the file reads that one.
    ScrollListOperationsTest() {
        UseRealWidgets();
        CGUIScrollbarView::RegisterBoth();
        CGUIListBoxView::Register();
        CGUIComboBoxView::Register();
        SetTargets({nullptr, &m_stack});
    }
    // The destructor body runs before the members are destroyed, so the library drops its pointer
    // while m_stack still exists.
    ~ScrollListOperationsTest() override { SetTargets({}); }

    std::int32_t Op(int op, std::vector<HLLCell> args) {
        // Short calls are padded with zero cells, so an operation that takes more arguments than
        // the test gave reads zeros instead of memory past the vector.
        args.resize(std::max<std::size_t>(args.size(), 12), 0);
        // A marker no test expects: an operation that leaves its result unset shows up as 0x5A5A
        // and not as a plausible 0.
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    // A float result travels as its bit pattern in the low 32 bits. A numeric conversion would
    // give 1065353216 for 1.0f, so the bits are reinterpreted instead.
    float FloatOp(int op, std::int32_t part) { return std::bit_cast<float>(static_cast<std::uint32_t>(Op(op, {I(part)}))); }
    // Operation 0 is the entry to the sub-operations: its cells are the sub-number and the
    // addresses of an int, a float and a text array. Results come back in the same int array, so
    // the returned vector is the input with the written elements changed.
    std::vector<int> Sub(int sub, std::vector<int> ints) {
        CArray in(static_cast<int>(ints.size())), floats(1), strings(1);
        in.m_ints = ints;
        HLLCell args[4] = {I(sub), reinterpret_cast<HLLCell>(&in), reinterpret_cast<HLLCell>(&floats),
                           reinterpret_cast<HLLCell>(&strings)};
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(0, args, &result)) << sub;
        return in.m_ints;
    }
    HLLCell Text(const std::string& text) {
        // The cell carries only an address, so the fixture owns the text until the test ends. The
        // unique_ptr keeps that address fixed when the vector grows.
        m_texts.push_back(std::make_unique<common::CStringWrapper>(text));
        return reinterpret_cast<HLLCell>(m_texts.back().get());
    }
    // A text output in slot `slot` (after the part and `before`).
    std::string ReadText(int op, std::int32_t part, std::vector<HLLCell> before = {}) {
        // The starting text tells an output that was left alone ("kept") from one that was set to
        // an empty string.
        common::CStringWrapper out("kept");
        std::vector<HLLCell> args = {I(part)};
        args.insert(args.end(), before.begin(), before.end());
        args.push_back(reinterpret_cast<HLLCell>(&out));
        Op(op, args);
        return out.Get();
    }
    // Needs a part that already has a view, so call it after an operation has made one.
    int Kind(std::int32_t part) { return m_stack.Get(part)->GetView()->GetViewKind(); }

    CGUIMessageList m_queue;
    // Must stay below m_queue: the stack is constructed with the queue's address and has to be
    // destroyed first.
    CGUIControllerStack m_stack{&m_queue};
    std::vector<std::unique_ptr<common::CStringWrapper>> m_texts;
};

// Setter op, getter op, values set, the value read back, a new widget's
// value, the kind the pair makes.
struct ScrollListPair {
    int set;
    int get;
    std::vector<std::int32_t> values;
    std::int32_t readBack;
    std::int32_t fallback;
    int kind;
};

TEST_F(ScrollListOperationsTest, SettersAndGettersInPairs) {
    std::vector<ScrollListPair> pairs;
    // The two scroll-bar columns share their rows, 21 apart.
    for (auto [base, kind] : {std::pair{152, kViewVScrollbar}, std::pair{173, kViewHScrollbar}}) {
        // The first two numbers are offsets from the column's base. The row {5, 7} stands for
        // operations 157 and 159 on the vertical bar and for 178 and 180 on the horizontal one.
        const std::vector<ScrollListPair> bar = {
            {0, 2, {31}, 31, 0, kind},   {1, 3, {32}, 32, 0, kind},      {5, 7, {10}, 10, 24, kind},
            {6, 8, {0}, 0, 24, kind},    {9, 14, {500}, 500, 100, kind}, {10, 15, {-5}, -5, 1, kind},
            {11, 16, {60}, 60, 0, kind}, {13, 18, {7}, 7, 1, kind},
        };
        // Taken by value, so that adding the base changes a copy and leaves the table as written.
        for (ScrollListPair p : bar) {
            p.set += base;
            p.get += base;
            pairs.push_back(p);
        }
    }
    // Operation 210 appears twice to show that 20 is kept while 0 is raised to 1. A setter of two
    // values gets a row per getter: 212 stores 5 and 6, 213 reads the 5 and 214 the 6.
    const std::vector<ScrollListPair> lists = {
        {210, 211, {20}, 20, 16, kViewListBox},   {210, 211, {0}, 1, 16, kViewListBox},
        {212, 213, {5, 6}, 5, 8, kViewListBox},   {212, 214, {5, 6}, 6, 2, kViewListBox},
        {217, 218, {3}, 3, 0, kViewListBox},      {233, 234, {-1, 9}, -1, 8, kViewComboBox},
        {233, 235, {-1, 9}, 9, 2, kViewComboBox},
    };
    pairs.insert(pairs.end(), lists.begin(), lists.end());
    std::int32_t part = 0;
    for (const ScrollListPair& p : pairs) {
        SCOPED_TRACE(testing::Message() << "op " << p.set << "/" << p.get);
        // Each row gets a part that nothing has touched, because the first read must show a new
        // widget's value. That read also creates the widget, which is why the kind can be checked
        // before anything is set.
        ++part;
        EXPECT_EQ(Op(p.get, {I(part)}), p.fallback);
        EXPECT_EQ(Kind(part), p.kind);
        std::vector<HLLCell> args = {I(part)};
        for (std::int32_t v : p.values)
            args.push_back(I(v));
        Op(p.set, args);
        EXPECT_EQ(Op(p.get, {I(part)}), p.readBack);
        // Part 0 answers 0 and not the new widget's value; operation 211, for instance, gives 16
        // for a new list box but 0 here.
        EXPECT_EQ(Op(p.get, {I(0)}), 0);
    }
    // The rate, and its default for no part.
    Op(163, {I(90), I(45)});
    // Part 90 is a new bar with the defaults from the table above, 100 from operation 166 and 1
    // from 167. Its range is therefore 100 - 1 = 99, and position 45 gives 45/99.
    EXPECT_EQ(FloatOp(169, 90), 45.0f / 99.0f);
    EXPECT_EQ(FloatOp(190, 0), 0.0f);
    EXPECT_EQ(Op(226, {I(0)}), -1);
    // Spare values: I1 in, I1 out.
    for (auto [set, get] : {std::pair{83, 84}, std::pair{85, 86}}) {
        SCOPED_TRACE(set);
        ++part;
        // The element goes in as -1, so a 0 coming back proves that the getter wrote it.
        EXPECT_EQ(Sub(get, {part, -1})[1], 0);
        Sub(set, {part, 77});
        EXPECT_EQ(Sub(get, {part, -1})[1], 77);
        EXPECT_EQ(Sub(get, {0, -1})[1], 0);
    }
}

TEST_F(ScrollListOperationsTest, ScrollBarEdgeCases) {
    // A total below the position moves it down to the new range.
    Op(162, {I(1), I(10)});
    Op(163, {I(1), I(80)});
    Op(161, {I(1), I(50)});
    // The range is the total less the value set by 162: 50 - 10 = 40. Position 80 is pulled down
    // to 40, which makes the rate 40/40 = 1.
    EXPECT_EQ(Op(168, {I(1)}), 40);
    EXPECT_EQ(FloatOp(169, 1), 1.0f);
    // Rate 2.0: rate 1, the position at the range.
    Op(185, {I(2), I(10)});
    Op(185, {I(2), I(0)});
    Op(183, {I(2), I(10)});
    Op(185, {I(2), F(2.0f)});
    EXPECT_EQ(FloatOp(190, 2), 1.0f);
    // The total is still the default 100 and 183 set 10, so the range is 100 - 10 = 90, and the
    // rate held at 1 puts the position there.
    EXPECT_EQ(Op(189, {I(2)}), 90);
    // 156 then 177: the other column resets the part.
    Op(156, {I(3), I(30), I(200)});
    Op(165, {I(3), I(9)});
    Op(177, {I(3), I(300), I(20)});
    EXPECT_EQ(Kind(3), kViewHScrollbar);
    // Operation 170 belongs to the vertical column, so even this read turns the part back into a
    // vertical bar. The 9 stored by 165 went with the earlier widget, and a new bar's 1 is
    // returned.
    EXPECT_EQ(Op(170, {I(3)}), 1);
    EXPECT_EQ(Kind(3), kViewVScrollbar);
    // The CG name and its read-back; none for part 0.
    Op(192, {I(4), Text("sb")});
    EXPECT_EQ(ReadText(193, 4), "sb");
    EXPECT_EQ(ReadText(193, 0), "kept");
}

TEST_F(ScrollListOperationsTest, ListAndComboEdgeCases) {
    // 209 with a negative side keeps the old size.
    Op(209, {I(1), I(100), I(-1)});
    auto* list = dynamic_cast<CGUIListBoxView*>(m_stack.Get(1)->GetView());
    ASSERT_NE(list, nullptr);
    // The negative height rejects the pair as a whole: the valid width of 100 is not taken either,
    // and the default 200 stays until the next call gives two usable sides.
    EXPECT_EQ(list->GetWidth(1), 200);
    Op(209, {I(1), I(100), I(80)});
    EXPECT_EQ(list->GetWidth(1), 100);
    // Items: 219 keeps the selection, 220 clamps, 223 reads (empty outside).
    for (const char* item : {"a", "b", "c"})
        Op(219, {I(1), Text(item)});
    Op(230, {I(1), I(2)});
    Op(219, {I(1), Text("d")});
    // Index 2 is "c", and "d" is added behind it, so the selection does not move.
    EXPECT_EQ(Op(231, {I(1)}), 2);
    Op(220, {I(1), I(99), Text("end")});
    Op(220, {I(1), I(-5), Text("front")});
    // The list had four items. Index 99 becomes the end and -5 becomes 0, which gives front, a, b,
    // c, d, end; the reads below check both ends and the first index past them.
    EXPECT_EQ(Op(222, {I(1)}), 6);
    EXPECT_EQ(ReadText(223, 1, {I(0)}), "front");
    EXPECT_EQ(ReadText(223, 1, {I(5)}), "end");
    EXPECT_EQ(ReadText(223, 1, {I(6)}), "");
    Op(221, {I(1), I(9), Text("x")});
    Op(221, {I(1), I(1), Text("A")});
    EXPECT_EQ(ReadText(223, 1, {I(1)}), "A");
    // 226 after 230 is the row under the cursor at the last frame, not the selection.
    Op(230, {I(1), I(3)});
    // No frame has been run in this test, so there is no row under the cursor: 226 gives -1 and
    // 227 an empty text, while 231 reports the selected row 3.
    EXPECT_EQ(Op(226, {I(1)}), -1);
    EXPECT_EQ(ReadText(227, 1), "");
    EXPECT_EQ(Op(231, {I(1)}), 3);
    Op(224, {I(1), I(0)});
    // The selection is dropped although 224 was given index 0 and the selected row was 3.
    EXPECT_EQ(Op(231, {I(1)}), -1);
    Op(225, {I(1)});
    EXPECT_EQ(Op(222, {I(1)}), 0);
    // Texts and styles of both kinds.
    Op(215, {I(1), Text("bg")});
    EXPECT_EQ(ReadText(216, 1), "bg");
    Op(236, {I(2), Text("field")});
    Op(238, {I(2), Text("shown")});
    EXPECT_EQ(ReadText(237, 2), "field");
    EXPECT_EQ(ReadText(239, 2), "shown");
    EXPECT_EQ(ReadText(239, 0), "kept");
    for (auto [set, get, part] : {std::tuple{228, 229, 1}, std::tuple{240, 241, 2}}) {
        SCOPED_TRACE(set);
        // In the colours -4 is raised to 0 and 999 lowered to 255, while 128 passes unchanged; the
        // two float cells carry bit patterns made by F.
        Op(set, {I(part), I(3), I(20), I(-4), I(128), I(999), F(1.5f), I(1), I(2), I(3), F(2.5f)});
        std::int32_t out[8] = {};
        float bold = 0, edge = 0;
        std::vector<HLLCell> refs = {I(part)};
        // The references must follow the setter's order, which is five ints, a float, three ints,
        // a float. That is why out is filled in two runs with bold between them.
        for (int k = 0; k < 5; ++k)
            refs.push_back(reinterpret_cast<HLLCell>(&out[k]));
        refs.push_back(reinterpret_cast<HLLCell>(&bold));
        for (int k = 5; k < 8; ++k)
            refs.push_back(reinterpret_cast<HLLCell>(&out[k]));
        refs.push_back(reinterpret_cast<HLLCell>(&edge));
        auto withNull = refs;
        // Cell 0 is the part, so cell 4 is the reference to out[3]. With that one null the getter
        // writes nothing at all: out[0], whose reference is valid and comes earlier, still holds 0
        // and not 3.
        withNull[4] = 0;
        Op(get, withNull);
        EXPECT_EQ(out[0], 0);
        Op(get, refs);
        EXPECT_EQ(std::vector<std::int32_t>(out, out + 8), (std::vector<std::int32_t>{3, 20, 0, 128, 255, 1, 2, 3}));
        EXPECT_EQ(bold, 1.5f);
        EXPECT_EQ(edge, 2.5f);
    }
    // Op 230 tells the index as given.
    Op(219, {I(3), Text("only")});
    // Earlier operations may have queued messages; with the queue emptied, the single one counted
    // below comes from operation 230.
    m_queue.GetMessages().clear();
    Op(230, {I(3), I(50)});
    ASSERT_EQ(m_queue.GetMessages().size(), 1u);
    EXPECT_EQ(m_queue.GetMessages()[0]->m_kind, 24);
    // The list holds one item, yet the message carries 50 and not an index clamped to the list.
    EXPECT_EQ(m_queue.GetMessages()[0]->m_variables[0].m_int, 50);
}

}  // namespace
