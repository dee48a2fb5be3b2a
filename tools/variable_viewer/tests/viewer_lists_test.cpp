#include "tools/variable_viewer/tests/viewer_fixture.h"

#include <cstring>
#include <functional>

#include "platform/window/tool_window.h"
#include "testing/golden_image.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/script_debugger/run_commands.h"
#include "tools/variable_viewer/input_dlg.h"

namespace dpvariable::test {
namespace {

namespace pd = platform::dialog;
using dpanalysis::Rgb;

class ViewerLists : public ViewerFixture {
protected:
    // Runs the script to its pause on line 2, runs `paused` there with the
    // viewer open, then lets the script show its boxes; the run ends at the
    // pause on line 4.
    void AtPause(const std::function<void()>& paused) {
        Break(0, 2);
        Break(0, 4);
        RunSteps({[&] {
            ASSERT_TRUE(OpenViewer());
            paused();
            m_app.OnCommand(dpanalysis::kCommandResume);
        }});
    }
    // Whether a pixel of exactly this colour lies in the row (as painted last).
    bool RowHasColour(CVarWnd& list, int row, Rgb colour) {
        pw::InvalidateWindow(list.GetHandle());
        const int h = list.m_fontSize;
        for (int y = row * h; y < row * h + h - 1; ++y)
            for (int x = 0; x < list.m_backBuffer.GetWidth(); ++x)
                if (dpanalysis::PixelAt(list.m_backBuffer, x, y) == colour)
                    return true;
        return false;
    }
    Rgb Underline(CVarWnd& list, int row) {
        pw::InvalidateWindow(list.GetHandle());
        return dpanalysis::PixelAt(list.m_backBuffer, list.m_leftMargin + 1, row * list.m_fontSize + list.m_fontSize - 1);
    }
    void Hover(CVarWnd& list, int row) {
        pw::SendMessage(list.GetHandle(), pw::msg::kMouseMove, 0, pw::MakePoint(10, row * list.m_fontSize + 2));
    }
    std::string Status() { return m_viewer->m_statusBar.m_status.m_text; }
    testsupport::GoldenResult CompareCanvas(const std::string& name) {
        std::vector<std::uint32_t> canvas;
        int width = 0;
        int height = 0;
        pw::ReadWindowCanvas(Frame(), canvas, width, height);
        std::vector<std::uint8_t> bytes(canvas.size() * 4);
        std::memcpy(bytes.data(), canvas.data(), bytes.size());
        return testsupport::CompareWithGolden(name, width, height, bytes, {0, 0.0});
    }
};

TEST_F(ViewerLists, RowsAndWidthsOfEachList) {
    AtPause([&] {
        IVMDebugPage3* page = Doc().GetPage();
        struct Case {
            int kind;
            int rows;
            int width;
        };
        const Case cases[] = {
            {CVarWnd::kRoot, page->GetPageNumof(), Doc().GetPageTextWidth() + 21},
            {CVarWnd::kGlobal, 7,
             Doc().GetGlobalNameWidth() + Doc().GetGlobalValueWidth() + 4 + Doc().GetGlobalTypeNameWidth()},
            {CVarWnd::kCurrentFunction, 1, 3 + 1 + 1 + 4},  // "int", "p", "0"
            {CVarWnd::kFunctionStack, 1, 4},                 // "main"
            {CVarWnd::kDetail, 0, 0},                        // nothing opened yet
        };
        for (const Case& c : cases) {
            pw::InvalidateWindow(List(c.kind).GetHandle());
            EXPECT_EQ(List(c.kind).GetLineCount(), c.rows) << c.kind;
            EXPECT_EQ(List(c.kind).GetColumnCount(), c.width) << c.kind;
        }
        // The detail list with nothing on its path ignores a right click.
        Click(List(CVarWnd::kDetail), 0, pw::msg::kRButtonUp);
        EXPECT_TRUE(List(CVarWnd::kDetail).m_path.empty());
    });
}

TEST_F(ViewerLists, OpeningStepsInAndBack) {
    AtPause([&] {
        CVarWnd& globals = List(CVarWnd::kGlobal);
        CVarWnd& detail = List(CVarWnd::kDetail);
        m_viewer->m_tabWindow.SelectTab(1);
        // g, then its member pos (an array of four Pt), then element 3.
        Click(globals, RowOf(kG));
        EXPECT_EQ(globals.m_selectedRow, RowOf(kG));
        EXPECT_EQ(detail.GetPathText(), "g");
        EXPECT_EQ(detail.GetLineCount(), 2);  // pos, hp
        Click(detail, 0);
        EXPECT_EQ(detail.GetPathText(), "g.pos");
        EXPECT_EQ(detail.GetLineCount(), 4);
        EXPECT_EQ(detail.GetColumnCount(), Doc().GetArrayElementWidth(detail.TopPage()) + 11);
        Click(detail, 3);
        EXPECT_EQ(detail.GetPathText(), "g.pos[3]");
        EXPECT_EQ(detail.GetLineCount(), 1);  // x
        EXPECT_NE(Status().find(common::SJ(", ｵﾌﾞｼﾞｪｸﾄ = g.pos[3]")), std::string::npos) << Status();
        // Back: the row chosen at that level is selected again.
        Click(detail, 0, pw::msg::kRButtonUp);
        EXPECT_EQ(detail.GetPathText(), "g.pos");
        EXPECT_EQ(detail.m_selectedRow, 3);
        Click(detail, 0, pw::msg::kRButtonUp);
        EXPECT_EQ(detail.GetPathText(), "g");
        EXPECT_EQ(detail.m_selectedRow, 0);
        Click(detail, 0, pw::msg::kRButtonUp);  // one element left: nothing
        EXPECT_EQ(detail.GetPathText(), "g");
        // Opening the page on top again changes nothing.
        detail.m_selectedRow = 1;
        Click(globals, RowOf(kG));
        EXPECT_EQ(detail.m_selectedRow, 1);
        // A simple value steps the detail list back one level.
        Click(globals, RowOf(kHPmax));
        EXPECT_TRUE(detail.m_path.empty());
        // A string page in the root list opens nothing but clears the
        // detail list's selection.
        Click(globals, RowOf(kG));
        detail.m_selectedRow = 1;
        Click(List(CVarWnd::kRoot), GlobalSlot(kGs));
        EXPECT_EQ(List(CVarWnd::kRoot).m_selectedRow, GlobalSlot(kGs));
        EXPECT_EQ(detail.GetPathText(), "g");
        EXPECT_EQ(detail.m_selectedRow, -1);
        // A call of the function stack opens its frame: main's locals.
        Click(List(CVarWnd::kFunctionStack), 0);
        EXPECT_EQ(detail.GetPathText(), "main()");
        EXPECT_EQ(detail.GetLineCount(), 1);
    });
}

TEST_F(ViewerLists, ColoursAndUnderlines) {
    AtPause([&] {
        CVarWnd& globals = List(CVarWnd::kGlobal);
        m_viewer->m_tabWindow.SelectTab(1);
        struct Case {
            Global global;
            Rgb colour;
        };
        const Case cases[] = {
            {kGs, Rgb{0, 96, 0}},     // a string value
            {kFz, Rgb{138, 46, 71}},  // a functype value
            {kG, Rgb{128, 64, 192}},  // a reference
            {kHPmax, Rgb{0, 0, 192}}, // its type name
        };
        for (const Case& c : cases)
            EXPECT_TRUE(RowHasColour(globals, RowOf(c.global), c.colour)) << c.global;
        EXPECT_FALSE(RowHasColour(globals, RowOf(kHPmax), Rgb{0, 96, 0}));
        // Underlines: selected red; hovered blue, grey over a simple value.
        Click(globals, RowOf(kHPmax));
        EXPECT_EQ(Underline(globals, RowOf(kHPmax)), (Rgb{192, 0, 0}));
        Hover(globals, RowOf(kG));
        EXPECT_EQ(Underline(globals, RowOf(kG)), (Rgb{0, 0, 192}));
        Hover(globals, RowOf(kMyHP));
        EXPECT_EQ(Underline(globals, RowOf(kMyHP)), (Rgb{192, 192, 192}));
        EXPECT_EQ(Underline(globals, RowOf(kG)), (Rgb{255, 255, 255}));
        // The root list hovers blue whatever the page.
        m_viewer->m_tabWindow.SelectTab(0);
        CVarWnd& root = List(CVarWnd::kRoot);
        Hover(root, GlobalSlot(kGs));
        EXPECT_EQ(Underline(root, GlobalSlot(kGs)), (Rgb{0, 0, 192}));
        // Leaving the list clears the hover.
        pw::SendMessage(root.GetHandle(), pw::msg::kKillFocus, 0, 0);
        EXPECT_EQ(root.m_hoverRow, -1);
    });
}

TEST_F(ViewerLists, EditingInPlaceIsReadBackByTheScript) {
    AtPause([&] {
        CVarWnd& globals = List(CVarWnd::kGlobal);
        m_viewer->m_tabWindow.SelectTab(1);
        pw::SetCursorPos(500, 300);
        // A float opens with six decimals; OK without typing keeps the value.
        m_boxes.QueueAnswer(pd::kCommandOk);
        Click(globals, RowOf(kGf), pw::msg::kLButtonDblClk);
        auto records = m_boxes.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "1.500000");
        EXPECT_EQ(records[0].x, 420);  // the mouse less (80, 12)
        EXPECT_EQ(records[0].y, 288);
        struct Edit {
            Global global;
            const char* typed;
        };
        const Edit edits[] = {{kMyHP, "42"}, {kGf, "2.25"}, {kGb, "5"}, {kGs, "yo"}};
        for (const Edit& e : edits) {
            m_boxes.QueueTypedText(CInputDlg::kEditId, e.typed);
            m_boxes.QueueAnswer(pd::kCommandOk);
            Click(globals, RowOf(e.global), pw::msg::kLButtonDblClk);
        }
        EXPECT_EQ(GlobalSlot(kGb), 5);  // a bool takes any integer
        // A functype opens no box; an empty Enter changes nothing.
        m_boxes.ClearRecorded();
        Click(globals, RowOf(kFz), pw::msg::kLButtonDblClk);
        EXPECT_TRUE(m_boxes.Records().empty());
        m_boxes.QueueTypedText(CInputDlg::kEditId, "");
        m_boxes.QueueAnswer(pd::kCommandOk);
        Click(globals, RowOf(kMyHP), pw::msg::kLButtonDblClk);
        EXPECT_EQ(GlobalSlot(kMyHP), 42);
        m_boxes.ClearRecorded();
    });
    const std::vector<std::string> shown = m_boxes.RecordedTexts();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"42", "2.250000", "5", "yo"}));
}

TEST_F(ViewerLists, ReviewedPicturesOfTheTabsAndTheDetailList) {
    AtPause([&] {
        const char* names[] = {"viewer_root", "viewer_global", "viewer_function", "viewer_stack"};
        for (int tab = 0; tab < 4; ++tab) {
            m_viewer->m_tabWindow.SelectTab(tab);
            pw::InvalidateWindow(List(tab).GetHandle());
            const testsupport::GoldenResult result = CompareCanvas(names[tab]);
            EXPECT_TRUE(result.matched) << result.message;
        }
        m_viewer->m_tabWindow.SelectTab(1);
        Click(List(CVarWnd::kGlobal), RowOf(kG));
        Click(List(CVarWnd::kDetail), 0);
        m_viewer->UpdateStatus();
        const testsupport::GoldenResult detail = CompareCanvas("viewer_detail");
        EXPECT_TRUE(detail.matched) << detail.message;
    });
}

}  // namespace
}  // namespace dpvariable::test
