/*
 * Checks the kit's scroll bar, toolbar, mouse record and column dialog against windows of the
 * in-process backend. The fixture gives each test a new parent window and restores the automatic
 * backend afterwards. The scroll bar, toolbar and mouse tests call the controls directly and read
 * the result from their fields or from the window layer. The dialog test queues its answers before
 * the modal run and then compares the resulting set and the recorded box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "tools/inspector_kit/dialog_select_view_item.h"
#include "tools/inspector_kit/gui_scroll_bar.h"
#include "tools/inspector_kit/gui_toolbar.h"
#include "tools/inspector_kit/mouse.h"
#include "tools/inspector_kit/tests/kit_fixture.h"

namespace {

using namespace inspectorkittest;
namespace scroll = pw::scroll;

class Controls : public testing::Test {
protected:
    void SetUp() override {
        // The backend has to be chosen before the window is made. If the window cannot be made,
        // the fatal assertion keeps the test body from running.
        pw::SetBackend(pw::Backend::kInProcess);
        ASSERT_TRUE(
            m_window.Create(300, 200, "", pw::style::kOverlappedWindow, 0, 0, platform::kNoWindow, 0, 0));
    }
    // The order matters: the window goes first, then its leftover messages are dispatched while
    // the in-process backend is still chosen, so that none wait for the next test.
    void TearDown() override {
        m_window.Destroy();
        Pump();
        pw::SetBackend(pw::Backend::kAuto);
    }
    CPane m_window{"InspectorKitControls", 0xFFFFFF};
};

// Each row applies a unit count and page size, sets a start position, sends at most one request,
// and reads position, visibility, enabled state and range back from the window. For example, 100
// units with a page of 10 give the range 0 to 99, and a page down from 5 lands on 15. The last row
// starts at 98: one line down would reach the maximum 99, so the position stays at 98.
TEST_F(Controls, ScrollBarApplyAndRequests) {
    struct Case {
        const char* what;
        int count;
        int page;
        bool keepVisible;
        int start;  // position before the request
        int code;   // -1: Apply only
        int track;  // the dragged thumb's place
        int position;
        bool shown;
        bool enabled;
        int max;
    };
    const Case cases[] = {
        {"no units: range 0..0, kept visible and disabled", 0, 10, true, 0, -1, 0, 0, true, false, 0},
        {"no units, not kept: hidden", 0, 10, false, 0, -1, 0, 0, false, false, 0},
        {"everything fits, kept visible: disabled", 5, 10, true, 0, -1, 0, 0, true, false, 4},
        {"more units than a page: enabled", 100, 10, true, 0, -1, 0, 0, true, true, 99},
        {"line down", 100, 10, true, 5, scroll::kLineDown, 0, 6, true, true, 99},
        {"line up", 100, 10, true, 5, scroll::kLineUp, 0, 4, true, true, 99},
        {"top moves one unit up, not to the start", 100, 10, true, 5, scroll::kTop, 0, 4, true, true, 99},
        {"bottom moves one unit down", 100, 10, true, 5, scroll::kBottom, 0, 6, true, true, 99},
        {"page down", 100, 10, true, 5, scroll::kPageDown, 0, 15, true, true, 99},
        {"page up stops at the start", 100, 10, true, 5, scroll::kPageUp, 0, 0, true, true, 99},
        {"thumb position keeps the place", 100, 10, true, 5, scroll::kThumbPosition, 40, 5, true, true, 99},
        {"end scroll keeps the place", 100, 10, true, 5, scroll::kEndScroll, 0, 5, true, true, 99},
        {"a place that reaches the maximum stops below it", 100, 1, true, 98, scroll::kLineDown, 0, 98, true,
         true, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inspectorkit::CGuiVScrollBar bar;
        bar.m_window = m_window.GetHandle();
        bar.m_count = c.count;
        bar.m_page = c.page;
        bar.m_keepVisible = c.keepVisible;
        // The bar object is new for each row, but the position belongs to the window they share,
        // so what the previous row left must be cleared.
        pw::SetScrollPos(bar.m_window, bar.m_bar, 0);
        bar.Apply();
        // The start is set after Apply, so that it falls in the range of this row and not of the
        // one before.
        pw::SetScrollPos(bar.m_window, bar.m_bar, c.start);
        if (c.code == scroll::kThumbPosition) {
            // The track place is only read on a track request.
            pw::ScrollInfo info;
            info.mask = pw::scrollmask::kTrackPos;
            info.trackPos = c.track;
            pw::SetScrollInfo(bar.m_window, bar.m_bar, info);
        }
        if (c.code >= 0)
            bar.OnScroll(c.code);
        EXPECT_EQ(bar.GetPos(), c.position);
        EXPECT_EQ(pw::IsScrollBarShown(bar.m_window, bar.m_bar), c.shown);
        EXPECT_EQ(pw::IsScrollBarEnabled(bar.m_window, bar.m_bar), c.enabled);
        pw::ScrollInfo info;
        pw::GetScrollInfo(bar.m_window, bar.m_bar, info);
        EXPECT_EQ(info.min, 0);
        // The maximum is the last unit's index, count - 1, so 5 units give 4; with no units it is
        // 0.
        EXPECT_EQ(info.max, c.max);
    }
}

TEST_F(Controls, ToolBarMakesTheButtonsItsListHolds) {
    inspectorkit::CGuiToolbar empty;
    // With no buttons in its list the toolbar refuses to be made and leaves no window handle
    // behind.
    EXPECT_FALSE(empty.Create(m_window.GetHandle(), 0));
    EXPECT_EQ(empty.GetHandle(), platform::kNoWindow);

    inspectorkit::CGuiToolbar bar;
    bar.m_imageCount = 3;
    // Three images of 27 by 16 pixels, 1296 in all, filled with one grey.
    bar.m_images.assign(27 * 3 * 16, 0xFF808080u);
    bar.m_buttons.push_back({0, 40091});
    bar.m_buttons.push_back({1, 40092, pw::toolbar::kStateEnabled, pw::toolbar::kStyleCheck});
    bar.m_buttons.push_back({2, 40093});
    ASSERT_TRUE(bar.Create(m_window.GetHandle(), 0));
    pw::Rect rect;
    EXPECT_NE(pw::SendMessage(bar.GetHandle(), pw::toolbar::kGetItemRect, 2, reinterpret_cast<LParam>(&rect)),
              0);
    // The button is 7 pixels larger than its image each way: 34 by 23.
    EXPECT_EQ(rect.Width(), 27 + 7);
    EXPECT_EQ(rect.Height(), 16 + 7);
    // Index 3 is one past the last button; the zero reply shows that no fourth one was made.
    EXPECT_EQ(pw::SendMessage(bar.GetHandle(), pw::toolbar::kGetItemRect, 3, reinterpret_cast<LParam>(&rect)),
              0);
}

TEST_F(Controls, MouseRecordFollowsItsWindow) {
    inspectorkit::CMouse mouse;
    const WindowHandle w = m_window.GetHandle();
    // Two moves are needed: the second shifts the first place, 10, 20, into the previous fields.
    mouse.On(w, msg::kMouseMove, pw::MakePoint(10, 20));
    mouse.On(w, msg::kMouseMove, pw::MakePoint(30, 40));
    EXPECT_EQ((std::vector<int>{mouse.m_previousX, mouse.m_previousY, mouse.m_x, mouse.m_y}),
              (std::vector<int>{10, 20, 30, 40}));
    EXPECT_TRUE(mouse.m_inside);
    mouse.On(w, msg::kLButtonDown, 0);
    EXPECT_TRUE(mouse.m_buttonDown);
    // The previous state is the one before the latest message, so a press reads as down after up,
    // and the release below as up after down.
    EXPECT_FALSE(mouse.m_previousButtonDown);
    mouse.On(w, msg::kLButtonUp, 0);
    EXPECT_FALSE(mouse.m_buttonDown);
    EXPECT_TRUE(mouse.m_previousButtonDown);
    mouse.On(w, msg::kMouseLeave, 0);
    EXPECT_FALSE(mouse.m_inside);
}

// Dialog 132 under RunModal: the boxes show the set given, OK reads them
// back, Cancel leaves the set as it was given.
TEST_F(Controls, ColumnDialog) {
    using inspectorkit::CDialogSelectViewItem;
    using inspectorkit::CListItem;
    // Column 20 starts hidden, so the run can show that the boxes follow the given set and not a
    // default.
    CListItem current;
    current.m_show[20] = false;

    {
        platform::dialog::CBoxRecorder boxes;
        CDialogSelectViewItem dialog;
        dialog.Assign(current);
        EXPECT_FALSE(dialog.m_initialised);
        // Answers are queued before Run, because it returns once the dialog is closed. Each
        // control id toggles its box, and the command queued last closes the dialog.
        for (int i : {0, 5, 12})
            boxes.QueueAnswer(CDialogSelectViewItem::kControlIds[i]);
        boxes.QueueAnswer(platform::dialog::kCommandOk);
        // Run gives 0 for Cancel as well, so the outcome has to be judged by the set.
        EXPECT_EQ(dialog.Run(m_window.GetHandle()), 0);
        EXPECT_TRUE(dialog.m_initialised);
        CListItem expected = current;
        expected.m_show[0] = expected.m_show[5] = expected.m_show[12] = false;
        EXPECT_TRUE(dialog.GetListItem() == expected);

        const auto records = boxes.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].caption, "リスト表示項目選択");
        EXPECT_EQ(records[0].text, "表示する項目をチェックしてください");
        std::vector<std::string> labels;
        for (const auto& control : records[0].controls)
            for (int id : CDialogSelectViewItem::kControlIds)
                if (control.id == id)
                    labels.push_back(control.text);
        // The count is asserted fatally because the lines below index up to labels[20].
        ASSERT_EQ(labels.size(), 21u);
        EXPECT_EQ(labels[0], "パーツ番号");
        EXPECT_EQ(labels[3], "サイズ");
        EXPECT_EQ(labels[17], "ﾋﾟｸｾﾙ判定");
        EXPECT_EQ(labels[20], "スキップ倍率");
        // The boxes showed the set given: the last one unticked from the start.
        for (const auto& control : records[0].controls) {
            if (control.id == CDialogSelectViewItem::kControlIds[20]) {
                EXPECT_FALSE(control.checked);
            }
        }
    }
    {
        platform::dialog::CBoxRecorder boxes;
        CDialogSelectViewItem dialog;
        dialog.Assign(current);
        // The same three boxes are toggled as in the OK run, so the closing command is what makes
        // the difference.
        for (int i : {0, 5, 12})
            boxes.QueueAnswer(CDialogSelectViewItem::kControlIds[i]);
        boxes.QueueAnswer(platform::dialog::kCommandCancel);
        EXPECT_EQ(dialog.Run(m_window.GetHandle()), 0);
        EXPECT_TRUE(dialog.GetListItem() == current);
    }
}

}  // namespace
