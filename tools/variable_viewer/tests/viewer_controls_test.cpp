#include "tools/variable_viewer/tests/viewer_fixture.h"

#include "platform/dialog/modal_dialog.h"
#include "tools/variable_viewer/check_box.h"
#include "tools/variable_viewer/input_dlg.h"
#include "tools/variable_viewer/search_dlg.h"

namespace dpvariable::test {
namespace {

namespace pd = platform::dialog;
using Rows = std::vector<std::int32_t>;

class ViewerControls : public ViewerFixture {
protected:
    Rows Shown() {
        Rows rows;
        for (std::int32_t i = 0; i < Doc().GetShownGlobalCount(); ++i)
            rows.push_back(Doc().GetShownGlobal(i));
        return rows;
    }
    WindowHandle Box(int group) { return m_viewer->m_checkBoxRow.GetCheckBoxes().at(static_cast<std::size_t>(group)); }
    bool Checked(int group) { return pw::SendMessage(Box(group), CCheckBox::kGetCheck, 0, 0) == 1; }
    void ClickBox(int group) {
        pw::SendMessage(Box(group), pw::msg::kLButtonDown, 0, pw::MakePoint(5, 5));
        pw::SendMessage(Box(group), pw::msg::kLButtonUp, 0, pw::MakePoint(5, 5));
    }
    void Type(const std::string& sjis) {
        for (char c : sjis)
            pw::SendMessage(m_viewer->m_searchBox.GetHWND(), pw::msg::kChar, static_cast<unsigned char>(c), 0);
    }
    void Key(int key) { pw::SendMessage(m_viewer->m_searchBox.GetHWND(), pw::msg::kKeyDown, static_cast<pw::WParam>(key), 0); }
    std::string History(int n) {
        win32only::CRegistry key;
        std::string text = "<none>";
        char name[16];
        std::snprintf(name, sizeof name, "Search%02d", n);
        if (key.Open(CApp::kWindowKey, win32only::CRegistry::kCurrentUser))
            key.ReadString(name, text);
        return text;
    }
};

TEST_F(ViewerControls, GroupCheckBoxes) {
    // No key: every group checked, every global shown, boxes 150 pixels apart.
    ASSERT_TRUE(OpenViewer());
    ASSERT_EQ(m_viewer->m_checkBoxRow.GetCheckBoxes().size(), 3u);
    const char* names[] = {"System", "ルート", "battle"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Checked(i)) << i;
        EXPECT_EQ(CCheckBox::GetCaption(Box(i)), common::SJ(names[i]));
        pw::Rect rect;
        pw::GetWindowRect(Box(i), rect);
        pw::Point origin{rect.left, rect.top};
        pw::ScreenToClient(m_viewer->m_checkBoxRow.GetHandle(), origin);
        EXPECT_EQ(origin.x, 150 * i);
        EXPECT_EQ(rect.Width(), 150);
    }
    EXPECT_EQ(Shown(), (Rows{kHPmax, kGf, kGs, kGb, kFz, kG, kMyHP}));
    // Unchecking battle hides its globals at once and shows the global tab.
    ClickBox(2);
    EXPECT_FALSE(Checked(2));
    EXPECT_EQ(Shown(), (Rows{kHPmax, kGf, kGb, kFz}));
    EXPECT_EQ(m_viewer->m_tabWindow.m_selected, 1);
    EXPECT_EQ(List(CVarWnd::kGlobal).GetLineCount(), 4);
    // The switches are stored at closing and read back at the next opening.
    m_viewer->CloseWindow();
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "battle"), 0u);
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "System"), 1u);
    ASSERT_TRUE(OpenViewer());
    EXPECT_FALSE(Checked(2));
    EXPECT_TRUE(Checked(0));
    EXPECT_EQ(Shown(), (Rows{kHPmax, kGf, kGb, kFz}));
}

TEST_F(ViewerControls, SeventhGroupBoxStartsAt900) {
    testsupport::DebugGroupsDescription d = ViewerGroups();
    for (int i = 1; i <= 5; ++i)
        d.entries.push_back({"x" + std::to_string(i), "src\\k" + std::to_string(i) + "\\a.jaf"});
    const std::vector<std::uint8_t> bytes = testsupport::BuildDebugGroups(d);
    ASSERT_TRUE(m_folder.Write("seven.DebugV", std::string(bytes.begin(), bytes.end())));
    m_viewer->SetGroupFilePath(m_folder.System("seven.DebugV"));
    ASSERT_TRUE(OpenViewer());
    ASSERT_GE(m_viewer->m_checkBoxRow.GetCheckBoxes().size(), 7u);
    pw::Rect rect;
    pw::GetWindowRect(Box(6), rect);
    pw::Point origin{rect.left, rect.top};
    pw::ScreenToClient(m_viewer->m_checkBoxRow.GetHandle(), origin);
    EXPECT_EQ(origin.x, 900);
}

