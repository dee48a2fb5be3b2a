// The text-box operations through the library's dispatcher: each makes the
// part a text box and sets or reads one model setting; 207 and 208 reach the
// input method through the text-input component of a real main system.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "main_system/input/input_method.h"
#include "main_system/input/input_string.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/script_library/parts_engine_library.h"
#include "parts/script_library/tests/cell_array.h"
#include "parts/tests/gui_fixture.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "system_libraries/inputstring/app.h"
#include "testing/input_test_window.h"

namespace {

using namespace partsengine;
using common::SJ;
using kolm3vm::HLLCell;
using partstest::CArray;

// Takes the place of the system's input method and notes only the open and close requests. The
// other overrides do nothing, and no candidates are offered.
class COpenRecorder : public kolm0::IInputMethod {
public:
    void SetCompositionFont(const kolm0::CompositionFont&) override {}
    void SetCompositionPoint(int, int) override {}
    bool GetCandidates(std::vector<std::string>&) override { return false; }
    void SetOpenStatus(bool open) override { m_calls.push_back(open ? "open" : "close"); }
    std::vector<std::string> m_calls;
};

using partstest::F;
template <typename T>
HLLCell P(T* pointer) {
    // Script references arrive in cells as plain addresses, so the object must outlive the call
    // that uses it.
    return reinterpret_cast<HLLCell>(pointer);
}

// Operations run on a real stack and text-box view, while the window supplies the text-input
// component that 207 and 208 need.
class TextBoxOperationsTest : public testing::Test, public partstest::CGUIFixture {
protected:
    // The window and the inputstring library must be up before the recorder is attached and the
    // operations run. The button kind is registered too, because the last test starts from one.
    void SetUp() override {
        ASSERT_TRUE(m_window.Ok());
        ASSERT_TRUE(inputstring::Create());
        m_window.Window().GetInputString().SetInputMethod(&m_method);
        CGUITextBoxView::Register();
        CGUIButtonView::Register();
        SetTargets({&m_queue, &m_stack});
    }
    void TearDown() override {
        SetTargets({});
        // m_method is declared after m_window and so is destroyed before it. The window's input
        // string must drop the pointer first, or it would be left pointing at a dead object.
        m_window.Window().GetInputString().SetInputMethod(nullptr);
        inputstring::Destroy();
    }
    HLLCell Op(int op, std::vector<HLLCell> args) {
        // The list is brought to exactly twelve cells. The longest call here, the style with 11,
        // fits, and unused cells are zero.
        args.resize(12, 0);
        HLLCell result = 0x5A5A;
        EXPECT_TRUE(HLLDispatch(op, args.data(), &result)) << op;
        return result;
    }
    int Int(int op, int part) { return static_cast<std::int32_t>(Op(op, {static_cast<HLLCell>(part)})); }
    std::string Text(int op, int part) {
        common::CStringWrapper out("untouched");
        Op(op, {static_cast<HLLCell>(part), P(&out)});
        return out.Get();
    }
    // Sub-operation with I0 = part, I1 = value; answers I1 afterwards.
    int Sub(int number, int part, int value = 0) {
        CArray ints(2), floats(1), strings(1);
        // The value doubles as a marker for getters: Sub(80, 3, 7) giving 0 means that the
        // sub-operation wrote 0 over the 7.
        ints.m_ints = {part, value};
        HLLCell args[4] = {static_cast<HLLCell>(number), P(&ints), P(&floats), P(&strings)};
        HLLCell result = 0;
        EXPECT_TRUE(HLLDispatch(0, args, &result));
        return ints.m_ints[1];
    }
    // Uses the view without a check, so an operation must have made the part a text box
    // beforehand.
    CGUITextBoxModel& Model(int part) { return GetTextBoxView(m_stack.Get(part))->GetModel(); }

