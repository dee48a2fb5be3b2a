// The combo box: its field, text and button, the clicks the script hears,
// the focus tint, the save image and bad inputs.
#include <gtest/gtest.h>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/tests/widget_input_context.h"
#include "parts/widgets/tests/widget_test_support.h"

namespace {

using namespace widgettest;

// Follows the chain from the text sub part to its sprite for state 1 with no null checks, so call
// it only on a box whose sub parts are built.
CTextSprite* Text(CGUIComboBoxView* box) {
    return box->GetSubPart(CGUIComboBoxView::kText)->GetView()->GetLLParts()->GetTextSprite(1);
}

// The constructor registers the combo box view before a test body runs, because Box() needs that
// registration to get a view for a numbered part.
class ComboBoxTest : public testing::Test, public CWidgetFixture {
protected:
    ComboBoxTest() { CGUIComboBoxView::Register(); }
    CGUIComboBoxView* Box(int number) { return GetComboBoxView(m_list->Get(number)); }
};

TEST_F(ComboBoxTest, NewFieldTextAndButton) {
    CGUIComboBoxView* box = Box(1);
    ASSERT_NE(box, nullptr);
    // The default 200 by 16 splits into a field of 184 and a square button of 16, so the button
    // starts at x 184. The text's clip height fits the height less twice the vertical offset: 16 -
    // 2 * 2 = 12.
    EXPECT_EQ(box->GetWidth(1), 200);
    EXPECT_EQ(box->GetHeight(1), 16);
    m_list->Get(1)->Update(33, false, true);
    EXPECT_EQ(Steps(box->GetSubPart(CGUIComboBoxView::kBackground), 1),
              (std::vector<std::string>{"create1 184 16", "type 3"}));
    auto* button = dynamic_cast<CGUIButtonView*>(box->GetSubPart(CGUIComboBoxView::kButton)->GetView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetModel().GetWidth(), 16);
    EXPECT_EQ(button->GetModel().GetHeight(), 16);
    EXPECT_NE(button->GetModel().GetLook(CGUIButtonModel::kLookNormal), nullptr);
    EXPECT_EQ(button->GetModel().GetLook(CGUIButtonModel::kLookDisabled), nullptr);
    EXPECT_EQ(box->GetSubPart(CGUIComboBoxView::kButton)->GetModel().m_x, 184.0f);
    EXPECT_EQ(box->GetSubPart(CGUIComboBoxView::kText)->GetModel().m_x, 8.0f);
    EXPECT_EQ(box->GetSubPart(CGUIComboBoxView::kText)->GetModel().m_y, 2.0f);
    EXPECT_EQ(Text(box)->GetCharSpriteProperty().m_fontSize, 12);
    EXPECT_EQ(Text(box)->GetClipRect().m_width, 184);
    EXPECT_EQ(Text(box)->GetClipRect().m_height, 12);

    // The same text again does not rebuild; a new one reaches the sprite.
    box->GetModel().SetText("abc");
    // Counted after the first SetText, so only the repeated call could raise it.
    const int rebuilds = box->GetRebuildCount();
    box->GetModel().SetText("abc");
    EXPECT_EQ(box->GetRebuildCount(), rebuilds);
    EXPECT_EQ(Text(box)->GetText(), "abc");
    // Height 4 with offset 2: no room for the text.
    box->GetModel().SetSize(200, 4);
    EXPECT_EQ(Text(box)->GetClipRect().m_height, 0);
}

TEST_F(ComboBoxTest, SaveImageAndLoad) {
    CGUIComboBoxView* box = Box(1);
    CGUIComboBoxModel& m = box->GetModel();
    m.SetSize(120, 20);
    m.SetTextOffset(4, 3);
    m.SetBackgroundCGName("field");
    m.SetText("text");
    // The red value 300 is out of range on purpose; the expected image below holds 255 in its
    // place.
    m.SetTextProperty(CCharSpriteProperty(1, 14, 300, 20, 30, 0.5f, 1.0f, 4, 5, 6));
    m.SetSpareValue(9);
    fileimage::CFileImageMaker expected;
    // The image is order-sensitive: width, height, the two text offsets, background name, text,
    // text property, then the spare value.
    for (int v : {120, 20, 4, 3})
        expected.WriteInt(v);
    expected.WriteString("field");
    expected.WriteString("text");
    CCharSpriteProperty(1, 14, 255, 20, 30, 0.5f, 1.0f, 4, 5, 6).Save(expected);
    expected.WriteInt(9);
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(box->Save(writer));
    ASSERT_EQ(writer.GetVector(), expected.GetVector());

    const std::vector<std::uint8_t>& image = writer.GetVector();
    fileimage::CFileImageAnalyser reader(image.data(), image.size());
    CGUIComboBoxView* copy = Box(2);
    ASSERT_TRUE(copy->Load(reader, true));
    EXPECT_EQ(copy->GetModel().GetText(), "text");
    EXPECT_EQ(copy->GetModel().GetSpareValue(), 9);
    EXPECT_EQ(Text(copy)->GetText(), "text");
    // Tries each length from 0 to one byte short of the full image, so a cut inside any field has
    // to make Load return false.
    for (std::size_t length = 0; length < image.size(); ++length) {
        fileimage::CFileImageAnalyser cut(image.data(), length);
        CGUIComponent* part = m_list->Get(3);
        // Putting a parts view on part 3 first means that Box(3) can't hand back the combo box
        // left half loaded by the previous length.
        part->MakeView(kViewParts);
        EXPECT_FALSE(Box(3)->Load(cut, true)) << length;
        // A part whose load failed must still get through an update.
        part->Update(33, false, true);
    }
}

class ComboBoxInputTest : public testing::Test {
protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so the tests can use the context
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(c.Ready()); }
    widgetinput::CWidgetInputContext c;
};