TEST_F(ViewerControls, SearchBoxFiltersAsTyped) {
    ASSERT_TRUE(OpenViewer());
    EXPECT_EQ(m_viewer->m_tabWindow.m_selected, 0);
    Type("HP");
    EXPECT_EQ(m_viewer->m_tabWindow.m_selected, 1);
    EXPECT_EQ(Doc().GetFilter(), "HP");
    EXPECT_EQ(Shown(), (Rows{kHPmax, kMyHP}));
    EXPECT_EQ(List(CVarWnd::kGlobal).GetLineCount(), 2);
    // A double-byte character is typed as two bytes and kept whole; the caret
    // and the keys move over it as one.
    const std::string so = common::SJ("ソ");
    Key(pw::vk::kHome);
    Type(so);
    EXPECT_EQ(m_viewer->m_searchBox.GetEdit().GetText(), so + "HP");
    EXPECT_TRUE(Shown().empty());
    Key(pw::vk::kLeft);
    Key(pw::vk::kRight);
    EXPECT_EQ(m_viewer->m_searchBox.GetEdit().GetCaret(), 2);
    Key(pw::vk::kBack);
    EXPECT_EQ(m_viewer->m_searchBox.GetEdit().GetText(), "HP");
    Key(pw::vk::kDelete);
    EXPECT_EQ(m_viewer->m_searchBox.GetEdit().GetText(), "P");
    Type("H");
    Key(pw::vk::kLeft);
    EXPECT_EQ(m_viewer->m_searchBox.GetEdit().GetText(), "HP");
    EXPECT_EQ(Shown(), (Rows{kHPmax, kMyHP}));
    // The input method's composition sits at the caret, in the edit's client area.
    pw::SendMessage(m_viewer->m_searchBox.GetHWND(), pw::msg::kSetFocus, 0, 0);
    Key(pw::vk::kHome);
    EXPECT_EQ(pw::GetTextInputRect(m_viewer->m_searchBox.GetHWND()).left, 2);
    Key(pw::vk::kEnd);
    EXPECT_GT(pw::GetTextInputRect(m_viewer->m_searchBox.GetHWND()).left, 2);
    // Clearing shows every global of the checked groups in global order.
    Key(pw::vk::kBack);
    Key(pw::vk::kBack);
    EXPECT_EQ(m_viewer->m_searchBox.GetEdit().GetText(), "");
    EXPECT_EQ(Shown(), (Rows{kHPmax, kGf, kGs, kGb, kFz, kG, kMyHP}));
    // The box sits in the strip right of the labels.
    pw::Rect box;
    pw::GetWindowRect(m_viewer->m_searchBox.GetHWND(), box);
    pw::Point origin{box.left, box.top};
    pw::ScreenToClient(m_viewer->m_tabWindow.GetHandle(), origin);
    EXPECT_EQ(origin.x, m_viewer->m_tabWindow.m_strip.GetWidth() + 2);
    EXPECT_EQ(origin.y, 2);
    EXPECT_EQ(box.Height(), 17);
}

