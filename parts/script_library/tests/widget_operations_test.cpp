// Push-button, check-box and radio-button-box operations through the
// library's dispatcher.
#include <gtest/gtest.h>

#include <bit>
#include <memory>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/gui_fixture.h"
#include "parts/tests/sprite_fixture.h"
#include "script_vm/vm_interface.h"

namespace {

using namespace partsengine;
using kolm3vm::HLLCell;
using partstest::CArray;

using partstest::F;
using partstest::I;

class WidgetOperationsTest : public testing::Test, public partstest::CGUIFixture {
protected:
    WidgetOperationsTest() {
        UseRealWidgets();
        SetTargets({nullptr, &m_stack});
    }
    ~WidgetOperationsTest() override { SetTargets({}); }

    std::int32_t Op(int op, std::vector<HLLCell> args) {
        args.resize(std::max<std::size_t>(args.size(), 12), 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    // Sub-operation with ints I0.. (the outputs read back from the array).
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
        m_texts.push_back(std::make_unique<common::CStringWrapper>(text));
        return reinterpret_cast<HLLCell>(m_texts.back().get());
    }
    std::string ReadText(int op, std::int32_t part) {
        common::CStringWrapper out("kept");
        Op(op, {I(part), reinterpret_cast<HLLCell>(&out)});
        return out.Get();
    }
    int Kind(std::int32_t part) { return m_stack.Get(part)->GetView()->GetViewKind(); }

    CGUIMessageList m_queue;
    CGUIControllerStack m_stack{&m_queue};
    std::vector<std::unique_ptr<common::CStringWrapper>> m_texts;
};

// Setter op, getter op (or -1 for a sub-operation pair), values set, the
// value read back, a new widget's value.
struct WidgetPair {
    int set;
    int get;
    std::vector<std::int32_t> values;
    std::int32_t readBack;
    std::int32_t fallback;
    int kind;
};

TEST_F(WidgetOperationsTest, SettersAndGettersInPairs) {
    const std::vector<WidgetPair> pairs = {
        {112, 53, {64, 24}, 64, 200, kViewButton},  // size, read as the width
        {113, 114, {1}, 1, 0, kViewButton},
        {115, 116, {0}, 0, 1, kViewButton},
        {117, 118, {1}, 1, 0, kViewButton},
        {119, 120, {-5, 300, 7}, -5, 200, kViewButton},  // stored as set
        {119, 121, {-5, 300, 7}, 300, 200, kViewButton},
        {119, 122, {-5, 300, 7}, 7, 200, kViewButton},
        {125, 127, {31}, 31, 0, kViewButton},
        {126, 128, {32}, 32, 0, kViewButton},
        {133, 53, {20, 18}, 20, 16, kViewCheckBox},
        {134, 135, {1}, 1, 0, kViewCheckBox},
        {136, 137, {1}, 1, 0, kViewCheckBox},
        {138, 139, {1, 2, 3}, 1, 200, kViewCheckBox},
        {138, 140, {1, 2, 3}, 2, 200, kViewCheckBox},
        {138, 141, {1, 2, 3}, 3, 200, kViewCheckBox},
        {144, 146, {41}, 41, 0, kViewCheckBox},
        {145, 147, {42}, 42, 0, kViewCheckBox},
    };
    std::int32_t part = 1;
    for (const WidgetPair& p : pairs) {
        SCOPED_TRACE(testing::Message() << "op " << p.set << "/" << p.get);
        ++part;
        // Op 53 reads any view's width: the part is made the widget first.
        if (p.get == 53)
            Op(p.set == 112 ? 114 : 135, {I(part)});
        EXPECT_EQ(Op(p.get, {I(part)}), p.fallback);
        EXPECT_EQ(Kind(part), p.kind);
        std::vector<HLLCell> args = {I(part)};
        for (std::int32_t v : p.values)
            args.push_back(I(v));
        Op(p.set, args);
        EXPECT_EQ(Op(p.get, {I(part)}), p.readBack);
        EXPECT_EQ(Op(p.get, {I(0)}), 0);
    }
    // The sub-operation pairs: I1 in, I1 out (0 for part 0).
    const std::vector<std::vector<int>> subs = {{63, 64, 9, 5},  {65, 66, -3, 0}, {67, 68, 4, 0},  {71, 72, 2, 4},
                                                {73, 74, 1, 0},  {75, 76, 6, 0},  {77, 78, 7, 0}};
    for (const auto& s : subs) {
        SCOPED_TRACE(testing::Message() << "sub " << s[0]);
        ++part;
        EXPECT_EQ(Sub(s[1], {part, -1})[1], s[3]);
        Sub(s[0], {part, s[2]});
        EXPECT_EQ(Sub(s[1], {part, -1})[1], s[2]);
        EXPECT_EQ(Sub(s[1], {0, -1})[1], 0);
    }
    // The check box size as drawn.
    ++part;
    Op(133, {I(part), I(21), I(13)});
    EXPECT_EQ(Sub(69, {part, 0})[1], 21);
    EXPECT_EQ(Sub(70, {part, 0})[1], 13);
}

TEST_F(WidgetOperationsTest, TextsAndStyles) {
    Op(129, {I(1), Text("btn")});
    Op(131, {I(1), Text("OK")});
    Op(148, {I(2), Text("chk")});
    Op(150, {I(2), Text("Sound")});
    EXPECT_EQ(ReadText(130, 1), "btn");
    EXPECT_EQ(ReadText(132, 1), "OK");
    EXPECT_EQ(ReadText(149, 2), "chk");
    EXPECT_EQ(ReadText(151, 2), "Sound");
    EXPECT_EQ(ReadText(132, 0), "kept");
    for (auto [set, get, part] : {std::tuple{123, 124, 1}, std::tuple{142, 143, 2}}) {
        SCOPED_TRACE(set);
        Op(set, {I(part), I(3), I(20), I(-4), I(128), I(999), F(1.5f), I(1), I(2), I(3), F(2.5f)});
        std::int32_t out[8] = {};
        float bold = 0, edge = 0;
        std::vector<HLLCell> refs = {I(part)};
        for (int k = 0; k < 5; ++k)
            refs.push_back(reinterpret_cast<HLLCell>(&out[k]));
        refs.push_back(reinterpret_cast<HLLCell>(&bold));
        for (int k = 5; k < 8; ++k)
            refs.push_back(reinterpret_cast<HLLCell>(&out[k]));
        refs.push_back(reinterpret_cast<HLLCell>(&edge));
        // One null reference: nothing is written.
        auto withNull = refs;
        withNull[4] = 0;
        Op(get, withNull);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(bold, 0.0f);
        Op(get, refs);
        EXPECT_EQ(std::vector<std::int32_t>(out, out + 8), (std::vector<std::int32_t>{3, 20, 0, 128, 255, 1, 2, 3}));
        EXPECT_EQ(bold, 1.5f);
        EXPECT_EQ(edge, 2.5f);
        refs[0] = I(0);
        out[0] = 77;
        Op(get, refs);
        EXPECT_EQ(out[0], 77);
    }
}

TEST_F(WidgetOperationsTest, KindChangesAndRefreshes) {
    // A check box asked for a button flag becomes a default button.
    Op(136, {I(1), I(1)});
    EXPECT_EQ(Kind(1), kViewCheckBox);
    EXPECT_EQ(Op(114, {I(1)}), 0);
    EXPECT_EQ(Kind(1), kViewButton);
    EXPECT_EQ(Op(137, {I(1)}), 0);  // and back: a fresh, unchecked check box
    // The check box's sounds are stored without a refresh; the button's refresh.
    auto* box = dynamic_cast<CGUICheckBoxView*>(m_stack.Get(1)->GetView());
    ASSERT_NE(box, nullptr);
    const int before = box->GetRefreshCount();
    Op(144, {I(1), I(5)});
    Op(145, {I(1), I(6)});
    EXPECT_EQ(box->GetRefreshCount(), before);
    m_stack.Get(1)->Update(10, false, true);
    auto* inner = dynamic_cast<CGUIPartsView*>(box->GetSubPart(0)->GetView());
    EXPECT_EQ(inner->GetModel().GetSound(2), 5);  // handed on at the next frame
    Op(125, {I(2), I(5)});
    auto* button = dynamic_cast<CGUIButtonView*>(m_stack.Get(2)->GetView());
    const int buttonBefore = button->GetRefreshCount();
    Op(126, {I(2), I(6)});
    EXPECT_EQ(button->GetRefreshCount(), buttonBefore + 1);
    // Sub-operation 73: only 1 turns the button look on.
    Sub(73, {3, 1});
    Sub(73, {3, 2});
    EXPECT_EQ(Sub(74, {3, 9})[1], 0);
}

TEST_F(WidgetOperationsTest, RadioRows) {
    for (int n : {5, 6, 7})
        Op(136, {I(n), I(0)});
    for (int n : {6, 5, 7})
        Sub(98, {4, n});
    EXPECT_EQ(Kind(4), kViewRadioButtonBox);
    EXPECT_EQ(Sub(100, {4, -1})[1], 3);
    EXPECT_EQ(Sub(101, {4, 0, -1})[2], 6);
    EXPECT_EQ(Sub(101, {4, 2, -1})[2], 7);
    for (int index : {-1, 3, 1 << 30})
        EXPECT_EQ(Sub(101, {4, index, -1})[2], 0);
    EXPECT_EQ(Sub(96, {4, 5, -1})[2], 1);
    EXPECT_EQ(Sub(96, {4, 8, -1})[2], 0);
    // Removing a number that names no part makes none and changes nothing.
    Sub(99, {4, 8});
    EXPECT_FALSE(m_stack.Exists(8));
    EXPECT_EQ(Sub(100, {4, -1})[1], 3);
    Sub(99, {4, 5});
    EXPECT_EQ(Sub(96, {4, 5, -1})[2], 0);
    // Checking one unchecks the others.
    Op(136, {I(6), I(1)});
    Op(136, {I(7), I(1)});
    EXPECT_EQ(Op(137, {I(6)}), 0);
    EXPECT_EQ(Op(137, {I(7)}), 1);
    Sub(97, {4});
    EXPECT_EQ(Sub(100, {4, -1})[1], 0);
    Op(136, {I(6), I(1)});
    EXPECT_EQ(Op(137, {I(7)}), 1);  // no longer a group
    // Part 0: outputs 0.
    EXPECT_EQ(Sub(100, {0, -1})[1], 0);
    EXPECT_EQ(Sub(96, {0, 5, -1})[2], 0);
}

// Check boxes over a CG archive: "chk" has an unchecked normal face of
// 20 x 12 and a checked one of 24 x 18.
class CheckBoxCGOperationsTest : public testsupport_parts::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        if (HasFatalFailure())
            return;
        ::testsupport::CQPKWriter writer;
        writer.Add(common::SJ("chk／通常"), Encode(NewFace(20, 12)));
        writer.Add(common::SJ("chk／チェック／通常"), Encode(NewFace(24, 18)));
        ASSERT_TRUE(writer.Save(m_folder.Host("check-box-cg.qpk")));
        ASSERT_TRUE(qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "check-box-cg"));
        CGUIPartsView::Register();
        CGUIButtonView::Register();
        CGUICheckBoxView::Register();
        m_stack = std::make_unique<CGUIControllerStack>(&m_queue);
        m_stack->Init(nullptr, &m_factory, &m_engine, &m_graph, nullptr);
        SetTargets({nullptr, m_stack.get()});
    }
    void TearDown() override {
        SetTargets({});
        m_stack.reset();
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
        SpriteFixture::TearDown();
    }
    ISurface* NewFace(int width, int height) {
        ISurface* face = m_factory.CreateColourAlpha(width, height, 32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                testsupport_parts::Pixel(face, x, y)[3] = 255;
        return face;
    }
    std::int32_t Op(int op, std::vector<HLLCell> args) {
        args.resize(std::max<std::size_t>(args.size(), 12), 0);
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return static_cast<std::int32_t>(result);
    }
    // Sub-operations 69 and 70: the box size read back.
    std::pair<int, int> BoxSize(std::int32_t part) {
        std::pair<int, int> size;
        for (int sub : {69, 70}) {
            CArray in(2), floats(1), strings(1);
            in.m_ints = {part, -1};
            EXPECT_EQ(HLLDispatchEx(sub, &in, &floats, &strings), 1);
            (sub == 69 ? size.first : size.second) = in.m_ints[1];
        }
        return size;
    }
    // The width of what the box's inner part draws in state 1.
    int DrawnBoxWidth(std::int32_t part) {
        auto* box = dynamic_cast<CGUICheckBoxView*>(m_stack->Get(part)->GetView());
        return box ? box->GetSubPart(0)->GetView()->GetWidth(1) : -1;
    }

    CGUIMessageList m_queue;
    std::unique_ptr<CGUIControllerStack> m_stack;
};

