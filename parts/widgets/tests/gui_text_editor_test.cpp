#include <gtest/gtest.h>

#include <string>

#include "parts/widgets/gui_text_edit_model.h"
#include "parts/widgets/gui_text_editor.h"

namespace {

using namespace partsengine;

class CEditorTestModel : public CGUITextEditModel {
public:
    explicit CEditorTestModel(TextCompare compare) : CGUITextEditModel(100, 20, compare) {}
};

class CEditorUnderTest : public CGUITextEditor {
public:
    CEditorUnderTest(CGUITextEditModel& model, const SRules& rules) : CGUITextEditor(model, rules) {}
    using CGUITextEditor::AdvanceBlink;
    using CGUITextEditor::RepeatEditKey;
    using CGUITextEditor::TakeModelText;

protected:
    void SendTextChanged() override {}
};

// The rules where the one-line and the multi-line boxes part: the editing
// over a lone lead byte, the room left for an insertion, the blink clock
// and what the model compares when the text is set.
TEST(TextEditorRules, OneLineAndMultiLineBoxesKeepTheirDifferences) {
    struct Case {
        const char* name;
        CGUITextEditor::SRules rules;
        CGUITextEditModel::TextCompare compare;
        std::string afterRightRight;  // "a" + lone lead, caret moved right twice
        std::string insertedAfterLead;
        int blinkAfterMinus300;
        bool cutEqualTextTold;
    };
    CGUITextEditor::SRules multi;
    multi.m_lines = multi.m_rightKeepsLoneLead = multi.m_countSidesApart = multi.m_blinkNonNegative = true;
    const Case cases[] = {
        {"one-line",
         {},
         CGUITextEditModel::TextCompare::kAsGiven,
         "a",
         "\x82\xA0"
         "b",
         -300,
         true},
        {"multi-line", multi, CGUITextEditModel::TextCompare::kAsCut, "a\x82", "\x82\xA0", 1000000000 - 300,
         false},
    };
    constexpr int kKeyRight = 39;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A lone lead byte at the end is dropped by one box, stepped over by the other.
            CEditorTestModel model(c.compare);
            CEditorUnderTest editor(model, c.rules);
            model.SetText("a\x82");
            editor.TakeModelText();
            editor.RepeatEditKey(kKeyRight);
            editor.RepeatEditKey(kKeyRight);
            EXPECT_EQ(editor.GetTextBeforeCaret(), c.afterRightRight);
            EXPECT_EQ(editor.GetTextAfterCaret(), "");
        }
        {
            // Limit 2 with a lone lead before the caret: the joined text holds
            // two characters, the sides counted apart three.
            CEditorTestModel model(c.compare);
            CEditorUnderTest editor(model, c.rules);
            model.SetMaxLength(2);
            editor.InsertText("\x82");
            editor.InsertText(
                "\xA0"
                "b");
            EXPECT_EQ(editor.GetTextBeforeCaret(), c.insertedAfterLead);
            EXPECT_EQ(model.GetText(), c.insertedAfterLead);
        }
        {
            CEditorTestModel model(c.compare);
            CEditorUnderTest editor(model, c.rules);
            editor.AdvanceBlink(-300);
            EXPECT_EQ(editor.GetBlinkTime(), c.blinkAfterMinus300);
        }
        {
            // A text that differs only past the limit.
            CEditorTestModel model(c.compare);
            model.SetMaxLength(3);
            model.SetText("abc");
            const auto revision = model.GetTextRevision();
            model.SetText("abcd");
            EXPECT_EQ(model.GetText(), "abc");
            EXPECT_EQ(model.GetTextRevision() != revision, c.cutEqualTextTold);
        }
    }
}

}  // namespace
