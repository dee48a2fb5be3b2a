/*
 * Injects host events into an in-process window and checks the messages, canvas pixels, cursors
 * and scroll bar states that come out. The fixture builds a top window with two panes, both
 * classes using Recording, and empties the shared Seen() list before the test body starts. Events
 * enter at the top window through Send, which calls Pump before it returns, so Count can read the
 * list right afterwards. The last test stands apart from the fixture: it runs a modal dialog with
 * an answer queued beforehand and reads the outcome from a recorder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/modal_dialog.h"
#include "platform/headless/box_recorder.h"
#include "platform/tests/window_recording.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"

// What the inspectors' windows need of the window seam: one leave message
// after TrackMouseEvent, class backgrounds, the sizing cursors, disabled
// scroll bars, the wheel over a pane without focus, the check-box setter.
namespace {

namespace pw = platform::window;
using platform::WindowHandle;
using pw::HostEvent;
using pw::HostEventKind;
namespace msg = pw::msg;

using windowtest::Recording;
using windowtest::Seen;

using windowtest::Pump;

// Adds 1 for each entry where both the window and the message match. The list is not emptied here,
// so within a test the counts run on from the last Seen().clear().
int Count(WindowHandle window, std::uint32_t message) {
    int n = 0;
    for (const pw::Message& m : Seen())
        n += m.window == window && m.message == message;
    return n;
}

constexpr std::uint32_t kGreen = 0x20C040;  // COLORREF
// The same colour as a canvas pixel: a COLORREF keeps red in its low byte, so 0x20C040 is red
// 0x40, green 0xC0, blue 0x20, while the pixel has opaque alpha on top and then red, green, blue.
constexpr std::uint32_t kGreenPixel = 0xFF40C020u;

// A 300 x 200 window in process with two side-by-side panes: A at (0, 0)
// and B at (150, 0), 150 x 200 each, of a class with a green background.
class InspectorSeam : public testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before any class is registered or window made, so that all of them
        // belong to the in-process one.
        pw::SetBackend(pw::Backend::kInProcess);
        ASSERT_TRUE(pw::RegisterWindowClass("InspectorSeamTop", &Recording));
        ASSERT_TRUE(pw::RegisterWindowClassWithBackground("InspectorSeamPane", &Recording, 0, kGreen));
        m_top = Make("InspectorSeamTop", platform::kNoWindow, 0, 0, 300, 200, true);
        m_a = Make("InspectorSeamPane", m_top, 0, 0, 150, 200, true);
        m_b = Make("InspectorSeamPane", m_top, 150, 0, 150, 200, false);
        ASSERT_TRUE(m_top && m_a && m_b);
        // Drops whatever creating the windows recorded, so that the tests count from zero.
        Seen().clear();
    }
    // Undoes SetUp in reverse: the window goes first and Pump runs while both classes are still
    // registered, then the classes, then the backend choice. The list is shared by all tests of
    // the fixture, so it is emptied last.
    void TearDown() override {
        pw::DestroyWindow(m_top);
        Pump();
        pw::UnregisterWindowClass("InspectorSeamPane");
        pw::UnregisterWindowClass("InspectorSeamTop");
        pw::SetBackend(pw::Backend::kAuto);
        Seen().clear();
    }
    // The parent decides the style: kNoWindow gives an overlapped top window, anything else a
    // child placed at x, y within its parent.
    static WindowHandle Make(const char* cls, WindowHandle parent, int x, int y, int width, int height,
                             bool visible) {
        pw::CreateWindowParams params;
        params.className = cls;
        params.parent = parent;
        params.style = parent ? pw::style::kChild : pw::style::kOverlappedWindow;
        params.x = x;
        params.y = y;
        params.width = width;
        params.height = height;
        params.visible = visible;
        return pw::CreateWindow(params);
    }
    // Positions count from the top window's corner, whichever pane they fall in: x = 200 is over
    // B, which starts at 150. `wheel` is in notches, negative for the direction that arrives as
    // -120.
    void Send(HostEventKind kind, int x = 0, int y = 0, int wheel = 0) {
        HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.wheel = wheel;
        pw::InjectEvent(m_top, e);
        Pump();
    }
    // Reads the top window's canvas, panes included, as rows of `width` pixels: (200, 100) in a
    // 300 wide canvas is element 30200. A point past the right or bottom edge gives 0, which
    // equals neither white nor kGreenPixel, so a comparison fails instead of reading out of
    // bounds. x and y must not be negative.
    std::uint32_t CanvasAt(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        pw::ReadWindowCanvas(m_top, pixels, width, height);
        return x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] : 0;
    }

    WindowHandle m_top = platform::kNoWindow;
    WindowHandle m_a = platform::kNoWindow;
    WindowHandle m_b = platform::kNoWindow;
};

TEST_F(InspectorSeam, LeavingATrackedWindowGivesOneLeave) {
    pw::ShowWindow(m_b, pw::kShow);
    Send(HostEventKind::kMouseMove, 20, 20);
    // The mouse has to be over A already, since a request for a window it is not over is answered
    // at once, as B's is further down.
    ASSERT_TRUE(pw::TrackMouseEvent(m_a));
    Send(HostEventKind::kMouseMove, 40, 20);
    EXPECT_EQ(Count(m_a, msg::kMouseLeave), 0);
    // Into B, along B, and back into A: only the first move leaves A, and the request is used up
    // by it. B made no request, so leaving it again gives nothing.
    Send(HostEventKind::kMouseMove, 200, 20);
    Send(HostEventKind::kMouseMove, 210, 20);
    Send(HostEventKind::kMouseMove, 20, 20);
    EXPECT_EQ(Count(m_a, msg::kMouseLeave), 1);
    EXPECT_EQ(Count(m_b, msg::kMouseLeave), 0);
    // Asked for while the mouse is elsewhere, the leave comes at once.
    ASSERT_TRUE(pw::TrackMouseEvent(m_b));
    Pump();
    EXPECT_EQ(Count(m_b, msg::kMouseLeave), 1);
    EXPECT_FALSE(pw::TrackMouseEvent(0x7777));
    // Leaving the whole window answers a pending request too, once.
    Send(HostEventKind::kMouseMove, 20, 20);
    // The earlier request was spent, so a new one is needed before the mouse leaves the window.
    ASSERT_TRUE(pw::TrackMouseEvent(m_a));
    Send(HostEventKind::kMouseLeft);
    Send(HostEventKind::kMouseLeft);
    // One leave from the move into B and one for the two kMouseLeft events together; the list was
    // not cleared in between.
    EXPECT_EQ(Count(m_a, msg::kMouseLeave), 2);
}

TEST_F(InspectorSeam, ClassBackgroundFillsOnShowAndSize) {
    EXPECT_EQ(CanvasAt(200, 100), 0xFFFFFFFFu);  // B is hidden: nothing drawn there
    pw::ShowWindow(m_b, pw::kShow);
    EXPECT_EQ(CanvasAt(200, 100), kGreenPixel);
    // A grows into the window's empty lower strip once the window is taller.
    pw::MoveWindow(m_top, 0, 0, 300, 260);
    // The window is now 260 high but both panes still end at row 200, so row 230 shows the top
    // window's own white.
    EXPECT_EQ(CanvasAt(20, 230), 0xFFFFFFFFu);
    pw::MoveWindow(m_a, 0, 0, 150, 260);
    EXPECT_EQ(CanvasAt(20, 230), kGreenPixel);
    // Only A was made taller, so the strip below B stays white.
    EXPECT_EQ(CanvasAt(200, 230), 0xFFFFFFFFu);
}

TEST_F(InspectorSeam, SizingCursors) {
    struct Case {
        int id;
        bool known;
    };
    // The last id is one LoadCursor does not offer; it must give 0 and is never set.
    const Case cases[] = {{pw::cursor::kArrow, true},
                          {pw::cursor::kSizeWE, true},
                          {pw::cursor::kSizeNS, true},
                          {pw::cursor::kSizeNWSE, true},
                          {32646, false}};
    for (const Case& c : cases) {
        const pw::CursorHandle cursor = pw::LoadCursor(c.id);
        EXPECT_EQ(cursor != 0, c.known) << c.id;
        if (!c.known)
            continue;
        pw::SetCursor(cursor);
        EXPECT_EQ(pw::GetCursor(), cursor) << c.id;
    }
    // The loop would also pass if two ids shared one handle, so this pair is compared directly.
    EXPECT_NE(pw::LoadCursor(pw::cursor::kSizeNS), pw::LoadCursor(pw::cursor::kSizeNWSE));
}

TEST_F(InspectorSeam, ScrollBarMetrics) {
    EXPECT_EQ(pw::GetSystemMetrics(pw::metric::kVScrollWidth), pw::kScrollBarSize);
    EXPECT_EQ(pw::GetSystemMetrics(pw::metric::kHScrollHeight), pw::kScrollBarSize);
}

TEST_F(InspectorSeam, DisableNoScrollShowsADisabledBar) {
    struct Case {
        const char* what;
        std::uint32_t extra;
        int max;
        unsigned page;
        bool shown;
        bool enabled;
    };
    // With a range from 0, max 4 means 5 positions, which fit a page of 10, while max 99 means
    // 100, which do not. The cases run in order on one window, so each must also replace the state
    // the one before it left: the second hides the bar that the first had shown.
    const Case cases[] = {
        {"fits, kept visible: disabled", pw::scrollmask::kDisableNoScroll, 4, 10, true, false},
        {"fits, not kept: hidden", 0, 4, 10, false, false},
        {"range 0..0, kept visible: disabled", pw::scrollmask::kDisableNoScroll, 0, 0, true, false},
        {"wider than the page: enabled either way", pw::scrollmask::kDisableNoScroll, 99, 10, true, true},
        {"wider than the page, not kept", 0, 99, 10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pw::ScrollInfo info;
        info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kPos | c.extra;
        info.max = c.max;
        info.page = c.page;
        pw::SetScrollInfo(m_top, pw::kScrollBarVertical, info);
        EXPECT_EQ(pw::IsScrollBarShown(m_top, pw::kScrollBarVertical), c.shown);
        EXPECT_EQ(pw::IsScrollBarEnabled(m_top, pw::kScrollBarVertical), c.enabled);
        pw::Rect client;
        pw::GetClientRect(m_top, client);
        // A shown bar takes its width from the client area, even when it is disabled.
        EXPECT_EQ(client.Width(), c.shown ? 300 - pw::kScrollBarSize : 300);
    }
    // A press on the disabled bar's arrow or track sends nothing.
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange | pw::scrollmask::kPage | pw::scrollmask::kDisableNoScroll;
    info.max = 4;
    info.page = 10;
    pw::SetScrollInfo(m_top, pw::kScrollBarVertical, info);
    Seen().clear();
    // In a window 200 high these are the upper arrow, the track and the lower arrow, with x = 290
    // near the right edge where the bar stands.
    for (int y : {5, 100, 195}) {
        Send(HostEventKind::kButtonDown, 290, y);
        Send(HostEventKind::kButtonUp, 290, y);
    }
    EXPECT_EQ(Count(m_top, msg::kVScroll), 0);
    // Nor may the press fall through the bar to a pane.
    EXPECT_EQ(Count(m_a, msg::kLButtonDown) + Count(m_b, msg::kLButtonDown), 0);
}

// The inspectors' panes take no focus: the wheel over one reaches the frame.
TEST_F(InspectorSeam, WheelOverAPaneReachesTheFrame) {
    pw::ShowWindow(m_b, pw::kShow);
    // Puts the mouse over B; the wheel event that follows carries only 0, 0 as its position.
    Send(HostEventKind::kMouseMove, 200, 100);
    Send(HostEventKind::kWheel, 0, 0, -1);
    ASSERT_EQ(Count(m_top, msg::kMouseWheel), 1);
    EXPECT_EQ(Count(m_b, msg::kMouseWheel), 0);
    for (const pw::Message& m : Seen()) {
        if (m.message == msg::kMouseWheel) {
            // The distance is the signed high word of wParam: -120 is stored as 0xFF88 and would
            // read as 65416 without the cast.
            EXPECT_EQ(static_cast<std::int16_t>(pw::HighWord(m.wParam)), -120);
        }
    }
}

// Does its checks while the dialog is being set up, then ends the dialog on the first command of
// any kind. The setter must report failure for a control that is no check box as well as for an id
// the template lacks.
std::intptr_t TickingProc(WindowHandle dialog, platform::dialog::DialogMessage message, std::uintptr_t,
                          std::intptr_t) {
    if (message == platform::dialog::DialogMessage::kInitDialog) {
        EXPECT_TRUE(platform::dialog::SetItemChecked(dialog, 11, true));
        EXPECT_TRUE(platform::dialog::SetItemChecked(dialog, 12, false));
        EXPECT_FALSE(platform::dialog::SetItemChecked(dialog, 13, true));  // a label
        EXPECT_FALSE(platform::dialog::SetItemChecked(dialog, 99, true));  // no such control
        EXPECT_TRUE(platform::dialog::IsItemChecked(dialog, 11));
        return 1;
    }
    if (message == platform::dialog::DialogMessage::kCommand)
        platform::dialog::EndDialog(dialog, 0);
    return 1;
}

TEST(InspectorSeamDialog, CheckBoxSetter) {
    platform::dialog::CBoxRecorder boxes;
    platform::dialog::DialogTemplate t;
    t.caption = "boxes";
    t.width = 100;
    t.height = 60;
    t.controls.push_back({11, platform::dialog::ControlKind::kCheckBox, "one", 5, 5, 80, 10});
    t.controls.push_back({12, platform::dialog::ControlKind::kCheckBox, "two", 5, 20, 80, 10});
    t.controls.push_back({13, platform::dialog::ControlKind::kLabel, "label", 5, 35, 80, 10});
    // Queued before RunModal, which returns only once the dialog has ended; the queued answer is
    // what lets TickingProc end it.
    boxes.QueueAnswer(platform::dialog::kCommandOk);
    platform::dialog::RunModal(t, platform::kNoWindow, &TickingProc, 0);
    const auto records = boxes.Records();
    ASSERT_EQ(records.size(), 1u);
    // Guards the indexing below: the records hold the controls in the template's order, so 0 is id
    // 11 and 1 is id 12.
    ASSERT_EQ(records[0].controls.size(), 3u);
    EXPECT_TRUE(records[0].controls[0].checked);
    EXPECT_FALSE(records[0].controls[1].checked);
}

}  // namespace