TEST_F(ViewerControls, SearchDialogAndItsHistory) {
    ASSERT_TRUE(OpenViewer());
    CVarWnd& globals = List(CVarWnd::kGlobal);
    // Upwards with nothing selected starts at the last row: myHP.
    m_boxes.QueueTypedText(CSearchDlg::kComboId, "HP");
    m_boxes.QueueAnswer(CSearchDlg::kSearchUpId);
    m_boxes.QueueAnswer(CSearchDlg::kCancelId);
    Command(kCommandSearch);
    EXPECT_EQ(m_viewer->m_tabWindow.m_selected, 1);
    EXPECT_EQ(globals.m_selectedRow, RowOf(kMyHP));
    // Upwards again finds HPmax, and once more (from the first row) starts
    // at the last row again; downwards from the last row finds nothing and
    // says so.
    m_boxes.QueueAnswer(CSearchDlg::kSearchUpId);
    m_boxes.QueueAnswer(CSearchDlg::kSearchUpId);
    m_boxes.QueueAnswer(CSearchDlg::kCancelId);
    Command(kCommandSearch);
    EXPECT_EQ(globals.m_selectedRow, RowOf(kMyHP));
    m_boxes.QueueAnswer(CSearchDlg::kSearchUpId);
    m_boxes.QueueAnswer(CSearchDlg::kCancelId);
    Command(kCommandSearch);
    EXPECT_EQ(globals.m_selectedRow, RowOf(kHPmax));
    m_boxes.ClearRecorded();
    globals.m_selectedRow = RowOf(kMyHP);
    m_boxes.QueueAnswer(CSearchDlg::kSearchDownId);
    m_boxes.QueueAnswer(1);
    m_boxes.QueueAnswer(CSearchDlg::kCancelId);
    Command(kCommandSearch);
    auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].caption, "検索");
    EXPECT_EQ(records[0].text, "検索終了しました");
    EXPECT_EQ(globals.m_selectedRow, RowOf(kMyHP));
    // The dialog opened with the newest text typed in.
    const pd::ControlRecord* combo = nullptr;
    for (const pd::ControlRecord& c : records[1].controls)
        if (c.id == CSearchDlg::kComboId)
            combo = &c;
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->text, "HP");
    EXPECT_EQ(History(0), "HP");
    EXPECT_EQ(History(1), "");
    EXPECT_EQ(History(15), "");

    // Newest first. The first item that merely begins with the text is the
    // one taken away ("g" takes "gf"); a text found nowhere is not kept.
    struct Step {
        const char* text;
        int answer;
        bool found;
    };
    const Step steps[] = {{"gf", CSearchDlg::kSearchUpId, true},  {"g", CSearchDlg::kSearchDownId, true},
                          {"my", CSearchDlg::kSearchDownId, true}, {"G", CSearchDlg::kSearchUpId, false},
                          {"g", CSearchDlg::kSearchUpId, true}};
    globals.m_selectedRow = -1;
    for (const Step& step : steps) {
        m_boxes.QueueTypedText(CSearchDlg::kComboId, step.text);
        m_boxes.QueueAnswer(step.answer);
        if (!step.found)
            m_boxes.QueueAnswer(1);
    }
    m_boxes.QueueAnswer(CSearchDlg::kCancelId);
    Command(kCommandSearch);
    EXPECT_EQ(globals.m_selectedRow, RowOf(kG));
    const char* expected[] = {"g", "my", "HP", ""};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(History(n), expected[n]) << n;
}

TEST_F(ViewerControls, InputBoxEndings) {
    ASSERT_TRUE(OpenViewer());
    struct Case {
        std::vector<std::intptr_t> answers;  // after typing "12"
        bool typed;
        bool accepted;
        const char* text;
    };
    const Case cases[] = {
        {{pd::kCommandOk}, true, true, "12"},
        {{pd::kCommandOk}, false, true, "7"},                 // the initial text as it stood
        {{CInputDlg::kCloseButtonId}, true, false, "12"},    // "×"
        {{pd::kCommandCancel}, true, false, "12"},
        {{pd::kAnswerClose}, true, false, "12"},
        {{}, true, false, "12"},  // nobody answers: the close box
    };
    for (const Case& c : cases) {
        if (c.typed)
            m_boxes.QueueTypedText(CInputDlg::kEditId, "12");
        for (std::intptr_t a : c.answers)
            m_boxes.QueueAnswer(a);
        CInputDlg dialog;
        EXPECT_EQ(dialog.Show("7", Frame(), 300, 200), c.accepted) << c.text;
        EXPECT_EQ(dialog.m_endCode, c.accepted ? 0 : -1);
    }
    // An empty Enter cancels.
    m_boxes.QueueTypedText(CInputDlg::kEditId, "");
    m_boxes.QueueAnswer(pd::kCommandOk);
    CInputDlg empty;
    EXPECT_FALSE(empty.Show("7", Frame(), 300, 200));
    // Placed at the point given, 160 x 24, with no caption.
    const auto records = m_boxes.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(records.back().placed);
    EXPECT_EQ(records.back().x, 300);
    EXPECT_EQ(records.back().y, 200);
    EXPECT_EQ(records.back().width, 160);
    EXPECT_EQ(records.back().height, 24);
    EXPECT_EQ(records.back().caption, "");
}

}  // namespace
}  // namespace dpvariable::test
