/*
 * Drives the kit's windows, settings readers, folder chooser and icon list and checks the
 * resulting rectangles, pixels and stored values. The window tests run on an in-process backend:
 * the fixture makes one frame, mouse events are injected into it and pumped until the queue is
 * empty, and timers run on a clock that the test moves by hand. Settings are written below a
 * temporary folder that lives as long as its fixture or test. The placement and width tests run
 * once for each row of a table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "tools/script_tool_kit/balloon_help.h"
#include "tools/script_tool_kit/browse_folder_dlg.h"
#include "tools/script_tool_kit/icon_resources.h"
#include "tools/script_tool_kit/image_list.h"
#include "tools/script_tool_kit/split_wnd_lr.h"
#include "tools/script_tool_kit/stored_settings.h"
#include "tools/script_tool_kit/tab_window.h"
#include "tools/script_tool_kit/tests/kit_fixture.h"

namespace {

using namespace kittest;
using dpanalysis::PixelAt;
using dpanalysis::Rgb;
namespace msg = pw::msg;

// A 400 x 300 tool window in process, its timers on the test's clock and its
// settings in a folder of their own.
class KitWindows : public testing::Test {
protected:
    void SetUp() override {
        // Backend and clock are set before the frame is created, so that the window and its timers
        // start out on them.
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        m_frame.m_style = pw::style::kOverlappedWindow | pw::style::kVisible | pw::style::kClipChildren;
        m_frame.m_x = 0;
        m_frame.m_y = 0;
        m_frame.m_width = 400;
        m_frame.m_height = 300;
        ASSERT_TRUE(m_frame.Create(0));
    }
    void TearDown() override {
        // The frame is destroyed and the queue emptied while the in-process backend is still set;
        // the clock and backend are put back only then, for whatever test runs next.
        pw::DestroyWindow(m_frame.GetHandle());
        pw::ReleaseCapture();
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }
    // Pumps after the injection, so the handlers have run by the time it returns and the caller
    // can test their effects at once.
    void Mouse(pw::HostEventKind kind, int x, int y) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        pw::InjectEvent(m_frame.GetHandle(), e);
        Pump();
    }
    void Click(int x, int y) {
        Mouse(pw::HostEventKind::kButtonDown, x, y);
        Mouse(pw::HostEventKind::kButtonUp, x, y);
    }
    // The four numbers are edges, not a size: {102, 0, 300, 200} is 198 wide. With the frame and
    // the child windows' parent at 0, 0, they also read as frame coordinates.
    static pw::Rect RectOf(WindowHandle window) {
        pw::Rect rect;
        pw::GetWindowRect(window, rect);
        return rect;
    }

    // Declared before the frame, so the settings folder is there before the frame is built and is
    // removed after the frame has gone.
    CScopedConfigHome m_config;
    CFrameWnd m_frame;
};

TEST_F(KitWindows, UserMessagesReachTheirHandlerAndTheRestTheDefault) {
    const WindowHandle frame = m_frame.GetHandle();
    // The four messages probe both ends of the range: 0x7FFE is the last to reach OnUserMessage,
    // 0x7FFF and 0x8000 do not.
    pw::SendMessage(frame, msg::kUser + 1, 0, 0);
    pw::SendMessage(frame, 0x7FFE, 0, 0);
    pw::SendMessage(frame, 0x7FFF, 0, 0);
    pw::SendMessage(frame, 0x8000, 0, 0);
    EXPECT_EQ(m_frame.userMessages, (std::vector<std::uint32_t>{msg::kUser + 1, 0x7FFE}));
    EXPECT_EQ(dpanalysis::CWindow::FromHandle(frame), &m_frame);
}

// The bar between the panes follows a drag with the left button and stops
// 4 pixels from the left edge and 6 from the right.
TEST_F(KitWindows, SplitterBarStaysBetweenFourAndWidthLessSix) {
    // Two splitters, because the class counter depends on how many were made earlier in the
    // process: the test reads the first number and expects the second to be one higher.
    dpanalysis::CSplitWndLR splitter;
    dpanalysis::CSplitWndLR second;
    ASSERT_TRUE(splitter.Create(m_frame.GetHandle(), 0));
    ASSERT_TRUE(second.Create(m_frame.GetHandle(), 0));
    const std::string prefix = "DPAnalysis_SplitWndLRClass";
    ASSERT_EQ(splitter.m_className.rfind(prefix, 0), 0u);
    const int number = std::stoi(splitter.m_className.substr(prefix.size()));
    EXPECT_EQ(second.m_className, prefix + std::to_string(number + 1));
    pw::DestroyWindow(second.GetHandle());

    CTestTextPane left;
    CTestTextPane right;
    left.lines = right.lines = {"a"};
    ASSERT_TRUE(left.Create(splitter.GetHandle()));
    ASSERT_TRUE(right.Create(splitter.GetHandle()));
    // The left pane's width of 100 decides where the bar starts. The pane handles are set before
    // the splitter is sized, so the layout has both panes to place.
    pw::MoveWindow(left.GetHandle(), 0, 0, 100, 10);
    splitter.m_leftPane = left.GetHandle();
    splitter.m_rightPane = right.GetHandle();
    pw::MoveWindow(splitter.GetHandle(), 0, 0, 300, 200);
    EXPECT_EQ(RectOf(left.GetHandle()), (pw::Rect{0, 0, 100, 200}));
    EXPECT_EQ(RectOf(right.GetHandle()), (pw::Rect{102, 0, 300, 200}));

    // The class's arrow over a pane, the double arrow over the bar.
    Mouse(pw::HostEventKind::kMouseMove, 50, 50);
    EXPECT_EQ(pw::GetCursor(), pw::LoadCursor(pw::cursor::kArrow));
    Mouse(pw::HostEventKind::kMouseMove, 100, 50);
    EXPECT_EQ(pw::GetCursor(), pw::LoadCursor(pw::cursor::kSizeWE));

    // The splitter is 300 wide. A drag to -40 stops at 4, with the right pane from 6; a drag to
    // 1000 stops at 300 - 6 = 294, with the right pane from 296. Both points lie outside the
    // splitter, so the drag must go on receiving the mouse there.
    Mouse(pw::HostEventKind::kButtonDown, 100, 50);
    Mouse(pw::HostEventKind::kMouseMove, -40, 50);
    EXPECT_EQ(RectOf(left.GetHandle()), (pw::Rect{0, 0, 4, 200}));
    EXPECT_EQ(RectOf(right.GetHandle()), (pw::Rect{6, 0, 300, 200}));
    Mouse(pw::HostEventKind::kMouseMove, 1000, 50);
    EXPECT_EQ(RectOf(left.GetHandle()), (pw::Rect{0, 0, 294, 200}));
    EXPECT_EQ(RectOf(right.GetHandle()), (pw::Rect{296, 0, 300, 200}));
    // The release itself moves the bar: no move to 150 came before it.
    Mouse(pw::HostEventKind::kButtonUp, 150, 50);
    EXPECT_EQ(RectOf(left.GetHandle()), (pw::Rect{0, 0, 150, 200}));
    EXPECT_FALSE(splitter.m_dragging);
    EXPECT_EQ(pw::GetCapture(), platform::kNoWindow);
    // Moves without the button leave the bar where it is.
    Mouse(pw::HostEventKind::kMouseMove, 60, 50);
    EXPECT_EQ(RectOf(left.GetHandle()).Width(), 150);
}

class TabStrip : public KitWindows {
protected:
    void SetUp() override {
        KitWindows::SetUp();
        ASSERT_TRUE(m_tabs.Create(m_frame.GetHandle(), 0));
        pw::MoveWindow(m_tabs.GetHandle(), 0, 0, 200, 150);
    }
    // The pages are children of the tab window, as SelectTab places them in its client area. The
    // first AddTab selects tab 0. An ASSERT that fails here ends this helper only, not the calling
    // test.
    void AddThree() {
        const char* captions[3] = {"Files", "関数", "Stack"};
        for (int i = 0; i < 3; ++i) {
            m_pages[i].lines = {"page " + std::to_string(i)};
            ASSERT_TRUE(m_pages[i].Create(m_tabs.GetHandle()));
            m_tabs.AddTab(common::SJ(captions[i]), m_pages[i].GetHandle());
        }
    }
    // The left edge of tab i in the tab window.
    int TabLeft(int index) {
        // Starts at 2 as HitTest does. An index equal to the number of tabs gives the first x past
        // the last label.
        int left = 2;
        for (int i = 0; i < index; ++i)
            left += m_tabs.m_tabs[i].textWidth + 2 * m_tabs.m_labelMargin;
        return left;
    }

    dpanalysis::CTabWindow m_tabs;
    CTestTextPane m_pages[3];
};

TEST_F(TabStrip, WithoutTabsTheBarShowsItsFrameOnly) {
    EXPECT_EQ(m_tabs.BarHeight(), 23);
    win32only::CDIBSurface& bar = m_tabs.m_backBuffer;
    ASSERT_EQ(bar.GetWidth(), 200);
    ASSERT_EQ(bar.GetHeight(), 23);
    const Rgb black{0, 0, 0};
    EXPECT_EQ(PixelAt(bar, 50, 0), black);
    EXPECT_EQ(PixelAt(bar, 0, 10), black);
    EXPECT_EQ(PixelAt(bar, 50, 22), m_tabs.m_light);
    EXPECT_EQ(PixelAt(bar, 50, 21), m_tabs.m_light);
    EXPECT_EQ(PixelAt(bar, 199, 10), m_tabs.m_light);
    for (int x = 1; x < 199; ++x)
        ASSERT_EQ(PixelAt(bar, x, 10), m_tabs.m_shadow) << x;
    EXPECT_FALSE(m_tabs.m_strip.IsCreated());
    EXPECT_EQ(m_tabs.HitTest(5, 5), -1);
    // HitTest gives -1 here, so the release selects nothing and the selection keeps its first
    // value.
    Click(5, 5);
    EXPECT_EQ(m_tabs.m_selected, -1);
}

// Labels are as wide as their measured texts plus the margins; the selected
// one rises a pixel above the others and has no bottom line.
TEST_F(TabStrip, GeometryFollowsTheMeasuredLabels) {
    AddThree();
    ASSERT_EQ(m_tabs.m_selected, 0);
    for (const auto& tab : m_tabs.m_tabs)
        EXPECT_GT(tab.textWidth, 0);
    // The bold caption of the selected tab is measured with the bold font.
    EXPECT_EQ(m_tabs.m_tabs[0].textWidth, m_tabs.m_boldFont.MeasureText("Files"));
    EXPECT_EQ(m_tabs.m_tabs[2].textWidth, m_tabs.m_normalFont.MeasureText("Stack"));
    // The first and last column of each label both belong to it, so neighbouring labels meet
    // without a gap.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_tabs.HitTest(TabLeft(i), 10), i);
        EXPECT_EQ(m_tabs.HitTest(TabLeft(i + 1) - 1, 10), i);
    }
    EXPECT_EQ(m_tabs.HitTest(TabLeft(3), 10), -1);
    EXPECT_EQ(m_tabs.HitTest(1, 10), -1);
    EXPECT_EQ(m_tabs.HitTest(TabLeft(1), 23), -1);
    EXPECT_EQ(m_tabs.HitTest(TabLeft(1), -1), -1);

    win32only::CDIBSurface& bar = m_tabs.m_backBuffer;
    // Back-buffer rows are strip rows + 1: the selected tab's top edge is at
    // strip row 1, the others' at row 2.
    EXPECT_EQ(PixelAt(bar, TabLeft(0) + 3, 2), m_tabs.m_highlight);
    EXPECT_EQ(PixelAt(bar, TabLeft(1) + 3, 2), m_tabs.m_shadow);
    EXPECT_EQ(PixelAt(bar, TabLeft(1) + 3, 3), m_tabs.m_highlight);
    // The bottom line at strip row 19 for the others only.
    EXPECT_EQ(PixelAt(bar, TabLeft(1) + 3, 20), m_tabs.m_shadow);
    EXPECT_EQ(PixelAt(bar, TabLeft(0) + 3, 20), m_tabs.m_face);
    // The right edges in black.
    EXPECT_EQ(PixelAt(bar, TabLeft(1) - 1, 10), (Rgb{0, 0, 0}));
    // The page below the bar.
    EXPECT_EQ(RectOf(m_pages[0].GetHandle()), (pw::Rect{0, 23, 200, 150}));
    // The pages not selected yet are as their owner made them: 0 x 0.
    EXPECT_EQ(RectOf(m_pages[1].GetHandle()).Width(), 0);

    // The position is worked out before the click, with tab 0 still measured in bold; afterwards
    // the labels may have moved.
    Click(TabLeft(2) + 2, 10);
    EXPECT_EQ(m_tabs.m_selected, 2);
    EXPECT_FALSE(pw::IsWindowVisible(m_pages[0].GetHandle()));
    EXPECT_TRUE(pw::IsWindowVisible(m_pages[2].GetHandle()));
    EXPECT_EQ(RectOf(m_pages[2].GetHandle()), (pw::Rect{0, 23, 200, 150}));
}

TEST_F(TabStrip, OneTabIsHoveredAtATimeAndTheTimerClearsItAfterLeaving) {
    AddThree();
    const Rgb hover{255, 255, 192};
    // A pixel of the label's margin, left of its text.
    const auto face = [&](int i) { return PixelAt(m_tabs.m_backBuffer, TabLeft(i) + 1, 12); };
    Mouse(pw::HostEventKind::kMouseMove, TabLeft(1) + 2, 10);
    EXPECT_EQ(m_tabs.m_hovered, 1);
    EXPECT_EQ(face(1), hover);
    Mouse(pw::HostEventKind::kMouseMove, TabLeft(2) + 2, 10);
    EXPECT_EQ(m_tabs.m_hovered, 2);
    EXPECT_NE(face(1), hover);
    EXPECT_EQ(face(2), hover);
    // Out of the tab window: it hears nothing until its next tick.
    Mouse(pw::HostEventKind::kMouseMove, 300, 250);
    EXPECT_EQ(m_tabs.m_hovered, 2);
    // The timer was set in SetUp and the clock has not moved since, so 99 ms is one short of the
    // first tick. At 100 the handler asks for the cursor, finds it at 300, 250 outside the 200 x
    // 150 window, and clears the hover.
    g_now += 99;
    Pump();
    EXPECT_EQ(m_tabs.m_hovered, 2);
    g_now += 1;
    Pump();
    EXPECT_EQ(m_tabs.m_hovered, -1);
    EXPECT_NE(face(2), hover);
}

// `stored` is the raw DWORD as it lies in the registry, so a negative width is written as its
// 32-bit pattern.
struct StoredWidthCase {
    const char* name;
    std::uint32_t stored;
    int expected;
};

class TabWidth : public KitWindows, public testing::WithParamInterface<StoredWidthCase> {};

// The stored width is read at creation, clamped into what the splitter
// allows (4 to its width - 6), and the last width is stored when the window
// goes.
TEST_P(TabWidth, IsReadClampedAndWrittenBack) {
    const char* key = dpanalysis::CTabWindow::kSettingsKey;
    ASSERT_TRUE(dpanalysis::WriteStoredValue(key, "TabWndWidth", GetParam().stored));
    dpanalysis::CTabWindow tabs;
    ASSERT_TRUE(tabs.Create(m_frame.GetHandle(), 0));
    EXPECT_EQ(RectOf(tabs.GetHandle()).Width(), GetParam().expected);
    pw::MoveWindow(tabs.GetHandle(), 0, 0, 250, 400);
    pw::DestroyWindow(tabs.GetHandle());
    // Bounds of 0 to 100000 leave the stored number as it is, so this shows what OnDestroy wrote.
    EXPECT_EQ(dpanalysis::ReadStoredWidth(key, "TabWndWidth", 0, 0, 100000), 250);
}

// The frame is 400 wide, which makes 394 the upper limit; -5 is raised to 4 and 300 lies between.
INSTANTIATE_TEST_SUITE_P(Stored, TabWidth,
                         testing::Values(StoredWidthCase{"Taken", 300, 300},
                                         StoredWidthCase{"Negative", static_cast<std::uint32_t>(-5), 4},
                                         StoredWidthCase{"Huge", 100000, 394}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitWindows, AMissingTabWidthKeepsTheBuiltInOne) {
    dpanalysis::CTabWindow tabs;
    ASSERT_TRUE(tabs.Create(m_frame.GetHandle(), 0));
    EXPECT_EQ(RectOf(tabs.GetHandle()), (pw::Rect{0, 0, 160, 400}));
}

struct PlacementCase {
    const char* name;
    std::int32_t x, y, width, height;
    dpanalysis::StoredPlacement expected;
};

class StoredPlacement : public testing::TestWithParam<PlacementCase> {
protected:
    CScopedConfigHome m_config;
};

// Defaults 10, 20, 800 x 600 on the in-process screen of 1280 x 720.
TEST_P(StoredPlacement, KeepsTheDefaultsForSizesAndPlacesNoScreenShows) {
    const char* key = "Software\\Marovek\\Kolm2IDE\\DPAnalysis";
    const PlacementCase& c = GetParam();
    dpanalysis::WriteStoredValue(key, "WindowX", static_cast<std::uint32_t>(c.x));
    dpanalysis::WriteStoredValue(key, "WindowY", static_cast<std::uint32_t>(c.y));
    dpanalysis::WriteStoredValue(key, "WindowWidth", static_cast<std::uint32_t>(c.width));
    dpanalysis::WriteStoredValue(key, "WindowHeight", static_cast<std::uint32_t>(c.height));
    dpanalysis::StoredPlacement placement{10, 20, 800, 600};
    ASSERT_TRUE(dpanalysis::ReadStoredPlacement(key, {"WindowX", "WindowY", "WindowWidth", "WindowHeight"},
                                                placement));
    EXPECT_EQ(placement.x, c.expected.x);
    EXPECT_EQ(placement.y, c.expected.y);
    EXPECT_EQ(placement.width, c.expected.width);
    EXPECT_EQ(placement.height, c.expected.height);
}

// A width of 500 at x = -500 ends at 0, the screen's left edge, and shows nothing; at -499 one
// column shows and the place is kept. FarOff loses its place but keeps its size, since sizes are
// accepted on their own. The cases with a bad size test the position with the default 800 x 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPlacement,
    testing::Values(PlacementCase{"Taken", 100, 50, 500, 400, {100, 50, 500, 400}},
                    PlacementCase{"NegativeSize", 100, 50, -5, -5, {100, 50, 800, 600}},
                    PlacementCase{"HugeSize", 100, 50, 100000, 100000, {100, 50, 800, 600}},
                    PlacementCase{"ZeroSize", 100, 50, 0, 0, {100, 50, 800, 600}},
                    PlacementCase{"FarOff", 50000, -40000, 500, 400, {10, 20, 500, 400}},
                    PlacementCase{"JustLeftOfTheScreen", -500, 50, 500, 400, {10, 20, 500, 400}},
                    PlacementCase{"PartlyShown", -499, 50, 500, 400, {-499, 50, 500, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredPlacementKey, AMissingKeyChangesNothing) {
    CScopedConfigHome config;
    dpanalysis::StoredPlacement placement{1, 2, 3, 4};
    EXPECT_FALSE(dpanalysis::ReadStoredPlacement("Software\\None", {"X", "Y", "W", "H"}, placement));
    EXPECT_EQ(placement.width, 3);
    // A fallback is returned as it stands: 160 is above the maximum of 100 and is not clamped.
    EXPECT_EQ(dpanalysis::ReadStoredWidth("Software\\None", "W", 160, 4, 100), 160);
}

// The chooser keeps the folder chosen; Cancel keeps the one before.
TEST(BrowseFolder, KeepsTheChosenFolder) {
    platform::dialog::CBoxRecorder recorder;
    dpanalysis::CBrowseFolderDlg dialog;
    // With no path queued the chooser accepts the starting folder; with neither a queued path nor
    // a starting folder it counts as cancelled, as the last Show below does.
    EXPECT_TRUE(dialog.Show(platform::kNoWindow, "Save the log", "", "C:\\game\\LOG"));
    EXPECT_EQ(dialog.m_path, "C:\\game\\LOG");
    recorder.QueuePath("D:\\logs");
    EXPECT_TRUE(dialog.Show(platform::kNoWindow, "Save the log", "", "C:\\game\\LOG"));
    EXPECT_EQ(dialog.m_path, "D:\\logs");
    EXPECT_FALSE(dialog.Show(platform::kNoWindow, "Save the log", "", ""));
    EXPECT_EQ(dialog.m_path, "D:\\logs");
    EXPECT_EQ(recorder.Records().size(), 3u);
}

// The image list holds the icons in the order of its ids, each 16 x 16 with
// its mask; an id the module has no icon for adds nothing, and a second
// Create starts again.
TEST(ImageList, IconsInTheOrderOfTheIds) {
    struct Case {
        std::vector<std::int32_t> ids;
        std::vector<int> shown;  // the icons the images show, in order
    };
    // 999 has no icon, so 122 moves up to the second place instead of leaving a gap. The empty
    // list still creates, with no images.
    const Case cases[] = {
        {{}, {}},
        {{118, 112}, {118, 112}},
        {{112, 999, 122}, {112, 122}},
        {{112, 113, 114, 115, 116, 118, 122, 119, 120, 121}, {112, 113, 114, 115, 116, 118, 122, 119, 120, 121}},
    };
    dpanalysis::CImageList list;
    EXPECT_FALSE(list.IsCreated());
    // One list serves all cases, so images left over from the case before would spoil the count.
    for (const Case& c : cases) {
        list.m_ids = c.ids;
        ASSERT_TRUE(list.Create(0));
        EXPECT_TRUE(list.IsCreated());
        const int count = static_cast<int>(c.shown.size());
        ASSERT_EQ(list.GetImageCount(), count);
        ASSERT_EQ(list.GetStrip().size(), static_cast<std::size_t>(count) * 16 * 16);
        for (int i = 0; i < count; ++i) {
            std::vector<std::uint32_t> icon;
            ASSERT_TRUE(dpanalysis::LoadIconPicture(c.shown[static_cast<std::size_t>(i)], icon));
            bool masked = false;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const std::uint32_t pixel = icon[static_cast<std::size_t>(y * 16 + x)];
                    // The strip is one picture, count x 16 pixels wide, so a row of one icon is
                    // followed by the same row of the next. With two icons, pixel x = 0, y = 1 of
                    // icon 1 lies at 1 * 32 + 16 + 0 = 48.
                    EXPECT_EQ(list.GetStrip()[static_cast<std::size_t>(y * count * 16 + i * 16 + x)], pixel);
                    // A top byte of 0 is a see-through pixel; each icon must have at least one.
                    masked = masked || (pixel >> 24) == 0;
                }
            EXPECT_TRUE(masked) << c.shown[static_cast<std::size_t>(i)];
        }
    }
    // Every icon of the module is its own picture.
    const int ids[] = {102, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 128};
    std::vector<std::vector<std::uint32_t>> seen;
    for (int id : ids) {
        std::vector<std::uint32_t> icon;
        ASSERT_TRUE(dpanalysis::LoadIconPicture(id, icon)) << id;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), icon), 0) << id;
        seen.push_back(icon);
    }
    // Filled beforehand, so that finding it empty shows a failed load clears the caller's vector.
    std::vector<std::uint32_t> none{1, 2};
    EXPECT_FALSE(dpanalysis::LoadIconPicture(101, none));
    EXPECT_TRUE(none.empty());
    list.Destroy();
    EXPECT_FALSE(list.IsCreated());
    EXPECT_EQ(list.GetImageCount(), 0);
}

}  // namespace