TEST_F(ComboBoxInputTest, ClicksReachTheScriptAndTheFocusTints) {
    auto* box = dynamic_cast<CGUIComboBoxView*>(c.Make(1, kViewComboBox, 100, 50));
    ASSERT_NE(box, nullptr);
    box->GetModel().SetText("some text");
    c.Frame();
    CGUIModel& field = box->GetSubPart(CGUIComboBoxView::kBackground)->GetModel();
    // Without focus the field is multiplied by 254, 254, 255; with focus red and green drop to 199
    // and blue stays.
    EXPECT_EQ(field.m_multiplyColor[0], 254);
    EXPECT_EQ(field.m_multiplyColor[1], 254);
    EXPECT_EQ(field.m_multiplyColor[2], 255);
    c.Messages();
    // On the text (it lets the click through to the field), then the button.
    c.Click(112, 56);
    c.Frame();
    EXPECT_EQ(field.m_multiplyColor[0], 199);
    EXPECT_EQ(field.m_multiplyColor[1], 199);
    EXPECT_EQ(field.m_multiplyColor[2], 255);
    // The box starts at x 100, so its button covers 284 to 299 and 290 hits it, while 250 lies on
    // the field side.
    c.Click(290, 56);
    c.Click(250, 58);
    std::vector<std::string> clicks;
    // Keeps only messages that start with "1 5 ", so other kinds can't upset the comparison. All
    // three clicks carry the box's number 1, whichever inner part was hit.
    for (const std::string& m : c.Messages())
        if (m.rfind("1 5 ", 0) == 0)
            clicks.push_back(m);
    EXPECT_EQ(clicks, (std::vector<std::string>{"1 5 112 56 1", "1 5 290 56 1", "1 5 250 58 1"}));
}

// The tint follows the focus out as well as in: a click on another box
// takes the focus, and the first field is drawn untinted from that frame on.
TEST_F(ComboBoxInputTest, TheFieldLosesItsTintWithTheFocus) {
    // At the default height of 16 the boxes cover y 50 to 65 and 150 to 165, so the clicks at 56
    // and 156 each hit one box.
    auto* first = dynamic_cast<CGUIComboBoxView*>(c.Make(1, kViewComboBox, 100, 50));
    auto* second = dynamic_cast<CGUIComboBoxView*>(c.Make(2, kViewComboBox, 100, 150));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    c.Frame();
    // Copies the colours out at the moment of the call, so it has to be called again after each
    // click.
    const auto tint = [](CGUIComboBoxView* box) {
        const CGUIModel& field = box->GetSubPart(CGUIComboBoxView::kBackground)->GetModel();
        return std::vector<int>{field.m_multiplyColor[0], field.m_multiplyColor[1], field.m_multiplyColor[2]};
    };
    const std::vector<int> untinted{254, 254, 255}, tinted{199, 199, 255};
    c.Click(150, 56);
    EXPECT_TRUE(first->HasFocus());
    // No Frame call stands between the click and this check, so the tint must already be up to
    // date when Click returns.
    EXPECT_EQ(tint(first), tinted);
    EXPECT_EQ(tint(second), untinted);
    c.Click(150, 156);
    EXPECT_FALSE(first->HasFocus());
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(tint(first), untinted);
    EXPECT_EQ(tint(second), tinted);
    // And back: each change of focus retints both fields.
    c.Click(150, 56);
    EXPECT_EQ(tint(first), tinted);
    EXPECT_EQ(tint(second), untinted);
}

}  // namespace