TEST_F(CheckBoxCGOperationsTest, SizeReadBackIsTheUncheckedNormalCGs) {
    common::CStringWrapper name(common::SJ("chk"));
    Op(148, {I(1), reinterpret_cast<HLLCell>(&name)});
    EXPECT_EQ(BoxSize(1), std::make_pair(20, 12));
    EXPECT_EQ(DrawnBoxWidth(1), 20);
    // A size set while the CG exists gives way to the CG's.
    Op(133, {I(1), I(30), I(30)});
    EXPECT_EQ(BoxSize(1), std::make_pair(20, 12));
    EXPECT_EQ(Op(53, {I(1)}), 20);
    // Checked, the box draws the checked CG; the size stays the unchecked one's.
    Op(136, {I(1), I(1)});
    EXPECT_EQ(DrawnBoxWidth(1), 24);
    EXPECT_EQ(BoxSize(1), std::make_pair(20, 12));
    // Without the CGs the model's size answers: the CG's it took, then a new one.
    common::CStringWrapper none("none");
    Op(148, {I(1), reinterpret_cast<HLLCell>(&none)});
    EXPECT_EQ(BoxSize(1), std::make_pair(20, 12));
    Op(133, {I(1), I(9), I(7)});
    EXPECT_EQ(BoxSize(1), std::make_pair(9, 7));
    EXPECT_EQ(DrawnBoxWidth(1), 9);
}

}  // namespace
