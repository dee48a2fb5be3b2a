// Multi-line text box and layout box operations through the library's
// dispatcher.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "foundation/app.h"
#include "foundation/contracts/guid.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/script_library/tests/error_boxes.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;
using partstest::CArray;

using partstest::F;
using partstest::I;

using partstest::CBoxes;

// The fixture sends script calls through HLLDispatch with its own controller stack as the target.
// Widgets are then inspected either by the getter operations or directly in m_stack, so a test can
// tell what the script sees from what the part holds.
class MultiLayoutOperationsTest : public testing::Test, public partstest::CGUIFixture {
protected:
    // The views are registered before any operation runs, because operations make widgets of these
    // kinds on demand. m_boxes takes the main system's place, so the message for an invalid part
    // number lands in m_shown, where a test can count it.
    MultiLayoutOperationsTest() {
        CGUIScrollbarView::RegisterBoth();
        CGUIMultiTextBoxView::Register();
        CGUILayoutBoxView::Register();
        SetTargets({nullptr, &m_stack});
        mainsystem::Create();
        mainsystem::Register(static_cast<IMainSystem*>(&m_boxes));
    }
    ~MultiLayoutOperationsTest() override {
        mainsystem::Destroy();
        SetTargets({});
    }

    // Pads the arguments with zeros to at least 12 cells, so an operation that reads more slots
    // than the test lists stays within the vector. The result starts as 0x5A5A, so one that is
    // never written comes back as 23130 and not as a plausible 0.
    std::int32_t Op(int op, std::vector<HLLCell> args) {
        args.resize(std::max<std::size_t>(args.size(), 12), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    // Runs a sub-operation through operation 0. The int array carries both the input and the
    // answer, so the whole array is returned: a getter called with {part, -1} leaves its value in
    // element 1.
    std::vector<int> Sub(int sub, std::vector<int> ints) {
        CArray in(static_cast<int>(ints.size())), floats(1), strings(1);
        in.m_ints = ints;
        HLLCell args[4] = {I(sub), reinterpret_cast<HLLCell>(&in), reinterpret_cast<HLLCell>(&floats),
                           reinterpret_cast<HLLCell>(&strings)};
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(0, args, &result)) << sub;
        return in.m_ints;
    }
    // Each string has its own heap allocation, so the address inside a cell stays valid when
    // m_texts grows. The strings live as long as the fixture.
    HLLCell Text(const std::string& text) {
        m_texts.push_back(std::make_unique<common::CStringWrapper>(text));
        return reinterpret_cast<HLLCell>(m_texts.back().get());
    }
    // The out string starts as "kept", which separates an operation that leaves it alone from one
    // that writes an empty text.
    std::string ReadText(int op, std::int32_t part) {
        common::CStringWrapper out("kept");
        Op(op, {I(part), reinterpret_cast<HLLCell>(&out)});
        return out.Get();
    }
    int Kind(std::int32_t part) { return m_stack.Get(part)->GetView()->GetViewKind(); }
    // The cast gives null when the part currently has another kind of view, so an operation of the
    // right kind must have run on the part first.
    CGUIMultiTextBoxView* Multi(int part) { return dynamic_cast<CGUIMultiTextBoxView*>(m_stack.Get(part)->GetView()); }
    CGUILayoutBoxView* Layout(int part) { return dynamic_cast<CGUILayoutBoxView*>(m_stack.Get(part)->GetView()); }

    CBoxes m_boxes;
    CGUIMessageList m_queue;
    // Holds the address of m_queue, so the queue has to be declared first; it is then also
    // destroyed after the stack.
    CGUIControllerStack m_stack{&m_queue};
    std::vector<std::unique_ptr<common::CStringWrapper>> m_texts;
};

// Setter op (or sub-op), getter, values set, the value read back, a new
// widget's value, what part 0 gives, the kind the pair makes.
struct LayoutPair {
    int set;
    int get;
    std::vector<std::int32_t> values;
    std::int32_t readBack;
    std::int32_t fallback;
    std::int32_t noPart;
    int kind;
};

TEST_F(MultiLayoutOperationsTest, SettersAndGettersInPairs) {
    // The first row traced: getter 248 on new part 1 gives 2000, setter 247 stores 5, 248 then
    // gives 5, and 248 on part 0 gives 0. Setters with several values have one row for each
    // getter, so 249 with {-3, 300, 7} is read back by 250, 251 and 252.
    const std::vector<LayoutPair> ops = {
        {247, 248, {5}, 5, 2000, 0, kViewMultiTextBox},
        {247, 248, {-1}, -1, 2000, 0, kViewMultiTextBox},
        {249, 250, {-3, 300, 7}, -3, 200, 0, kViewMultiTextBox},
        {249, 251, {-3, 300, 7}, 300, 200, 0, kViewMultiTextBox},
        {249, 252, {-3, 300, 7}, 7, 200, 0, kViewMultiTextBox},
        {255, 256, {2}, 2, 1, 0, kViewLayoutBox},
        {255, 256, {7}, 7, 1, 0, kViewLayoutBox},
        {257, 258, {1, 40}, 1, 0, 0, kViewLayoutBox},
        {257, 259, {0, 40}, 40, 200, 0, kViewLayoutBox},
        {260, 261, {9}, 9, 1, 1, kViewLayoutBox},
        {260, 261, {0}, 0, 1, 1, kViewLayoutBox},
    };
    // The number goes up before each row and runs on into the second table: parts 1 to 11 serve
    // the operations and 12 to 17 the sub-operations. Every row thus starts on an unused part and
    // sees the real default.
    std::int32_t part = 0;
    for (const LayoutPair& p : ops) {
        SCOPED_TRACE(testing::Message() << "op " << p.set << "/" << p.get);
        ++part;
        EXPECT_EQ(Op(p.get, {I(part)}), p.fallback);
        // Nothing has been set yet, so the getter alone must have made the widget of this kind.
        EXPECT_EQ(Kind(part), p.kind);
        std::vector<HLLCell> args = {I(part)};
        for (std::int32_t v : p.values)
            args.push_back(I(v));
        Op(p.set, args);
        EXPECT_EQ(Op(p.get, {I(part)}), p.readBack);
        EXPECT_EQ(Op(p.get, {I(0)}), p.noPart);
    }
    // Sub-operations: I1 in, I1 out.
    const std::vector<LayoutPair> subs = {
        {87, 88, {77}, 77, 0, 0, kViewMultiTextBox},     {89, 90, {-8}, -8, 0, 0, kViewMultiTextBox},
        {91, 92, {1, 2, 3, 4}, 1, 0, 0, kViewLayoutBox}, {91, 93, {1, 2, 3, 4}, 2, 0, 0, kViewLayoutBox},
        {91, 94, {1, 2, 3, 4}, 3, 0, 0, kViewLayoutBox}, {91, 95, {1, 2, 3, 4}, 4, 0, 0, kViewLayoutBox},
    };
    for (const LayoutPair& p : subs) {
        SCOPED_TRACE(testing::Message() << "sub " << p.set << "/" << p.get);
        ++part;
        // The -1 is overwritten by the getter; an answer that was never written would not match
        // the expected default of 0.
        EXPECT_EQ(Sub(p.get, {part, -1})[1], p.fallback);
        EXPECT_EQ(Kind(part), p.kind);
        std::vector<int> in = {part};
        in.insert(in.end(), p.values.begin(), p.values.end());
        Sub(p.set, in);
        EXPECT_EQ(Sub(p.get, {part, -1})[1], p.readBack);
        EXPECT_EQ(Sub(p.get, {0, -1})[1], p.noPart);
    }
}

TEST_F(MultiLayoutOperationsTest, GroupedSettersStoreTogetherAndRefreshOnce) {
    // 257 and sub-operation 91 store every value when any one differs; the
    // layout box hears one refresh per change (counted while deferred).
    Op(257, {I(1), I(0), I(200)});
    // 0 and 200 are the values a new layout box already has, so the call above is the case where
    // nothing differs. The next two calls change just the first value, then just the second.
    EXPECT_EQ(Op(258, {I(1)}), 0);
    Op(257, {I(1), I(1), I(200)});
    EXPECT_EQ(Op(258, {I(1)}), 1);
    Op(257, {I(1), I(1), I(-5)});
    EXPECT_EQ(Op(259, {I(1)}), -5);
    // Only the last of the four values differs from the new widget's zeros, and in the next call
    // only the first differs from what is stored.
    Sub(91, {1, 0, 0, 0, 9});
    EXPECT_EQ(Sub(95, {1, -1})[1], 9);
    Sub(91, {1, 6, 0, 0, 9});
    EXPECT_EQ(Sub(92, {1, -1})[1], 6);
    EXPECT_EQ(Sub(95, {1, -1})[1], 9);
    // Too few elements run nothing.
    Sub(91, {1, 7, 7, 7});
    // Sub-operation 91 needs five elements, the part and four values. With four, none of the 7s is
    // stored and the earlier 6 remains.
    EXPECT_EQ(Sub(92, {1, -1})[1], 6);
}

TEST_F(MultiLayoutOperationsTest, TextsStylesAndTheInvalidPart) {
    // 245 over the maximum keeps the first maximum-length characters; 247
    // cuts the current text.
    Op(247, {I(1), I(4)});
    Op(245, {I(1), Text(common::SJ("ab日本語"))});
    // The maximum counts characters, not bytes: a, b and two kanji make 4, although each kanji
    // takes two bytes in Shift-JIS.
    EXPECT_EQ(ReadText(246, 1), common::SJ("ab日本"));
    Op(247, {I(1), I(3)});
    EXPECT_EQ(ReadText(246, 1), common::SJ("ab日"));
    Op(245, {I(1), Text("a\nb")});
    // The line break counts as a character here, so the text just fits the maximum of 3 and comes
    // back whole.
    EXPECT_EQ(ReadText(246, 1), "a\nb");
    EXPECT_EQ(ReadText(246, 0), "kept");
    // 253 stores the base name and its derived names; 254 reads the base.
    Op(253, {I(1), Text("mt")});
    EXPECT_EQ(ReadText(254, 1), "mt");
    EXPECT_EQ(Multi(1)->GetModel().GetVScrollbarCGName(), common::SJ("mt／縦スクロール"));
    EXPECT_EQ(Multi(1)->GetModel().GetBackgroundCGName(), common::SJ("mt／背景"));
    // 242 sets the size, not the font size.
    Op(242, {I(1), I(300), I(40)});
    EXPECT_EQ(Multi(1)->GetWidth(1), 300);
    EXPECT_EQ(Multi(1)->GetModel().GetTextProperty().m_fontSize, 16);
    // 243 and 244: the ten style slots; nothing written when one is null.
    Op(243, {I(1), I(3), I(20), I(-4), I(128), I(999), F(1.5f), I(1), I(2), I(3), F(2.5f)});
    std::int32_t out[8] = {};
    float bold = 0, edge = 0;
    // The cells follow the order of operation 243: the part, five ints, a float, three ints and a
    // float.
    std::vector<HLLCell> refs = {I(1)};
    for (int k = 0; k < 5; ++k)
        refs.push_back(reinterpret_cast<HLLCell>(&out[k]));
    refs.push_back(reinterpret_cast<HLLCell>(&bold));
    for (int k = 5; k < 8; ++k)
        refs.push_back(reinterpret_cast<HLLCell>(&out[k]));
    refs.push_back(reinterpret_cast<HLLCell>(&edge));
    auto withNull = refs;
    // Cell 4 is the slot of out[3]. out[0] comes before it and must still be 0, which shows that
    // the slots are checked before the first write.
    withNull[4] = 0;
    Op(244, withNull);
    EXPECT_EQ(out[0], 0);
    Op(244, refs);
    // The third to fifth values are limited to 0 to 255: -4 is read back as 0, 128 is unchanged
    // and 999 becomes 255.
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{3, 20, 0, 128, 255, 1, 2, 3}));
    EXPECT_EQ(bold, 1.5f);
    EXPECT_EQ(edge, 2.5f);

    // Part 0: the invalid-number message, then 261 gives 1 and the rest 0.
    const std::size_t before = m_boxes.m_shown.size();
    EXPECT_EQ(Op(261, {I(0)}), 1);
    EXPECT_EQ(m_boxes.m_shown.size(), before + 1);
    EXPECT_EQ(Op(256, {I(-3)}), 0);
    // A part of another kind is made the kind the operation serves.
    Op(255, {I(1), I(2)});
    EXPECT_EQ(Kind(1), kViewLayoutBox);
    // Even a getter replaces a view of the wrong kind. The text "a\nb" went with the first text
    // box, so the new one is empty.
    EXPECT_EQ(ReadText(246, 1), "");
    EXPECT_EQ(Kind(1), kViewMultiTextBox);
}

}  // namespace