    testsupport::CInputTestWindow m_window;
    COpenRecorder m_method;
    CGUIMessageList m_queue;
    CGUIControllerStack m_stack{&m_queue};
};

TEST_F(TextBoxOperationsTest, SettersAndGetters) {
    // A new box's defaults.
    EXPECT_EQ(Int(200, 3), 2000);
    // The read of the limit just above was the first use of part 3, and a getter is enough to
    // create the box.
    EXPECT_EQ(m_stack.Get(3)->GetView()->GetViewKind(), kViewTextBox);
    EXPECT_EQ((std::vector<int>{Int(202, 3), Int(203, 3), Int(204, 3)}), (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(Text(198, 3), "");
    EXPECT_EQ(Text(206, 3), "");
    EXPECT_EQ(Sub(80, 3, 7), 0);
    EXPECT_EQ(Sub(82, 3, 7), 0);

    // The rows share part 3 and run in order, each building on the state left by the one before.
    // The style row expects the height from the 194 row, and the 199 row cuts the text stored by
    // the 197 row, so they cannot be reordered freely.
    struct Row {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    common::CStringWrapper kana(SJ("あいうえ"));
    common::CStringWrapper field("field");
    int ints[8] = {};
    float floats[2] = {};
    auto style = [&] {
        // The ints are reset before each read, so a field that the getter skipped shows as -77 and
        // not as the result of the previous read.
        for (int& v : ints)
            v = -77;
        Op(196, {3, P(&ints[0]), P(&ints[1]), P(&ints[2]), P(&ints[3]), P(&ints[4]), P(&floats[0]), P(&ints[5]),
                 P(&ints[6]), P(&ints[7]), P(&floats[1])});
        return std::vector<int>(ints, ints + 8);
    };
    const std::vector<Row> rows = {
        {"194: size; the font size becomes height - 6", [&] { Op(194, {3, 150, 40}); },
         [&] {
             EXPECT_EQ(Model(3).GetWidth(), 150);
             EXPECT_EQ(Model(3).GetHeight(), 40);
             // The height of 40 gives a font size of 40 - 6 = 34.
             EXPECT_EQ(style()[1], 34);
         }},
        {"195: style clamped, size still following the height",
         [&] { Op(195, {3, 1, 99, static_cast<HLLCell>(-5), 300, 128, F(1.5f), 1, 2, 3, F(2.5f)}); },
         [&] {
             // The size 99 passed to 195 has no effect; the 34 derived from the height stays. The
             // colour -5 becomes 0, 300 becomes 255, and 128 is kept.
             EXPECT_EQ(style(), (std::vector<int>{1, 34, 0, 255, 128, 1, 2, 3}));
             EXPECT_EQ(floats[0], 1.5f);
             EXPECT_EQ(floats[1], 2.5f);
         }},
        {"197/198: text", [&] { Op(197, {3, P(&kana)}); },
         [&] { EXPECT_EQ(Text(198, 3), SJ("あいうえ")); }},
        {"199 with 3 keeps three double-byte characters", [&] { Op(199, {3, 3}); },
         [&] {
             // Setting the limit cuts the text already in the box, and it counts characters and
             // not bytes: four kana become three, which take six bytes.
             EXPECT_EQ(Text(198, 3), SJ("あいう"));
             EXPECT_EQ(Text(198, 3).size(), 6u);
             EXPECT_EQ(Int(200, 3), 3);
         }},
        {"201: selection colour kept unclamped", [&] { Op(201, {3, 300, static_cast<HLLCell>(-1), 7}); },
         [&] {
             // Unlike the style colours, 300 and -1 come back as they were given, so a reader of
             // these values cannot rely on 0 to 255.
             EXPECT_EQ((std::vector<int>{Int(202, 3), Int(203, 3), Int(204, 3)}), (std::vector<int>{300, -1, 7}));
         }},
        {"205/206: background CG", [&] { Op(205, {3, P(&field)}); },
         [&] { EXPECT_EQ(Text(206, 3), "field"); }},
        {"79 with 1 is read-only, with 2 it is not", [&] { Sub(79, 3, 1); },
         [&] {
             // Only the value 1 was seen to turn the flag on. The 2 turns it off again, so this is
             // not a test for any non-zero value.
             EXPECT_EQ(Sub(80, 3), 1);
             Sub(79, 3, 2);
             EXPECT_EQ(Sub(80, 3), 0);
         }},
        {"81/82: spare value", [&] { Sub(81, 3, -9); }, [&] { EXPECT_EQ(Sub(82, 3), -9); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        row.check();
    }

    // One null reference: the style getter writes nothing.
    for (int& v : ints)
        v = -77;
    Op(196, {3, P(&ints[0]), P(&ints[1]), 0, P(&ints[3]), P(&ints[4]), P(&floats[0]), P(&ints[5]), P(&ints[6]),
             P(&ints[7]), P(&floats[1])});
    // The null is the third output, yet the first one, whose reference is valid, was not written
    // either. The references are thus all checked before the first write.
    EXPECT_EQ(ints[0], -77);
    // No part: getters give 0 and leave text outputs alone.
    EXPECT_EQ(Int(200, 0), 0);
    // The text output keeps its old content, whereas Sub(82, 0, 5) below does overwrite its
    // element with 0.
    EXPECT_EQ(Text(198, 0), "untouched");
    EXPECT_EQ(Sub(82, 0, 5), 0);
}

TEST_F(TextBoxOperationsTest, ALongTextIsCutToTheLimit) {
    common::CStringWrapper text(std::string(100000, 'x'));
    Op(197, {4, P(&text)});
    // Part 4 is a new box with the default limit of 2000, so setting the text applies the limit as
    // well; the first 2000 characters remain.
    EXPECT_EQ(Text(198, 4), std::string(2000, 'x'));
}

TEST_F(TextBoxOperationsTest, InputMethodOperationsMakeATextBoxFirst) {
    // Part 5 is a push button; each operation makes it a text box.
    m_stack.Get(5)->MakeView(kViewButton);
    Op(207, {5});
    EXPECT_EQ(m_stack.Get(5)->GetView()->GetViewKind(), kViewTextBox);
    // Operation 207 left a text box behind, so the button has to be made again. Otherwise the
    // check after 208 would pass without 208 converting anything.
    m_stack.Get(5)->MakeView(kViewButton);
    Op(208, {5});
    EXPECT_EQ(m_stack.Get(5)->GetView()->GetViewKind(), kViewTextBox);
    // One request from each operation, in the order they were called: 207 opens the input method
    // and 208 closes it. Converting the button adds no request of its own.
    EXPECT_EQ(m_method.m_calls, (std::vector<std::string>{"open", "close"}));
}

}  // namespace
