/*
 * Drives the log viewer through its numbered ops, its window and the files it leaves on disk. Text
 * goes in through an op, the model splits it into lines, and an in-process window turns the line
 * counts into scroll ranges and pixels that the tests read back. The fixture prepares temporary
 * game and save folders, a test main system and a fixed clock, then creates the component; opening
 * the window is left to the test. A folder has to be set before the open for a saved position to
 * be picked up. Text added to an open window is painted when the message queue is pumped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/save_file_dialog.h"
#include "platform/window/menu_bar.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "system_libraries/crayfish/crayfish_log_viewer.h"
#include "system_libraries/crayfish/window_pos_file.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace {

namespace pw = platform::window;
namespace pd = platform::dialog;
using crayfish::CLogList;

// ---- The log model ------------------------------------------------------------

struct AddCase {
    const char* label;
    std::vector<std::string> texts;  // "" calls Clear
    std::vector<std::string> lines;
    // Counted in bytes without the line feed: "\x82\x0A" gives 2, and "ab\r" gives 3 because the
    // carriage return stays in the line.
    int longest;
};

class LogListTest : public testing::TestWithParam<AddCase> {};

// Checks the whole list after the last step, so a case can show that text continues the last line:
// "a\nb" and then "c" gives "a" and "bc".
TEST_P(LogListTest, SplitsAtLineFeedsOnly) {
    CLogList list;
    for (const std::string& text : GetParam().texts) {
        // Since the empty string stands for Clear, this table cannot express adding an empty text.
        if (text.empty())
            list.Clear();
        else
            list.AddText(text);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
        lines.push_back(list.GetLine(i).m_text);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(list.GetLongest(), GetParam().longest);
}

// 0x82 is a Shift_JIS lead byte, so the 0x0A after it belongs to the character and must not split
// the line. With the lead byte last there is no second byte to take, and the byte is still kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogListTest,
    testing::Values(AddCase{"two_lines", {"a\nb"}, {"a", "b"}, 1},
                    AddCase{"continues_last", {"a\nb", "c"}, {"a", "bc"}, 2},
                    AddCase{"lone_line_feed", {"a\nb", "c", "\n"}, {"a", "bc", ""}, 2},
                    AddCase{"trail_byte_0a_is_no_line_feed", {"\x82\x0A"}, {"\x82\x0A"}, 2},
                    AddCase{"lead_byte_at_end", {"x\x82"}, {"x\x82"}, 2},
                    AddCase{"carriage_return_kept", {"ab\r\n"}, {"ab\r", ""}, 3},
                    AddCase{"clear_leaves_one_empty_line", {"long line\nb", ""}, {""}, 0}),
    [](const testing::TestParamInfo<AddCase>& info) { return std::string(info.param.label); });

// ---- The position file ----------------------------------------------------------

std::vector<std::uint8_t> PosFile(const char* magic, int version, int left, int top, int width, int height) {
    // 24 bytes: 4 for the magic and 4 for each of the five integers.
    std::vector<std::uint8_t> bytes(24);
    // Copies the terminating zero of a three-letter magic as the fourth byte, so the magic needs
    // at least three characters.
    std::memcpy(bytes.data(), magic, 4);
    const int values[5] = {version, left, top, width, height};
    // Stores the integers low byte first, whatever the host's byte order: 640 (0x280) becomes 80
    // 02 00 00. The cast to unsigned comes before the shift, so -5 gives FB FF FF FF.
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 + 4 * i + b] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(values[i]) >> (8 * b));
    return bytes;
}

// ---- The window -------------------------------------------------------------------

bool FixedTime(std::tm& time) {
    // Zeroing first leaves the seconds and the remaining fields defined. tm_year counts from 1900
    // and tm_mon from 0, so this is 2 January 2026, 03:04, which the save test expects in the file
    // name.
    time = {};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    return true;
}

// Converts a UTF-8 literal for comparison with log text, the window title and the filter names.
// The texts a box recorder returns are compared with plain UTF-8 literals instead.
std::string Str(const char* utf8) {
    return common::SJ(utf8);
}

class CrayfishTest : public testing::Test {
protected:
    // The paths are filled in and the main system is registered before the component is created.
    // The in-process backend is chosen before a window can open, so the tests need no real
    // desktop.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        std::filesystem::create_directories(m_folder.Host("game"));
        std::filesystem::create_directories(m_folder.Host("save"));
        m_system.m_gamePath = m_folder.System("game") + "\\";
        m_system.m_saveRoot = m_folder.System("save") + "\\";
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        pw::SetBackend(pw::Backend::kInProcess);
        crayfish::CLogViewerWindow::SetLocalTimeSource(&FixedTime);
        ASSERT_TRUE(crayfish::Create(0x400000));
    }
    // Destroys the component first, while the main system and the in-process backend that its
    // window uses are still in place. The clock and the backend are process-wide, so they are put
    // back for the tests that follow.
    void TearDown() override {
        crayfish::Destroy();
        crayfish::CLogViewerWindow::SetLocalTimeSource(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        mainsystem::Destroy();
    }

    // Runs one op and returns its result. The tests use 0 to open, 1 to close, 2 to ask whether
    // the window is open, 4 to add text, 5 to clear and 6 to set the folder.
    static int Call(int op, const std::string* text = nullptr) {
        common::CStringWrapper s(text ? *text : std::string());
        // The cell carries an IString pointer, so the wrapper is converted to that base before the
        // reinterpret_cast; a direct cast could pass a wrong address if the base does not sit at
        // offset 0.
        kolm3vm::HLLCell args[1] = {reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&s))};
        // Starts at 99 so that an op which leaves the result unset does not pass for 0 or 1.
        kolm3vm::HLLCell result = 99;
        EXPECT_TRUE(crayfish::HLLDispatch(op, args, &result));
        return static_cast<int>(result);
    }
    static void Add(const std::string& text) { EXPECT_EQ(Call(4, &text), 1); }
    static void SetFolder(const std::string& folder) { Call(6, &folder); }
    // Needs an open window. The handle is fetched anew on each call because a reopened viewer has
    // a new window.
    static platform::WindowHandle Window() { return crayfish::GetLogViewer()->GetWindow()->GetHandle(); }
    // Dispatches until the queue is empty, so the painting that is due has happened when it
    // returns.
    static void Pump() {
        pw::Message message;
        while (pw::PeekMessage(message))
            pw::DispatchMessage(message);
    }
    static pw::Rect Outer() {
        pw::Rect rect;
        pw::GetWindowRect(Window(), rect);
        return rect;
    }
    // Sizes the window so that its text area is width x height: the menu bar
    // and the scroll bars the window shows take their rows and columns from
    // the window (a bar can come or go with the size, so settle it).
    static void SetTextArea(int width, int height) {
        // A first guess that allows for the menu bar alone; the loop corrects it by what the bars
        // take.
        pw::MoveWindow(Window(), 0, 0, width, height + pw::kMenuBarHeight);
        for (int i = 0; i < 3; ++i) {
            pw::Rect client;
            pw::GetClientRect(Window(), client);
            // The difference between the outer and the client size is what the menu and the bars
            // use. If a 640 wide window has a client width of 624, the next width is 640 + 640 -
            // 624 = 656.
            const pw::Rect outer = Outer();
            pw::MoveWindow(Window(), 0, 0, width + outer.Width() - client.Width(),
                           height + outer.Height() - client.Height());
        }
        pw::Rect client;
        pw::GetClientRect(Window(), client);
        // Catches a layout that has not settled after three rounds, which would make the pixel and
        // page numbers of the calling test meaningless.
        EXPECT_EQ(client, (pw::Rect{0, 0, width, height}));
    }
    static int VPos() { return pw::GetScrollPos(Window(), pw::kScrollBarVertical); }
    static int HPos() { return pw::GetScrollPos(Window(), pw::kScrollBarHorizontal); }
    // SendMessage returns after the window has handled the command, so a test can check the effect
    // on its next line.
    static void Command(int id) {
        pw::SendMessage(Window(), pw::msg::kCommand, static_cast<pw::WParam>(id), 0);
    }

    // Declared before m_system, so the folder is destroyed after the object whose paths lead into
    // it.
    testsupport::TempFolder m_folder;
    testsupport::CTestMainSystem m_system;
};

TEST_F(CrayfishTest, OpensWithoutAFolderAtTheDefaultAndWritesNothing) {
    EXPECT_EQ(Call(2), 0);
    EXPECT_EQ(Call(1), 1);  // no window: still 1
    ASSERT_EQ(Call(0), 1);
    EXPECT_EQ(Call(2), 1);
    EXPECT_EQ(Call(0), 1);  // already open
    EXPECT_EQ(Outer(), (pw::Rect{0, 0, 640, 480}));
    EXPECT_EQ(pw::GetWindowTitle(Window()), Str("ログビューワ"));
    EXPECT_FALSE(pw::IsWindowVisible(Window()));  // headless
    // Opening twice registers a single callback.
    EXPECT_EQ(m_system.m_callbacks.GetCount(), 1u);
    EXPECT_EQ(Call(1), 1);
    EXPECT_EQ(Call(2), 0);
    // No folder was set, so closing the window has added nothing beside the two folders made in
    // SetUp.
    EXPECT_TRUE(m_folder.HostNames() == (std::vector<std::string>{"game", "save"}));
    // Op 7 is not known to the dispatcher: it returns false and needs neither arguments nor a
    // result.
    EXPECT_FALSE(crayfish::HLLDispatch(7, nullptr, nullptr));
}

TEST_F(CrayfishTest, NeedsTheCallbackListAndTheWindowInterface) {
    m_system.m_missing.push_back(mainsystem::kIID_ISetCallback);
    EXPECT_EQ(Call(0), 0);
    // The assignment replaces the list, so this open lacks the window interface alone. The open
    // after the clear shows that the two failures leave nothing behind that blocks a later
    // success.
    m_system.m_missing = {mainsystem::kIID_IWindow};
    EXPECT_EQ(Call(0), 0);
    m_system.m_missing.clear();
    EXPECT_EQ(Call(0), 1);
}

TEST_F(CrayfishTest, CountsAndPagesOfATextArea) {
    for (int i = 0; i < 100; ++i)
        Add(std::string(120, 'x') + "\n");
    ASSERT_EQ(Call(0), 1);
    // With cells of 8 x 16 pixels the pages are 480 / 16 = 30 rows and 640 / 8 = 80 columns. The
    // 4-pixel left margin is not taken off, or the column page would be 79.
    SetTextArea(640, 480);
    pw::ScrollInfo v, h;
    ASSERT_TRUE(pw::GetScrollInfo(Window(), pw::kScrollBarVertical, v));
    ASSERT_TRUE(pw::GetScrollInfo(Window(), pw::kScrollBarHorizontal, h));
    EXPECT_EQ(v.max, 100);  // 101 lines: the last one empty
    EXPECT_EQ(v.page, 30u);
    EXPECT_EQ(h.max, 119);
    EXPECT_EQ(h.page, 80u);
    // The last position that still fills a page is max - page + 1 = 100 - 30 + 1 = 71.
    EXPECT_EQ(v.pos, 100 - 29);  // automatic scrolling: the end, as far as the page lets it
}

struct ScrollCase {
    const char* label;
    // Vertical position before the message; the horizontal one starts at 0.
    int start;
    std::uint32_t message;
    pw::WParam first;
    int vertical;  // expected vertical position
    int horizontal;
};

class CrayfishScrollTest : public CrayfishTest, public testing::WithParamInterface<ScrollCase> {};

pw::WParam Wheel(int delta) {
    // The wheel delta is a signed 16-bit value in the high word. Passing it through uint16_t keeps
    // the sign out of the higher bits: -120 becomes 0xFF88 and then 0xFF880000.
    return static_cast<pw::WParam>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
}
pw::WParam Track(int code, int pos) {
    // Request code in the low word, thumb position in the high word, so pos must fit in 16 bits
    // and not be negative.
    return static_cast<pw::WParam>(code) | static_cast<pw::WParam>(pos) << 16;
}

// 101 lines of 120 columns in a 640 x 480 text area: range 0..100, page 30,
// so the host's clamp stops the position at 71.
TEST_P(CrayfishScrollTest, MovesAsTheRequestSays) {
    const ScrollCase& c = GetParam();
    for (int i = 0; i < 100; ++i)
        Add(std::string(120, 'x') + "\n");
    ASSERT_EQ(Call(0), 1);
    SetTextArea(640, 480);
    // Set after the sizing, because automatic scrolling has left the view at the end of the log by
    // then.
    pw::SetScrollPos(Window(), pw::kScrollBarVertical, c.start);
    pw::SendMessage(Window(), c.message, c.first, 0);
    EXPECT_EQ(VPos(), c.vertical);
    EXPECT_EQ(HPos(), c.horizontal);
}

namespace sc = pw::scroll;
// A page moves 30 lines, so 10 becomes 40, while 60 would become 90 and stops at 71. A full wheel
// notch of 120 moves three lines against its sign: -120 takes 10 to 13 and 360 takes it to 1. A
// delta of 119 is short of a notch and moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrayfishScrollTest,
    testing::Values(ScrollCase{"line_down", 10, pw::msg::kVScroll, sc::kLineDown, 11, 0},
                    ScrollCase{"line_up_at_top", 0, pw::msg::kVScroll, sc::kLineUp, 0, 0},
                    ScrollCase{"top_is_line_up", 10, pw::msg::kVScroll, sc::kTop, 9, 0},
                    ScrollCase{"bottom_is_line_down", 10, pw::msg::kVScroll, sc::kBottom, 11, 0},
                    ScrollCase{"page_down", 10, pw::msg::kVScroll, sc::kPageDown, 40, 0},
                    ScrollCase{"page_down_clamped", 60, pw::msg::kVScroll, sc::kPageDown, 71, 0},
                    ScrollCase{"page_up_to_zero", 10, pw::msg::kVScroll, sc::kPageUp, 0, 0},
                    ScrollCase{"thumb_track", 10, pw::msg::kVScroll, Track(sc::kThumbTrack, 50), 50, 0},
                    ScrollCase{"thumb_position_leaves", 10, pw::msg::kVScroll, Track(sc::kThumbPosition, 50),
                               10, 0},
                    ScrollCase{"end_scroll_leaves", 10, pw::msg::kVScroll, sc::kEndScroll, 10, 0},
                    ScrollCase{"h_thumb_track", 10, pw::msg::kHScroll, Track(sc::kThumbTrack, 7), 10, 7},
                    ScrollCase{"h_line_up_at_left", 10, pw::msg::kHScroll, sc::kLineUp, 10, 0},
                    ScrollCase{"key_page_down", 10, pw::msg::kKeyDown, pw::vk::kNext, 40, 0},
                    ScrollCase{"key_page_up", 40, pw::msg::kKeyDown, pw::vk::kPrior, 10, 0},
                    ScrollCase{"key_down", 10, pw::msg::kKeyDown, pw::vk::kDown, 11, 0},
                    ScrollCase{"key_up", 10, pw::msg::kKeyDown, pw::vk::kUp, 9, 0},
                    ScrollCase{"key_right", 10, pw::msg::kKeyDown, pw::vk::kRight, 10, 1},
                    ScrollCase{"key_left_at_left", 10, pw::msg::kKeyDown, pw::vk::kLeft, 10, 0},
                    ScrollCase{"key_home_nothing", 10, pw::msg::kKeyDown, pw::vk::kHome, 10, 0},
                    ScrollCase{"key_end_nothing", 10, pw::msg::kKeyDown, 0x23, 10, 0},
                    ScrollCase{"wheel_minus_119", 10, pw::msg::kMouseWheel, Wheel(-119), 10, 0},
                    ScrollCase{"wheel_plus_119", 10, pw::msg::kMouseWheel, Wheel(119), 10, 0},
                    ScrollCase{"wheel_minus_120", 10, pw::msg::kMouseWheel, Wheel(-120), 13, 0},
                    ScrollCase{"wheel_plus_120", 10, pw::msg::kMouseWheel, Wheel(120), 7, 0},
                    ScrollCase{"wheel_minus_360", 10, pw::msg::kMouseWheel, Wheel(-360), 19, 0},
                    ScrollCase{"wheel_plus_360", 10, pw::msg::kMouseWheel, Wheel(360), 1, 0}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.label); });

// With a one-line page the host's clamp allows the range maximum; a move
// stops one short of it, the end does not.
TEST_F(CrayfishTest, AMoveStopsOneShortOfTheMaximum) {
    // Nine line feeds make ten lines, the last one empty, so the range is 0..9.
    for (int i = 0; i < 9; ++i)
        Add("x\n");
    ASSERT_EQ(Call(0), 1);
    SetTextArea(640, 16);
    // Adding an empty text leaves the log as it is but makes automatic scrolling run again with
    // the new one-row page.
    Add("");
    EXPECT_EQ(VPos(), 9);  // automatic scrolling: the range maximum
    pw::SendMessage(Window(), pw::msg::kVScroll, Track(sc::kThumbTrack, 3), 0);
    EXPECT_EQ(VPos(), 3);
    // The thumb asks for 9 and gets 8. The line down that follows meets the same limit and stays
    // at 8.
    pw::SendMessage(Window(), pw::msg::kVScroll, Track(sc::kThumbTrack, 9), 0);
    EXPECT_EQ(VPos(), 8);
    pw::SendMessage(Window(), pw::msg::kVScroll, sc::kLineDown, 0);
    EXPECT_EQ(VPos(), 8);
}

TEST_F(CrayfishTest, AutomaticScrollingFollowsAddTextOnlyWhileOn) {
    ASSERT_EQ(Call(0), 1);
    SetTextArea(640, 160);  // page 10
    for (int i = 0; i < 30; ++i)
        Add("line\n");
    // 31 lines give the range 0..30, and with a page of 10 the end is 30 - 10 + 1 = 21.
    EXPECT_EQ(VPos(), 30 - 9);
    // The item's state reads 8 while automatic scrolling is on and 0 once the command has switched
    // it off.
    EXPECT_EQ(pw::GetMenuItemState(pw::GetMenu(Window()), crayfish::kCommandAutoScroll), 8);
    Command(crayfish::kCommandAutoScroll);
    EXPECT_FALSE(crayfish::GetLogViewer()->GetSetting().m_autoScroll);
    EXPECT_EQ(pw::GetMenuItemState(pw::GetMenu(Window()), crayfish::kCommandAutoScroll), 0);
    // A position away from both ends, so that a stray scroll by the ten additions would show.
    pw::SetScrollPos(Window(), pw::kScrollBarVertical, 5);
    for (int i = 0; i < 10; ++i)
        Add("more\n");
    EXPECT_EQ(VPos(), 5);
    Command(crayfish::kCommandAutoScroll);
    EXPECT_TRUE(crayfish::GetLogViewer()->GetSetting().m_autoScroll);
    // Joins the empty 41st line, so the range stays 0..40 and the view goes to 40 - 10 + 1 = 31.
    Add("last");
    EXPECT_EQ(VPos(), 40 - 9);
}

// ---- Painting -------------------------------------------------------------------

class Canvas {
public:
    // Takes a copy of the pixels, so later painting does not change this object and two canvases
    // can be compared.
    explicit Canvas(platform::WindowHandle window) {
        pw::ReadWindowCanvas(window, m_pixels, m_width, m_height);
    }
    bool Ink(int x, int y) const {
        // Ink is whatever is not white, with the top byte ignored. There is no bounds check: x and
        // y must lie inside Width() and Height().
        return (m_pixels[static_cast<std::size_t>(y) * m_width + x] & 0xFFFFFF) != 0xFFFFFF;
    }
    // Whether any pixel of the box [x0, x1) x [y0, y1) has ink.
    bool AnyInk(int x0, int x1, int y0, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Ink(x, y))
                    return true;
        return false;
    }
    // Ink pattern of one pixel column, used to compare glyph shapes drawn at different places.
    std::vector<bool> Column(int x, int y0, int y1) const {
        std::vector<bool> ink;
        for (int y = y0; y < y1; ++y)
            ink.push_back(Ink(x, y));
        return ink;
    }
    std::uint32_t Pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    std::vector<std::uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

TEST_F(CrayfishTest, PaintsOncePerPumpIntoTheCanvas) {
    ASSERT_EQ(Call(0), 1);
    Command(crayfish::kCommandAutoScroll);  // off: the first line stays at the top
    Add("A" + Str("あ") + "A\n");
    Add("A\n");
    Add("AB\n");
    Add(std::string(60, '.'));  // room to scroll sideways: the horizontal bar shows
    SetTextArea(320, 96);
    Pump();
    // Read after a pump, so the painting caused by opening and sizing is not counted below.
    const int before = pw::WindowCanvasVersion(Window());
    for (int i = 0; i < 4; ++i)
        Add(std::string(10, '.'));                         // the long line grows, the bars stay
    EXPECT_EQ(pw::WindowCanvasVersion(Window()), before);  // nothing until the pump
    Pump();
    EXPECT_EQ(pw::WindowCanvasVersion(Window()), before + 2);  // the bars once, the text once
    const Canvas canvas(Window());
    ASSERT_EQ(canvas.Width(), 320);
    ASSERT_EQ(canvas.Height(), 96 + pw::kScrollBarSize);  // the text area and the bar below it
    EXPECT_TRUE(canvas.AnyInk(0, 320, 96, 96 + pw::kScrollBarSize));
    EXPECT_FALSE(canvas.AnyInk(0, 4, 0, 96));   // the margin
    EXPECT_TRUE(canvas.AnyInk(4, 12, 0, 16));   // "A" in its 8-pixel cell
    EXPECT_TRUE(canvas.AnyInk(12, 28, 0, 16));  // "あ": 16 pixels
    EXPECT_TRUE(canvas.AnyInk(28, 36, 0, 16));  // "A" after it, at 4 + 8 + 16
    EXPECT_FALSE(canvas.AnyInk(36, 320, 0, 16));
    EXPECT_TRUE(canvas.AnyInk(4, 12, 16, 32));  // line 2 at y 16
    EXPECT_FALSE(canvas.AnyInk(12, 320, 16, 32));
    EXPECT_TRUE(canvas.AnyInk(4, 320, 48, 64));
    EXPECT_FALSE(canvas.AnyInk(0, 320, 64, 96));  // below the last line: white
    // The same glyph in every row's first cell.
    for (int x = 4; x < 12; ++x)
        EXPECT_EQ(canvas.Column(x, 0, 16), canvas.Column(x, 16, 32)) << x;

    // One column right: "B" of line 3 moves from x 12 to x 4.
    const Canvas unshifted(Window());
    // The canvas is read with no pump in between, so the shifted text is expected as soon as
    // SendMessage returns.
    pw::SendMessage(Window(), pw::msg::kHScroll, sc::kLineDown, 0);
    const Canvas shifted(Window());
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(shifted.Column(4 + x, 32, 48), unshifted.Column(12 + x, 32, 48)) << x;
    // The "A" column that scrolled out must not show in the left margin.
    EXPECT_FALSE(shifted.AnyInk(0, 4, 0, 96));
}

// The window's own bars, pressed with the mouse: 101 lines of 120 columns in
// a 640 x 480 text area; the vertical bar right of it (x 640-655), the
// horizontal below it (y 480-495).
TEST_F(CrayfishTest, ItsScrollBarsShowAndScrollTheLog) {
    for (int i = 0; i < 100; ++i)
        Add(std::string(120, 'x') + "\n");
    ASSERT_EQ(Call(0), 1);
    Command(crayfish::kCommandAutoScroll);  // off
    SetTextArea(640, 480);
    pw::SetScrollPos(Window(), pw::kScrollBarVertical, 0);
    Pump();
    // Injects one event and pumps, so the window has dealt with it before the next one. A failed
    // ASSERT_TRUE in here leaves the lambda, not the test.
    const auto mouse = [](pw::HostEventKind kind, int x, int y) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        ASSERT_TRUE(pw::InjectEvent(Window(), e));
        Pump();
    };
    const auto click = [&](int x, int y) {
        mouse(pw::HostEventKind::kButtonDown, x, y);
        mouse(pw::HostEventKind::kButtonUp, x, y);
    };
    click(648, 470);  // the down arrow
    EXPECT_EQ(VPos(), 1);
    // y 400 is well below the thumb, which is still near the top, so the view moves one page of
    // 30: 1 + 30 = 31.
    click(648, 400);  // the track below the thumb: a page
    EXPECT_EQ(VPos(), 31);
    click(630, 488);  // the right arrow
    EXPECT_EQ(HPos(), 1);
    // The thumb (133 pixels, at y 153 for line 31) dragged to the end.
    mouse(pw::HostEventKind::kButtonDown, 648, 160);
    // Between two 16-pixel arrows the track is 448 pixels, so the thumb's top can go down to 16 +
    // 448 - 133 = 331. Grabbed 7 pixels below its top, it is asked for 353 here and more by the
    // next move; both are past the end, which is position 71.
    mouse(pw::HostEventKind::kMouseMove, 648, 160 + 200);
    mouse(pw::HostEventKind::kMouseMove, 648, 479);
    mouse(pw::HostEventKind::kButtonUp, 648, 479);
    EXPECT_EQ(VPos(), 71);

    // The canvas shows both bars beside the text, the vertical thumb at its end.
    const Canvas canvas(Window());
    ASSERT_EQ(canvas.Width(), 640 + pw::kScrollBarSize);
    ASSERT_EQ(canvas.Height(), 480 + pw::kScrollBarSize);
    EXPECT_TRUE(canvas.AnyInk(640, 656, 0, 480));
    EXPECT_TRUE(canvas.AnyInk(0, 640, 480, 496));
    // At position 71 the thumb covers y 331 to 463, so 40 and 200 are bare track and 400 is on the
    // thumb.
    EXPECT_EQ(canvas.Pixel(648, 200), canvas.Pixel(648, 40));   // the empty track
    EXPECT_NE(canvas.Pixel(648, 400), canvas.Pixel(648, 200));  // the thumb at the end
    EXPECT_TRUE(canvas.AnyInk(4, 12, 0, 16));                   // the text, scrolled
}

// ---- Menu commands ------------------------------------------------------------------

TEST_F(CrayfishTest, CloseCommandWritesThePositionFile) {
    SetFolder(m_folder.System("save"));
    ASSERT_EQ(Call(0), 1);
    Command(crayfish::kCommandClose);
    EXPECT_EQ(Call(2), 0);
    const std::string bytes = m_folder.Read("save/LogViewerWindowPos.sav");
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The file stores width and height, not the right and bottom edges.
    EXPECT_EQ(bytes,
              std::string(reinterpret_cast<const char*>(PosFile("CFL", 0, 0, 0, 640, 480).data()), 24));
}

TEST_F(CrayfishTest, SaveCommandWritesTheLines) {
    SetFolder(m_folder.System("save"));
    // Added before a window exists: the log belongs to the component, not to the window. The text
    // makes four lines, the third of them empty, and each is written with "\r\n", the last one
    // included.
    Add("one\ntwo\n\n" + Str("三"));
    ASSERT_EQ(Call(0), 1);
    // Has to exist before the command, as it answers the dialog and the message box. With no
    // answer queued, the proposed path is accepted.
    pd::CBoxRecorder recorder;
    Command(crayfish::kCommandSaveAs);
    const std::string name = "Log2026年01月02日03時04分.txt";
    EXPECT_EQ(m_folder.Read("save/" + name), "one\r\ntwo\r\n\r\n" + Str("三") + "\r\n");
    const auto texts = recorder.RecordedTexts();
    // The first text is the path proposed by the save dialog, the second the notice shown after
    // writing.
    ASSERT_EQ(texts.size(), 2u);
    const std::string path = m_folder.System("save") + "\\" + name;  // ASCII folder: UTF-8 as is
    EXPECT_EQ(texts[0], path);
    // The notice writes the path as this machine does.
    EXPECT_EQ(texts[1], "【 " + m_folder.Host("save") + "/" + name + " 】\n保存しました");
    EXPECT_EQ(recorder.Records()[1].caption, "ログビューワ");
    const auto request = platform::dialog::LastFileDialogRequest();
    EXPECT_EQ(request.folder, m_folder.System("save"));
    EXPECT_EQ(request.owner, Window());
    EXPECT_TRUE(request.overwritePrompt);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0], std::make_pair(Str("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"), std::string("*.txt")));
    EXPECT_EQ(request.filters[1], std::make_pair(Str("すべてのﾌｧｲﾙ (*.*)"), std::string("*.*")));

    // After Clear the file is exactly one line break.
    Call(5);
    // The fixed clock proposes the same name again, so this also shows that the old contents are
    // replaced, not added to.
    Command(crayfish::kCommandSaveAs);
    EXPECT_EQ(m_folder.Read("save/" + name), "\r\n");
}

TEST_F(CrayfishTest, SaveCommandReportsAFailureAndCancelWritesNothing) {
    // The folder does not exist, so the file cannot be created; the command must report this and
    // not create the folder.
    SetFolder(m_folder.System("save\\missing"));
    Add("x");
    ASSERT_EQ(Call(0), 1);
    {
        pd::CBoxRecorder recorder;
        Command(crayfish::kCommandSaveAs);
        const auto texts = recorder.RecordedTexts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_NE(texts[1].find("保存に失敗しました"), std::string::npos);
    }
    // Set while the first window is still open. The check for an empty save folder at the end also
    // shows that closing that window wrote no position file here.
    SetFolder(m_folder.System("save"));
    Call(1);
    ASSERT_EQ(Call(0), 1);
    pd::CBoxRecorder recorder;
    recorder.QueueAnswer(pd::kBoxCancel);
    Command(crayfish::kCommandSaveAs);
    EXPECT_EQ(recorder.RecordedTexts().size(), 1u);  // the dialog only
    EXPECT_EQ(m_folder.HostNames(), (std::vector<std::string>{"game", "save"}));
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Host("save")));
}

// ---- Position -----------------------------------------------------------------------

TEST_F(CrayfishTest, ASavedRectangleReopensThere) {
    SetFolder(m_folder.System("save"));
    ASSERT_TRUE(m_folder.Write("save/LogViewerWindowPos.sav", PosFile("CFL", 0, 100, 50, 500, 400)));
    ASSERT_EQ(Call(0), 1);
    // The file holds left, top, width and height: 100 + 500 = 600 and 50 + 400 = 450.
    EXPECT_EQ(Outer(), (pw::Rect{100, 50, 600, 450}));
    pw::MoveWindow(Window(), 30, 40, 300, 200);
    // Closing writes the moved rectangle, and the next open reads it back: 30 + 300 = 330 and 40 +
    // 200 = 240.
    EXPECT_EQ(Call(1), 1);
    ASSERT_EQ(Call(0), 1);
    EXPECT_EQ(Outer(), (pw::Rect{30, 40, 330, 240}));
}

struct PosCase {
    const char* label;
    std::vector<std::uint8_t> bytes;  // empty: no file
};

class CrayfishPositionTest : public CrayfishTest, public testing::WithParamInterface<PosCase> {};

// Each file breaks one rule, so the fallback can be traced to it. With left -300 and width 300 the
// right edge is at 0, just off the display; left 5000 lies beyond the 1280 wide desktop, and width
// 2000 exceeds it.
TEST_P(CrayfishPositionTest, FallsBackToTheDefault) {
    SetFolder(m_folder.System("save"));
    if (!GetParam().bytes.empty()) {
        ASSERT_TRUE(m_folder.Write("save/LogViewerWindowPos.sav", GetParam().bytes));
    }
    ASSERT_EQ(Call(0), 1);
    EXPECT_EQ(Outer(), (pw::Rect{0, 0, 640, 480}));
}

std::vector<std::uint8_t> Short() {
    // The values themselves are acceptable, so the missing last byte is the sole reason for
    // refusing the file.
    auto bytes = PosFile("CFL", 0, 10, 10, 300, 300);
    bytes.pop_back();
    return bytes;
}

// The desktop in process is 1280 x 720.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrayfishPositionTest,
    testing::Values(PosCase{"missing", {}}, PosCase{"bytes_23", Short()},
                    PosCase{"wrong_magic", PosFile("CFM", 0, 10, 10, 300, 300)},
                    PosCase{"version_1", PosFile("CFL", 1, 10, 10, 300, 300)},
                    PosCase{"width_0", PosFile("CFL", 0, 10, 10, 0, 300)},
                    PosCase{"height_negative", PosFile("CFL", 0, 10, 10, 300, -5)},
                    PosCase{"off_every_display", PosFile("CFL", 0, 5000, 10, 300, 300)},
                    PosCase{"left_of_the_display", PosFile("CFL", 0, -300, 10, 300, 300)},
                    PosCase{"larger_than_desktop", PosFile("CFL", 0, 0, 0, 2000, 300)}),
    [](const testing::TestParamInfo<PosCase>& info) { return std::string(info.param.label); });

TEST_F(CrayfishTest, AFolderOutsideTheGameFoldersIsNeitherReadNorWritten) {
    testsupport::TempFolder outside;
    // A valid file that would open the window at 100, 50 if it were read.
    ASSERT_TRUE(outside.Write("LogViewerWindowPos.sav", PosFile("CFL", 0, 100, 50, 500, 400)));
    SetFolder(outside.SystemFolder());
    ASSERT_EQ(Call(0), 1);
    EXPECT_EQ(Outer(), (pw::Rect{0, 0, 640, 480}));
    pw::MoveWindow(Window(), 30, 40, 300, 200);
    Call(1);
    // The window was moved before closing, so unchanged bytes show that its rectangle was not
    // written here.
    EXPECT_EQ(outside.Read("LogViewerWindowPos.sav"),
              std::string(reinterpret_cast<const char*>(PosFile("CFL", 0, 100, 50, 500, 400).data()), 24));
}

TEST_F(CrayfishTest, TheFinalizerClosesTheWindowSavingItsPosition) {
    SetFolder(m_folder.System("save"));
    Add("kept");
    ASSERT_EQ(Call(0), 1);
    pw::MoveWindow(Window(), 20, 30, 400, 300);
    // Runs the callback registered at the open, which must close the window and save its rectangle
    // without a close op.
    m_system.m_callbacks.ReleaseAll();  // the end of a run
    EXPECT_EQ(Call(2), 0);
    EXPECT_EQ(m_folder.Read("save/LogViewerWindowPos.sav"),
              std::string(reinterpret_cast<const char*>(PosFile("CFL", 0, 20, 30, 400, 300).data()), 24));
    // The log outlives the window; the next open registers again.
    ASSERT_EQ(Call(0), 1);
    // The released entry is gone, so registering again brings the count back to one, not two.
    EXPECT_EQ(m_system.m_callbacks.GetCount(), 1u);
    EXPECT_EQ(crayfish::GetLogViewer()->GetLog().GetLine(0).m_text, "kept");
    // A new component closes the old window.
    const platform::WindowHandle window = Window();
    // Replaces the component while a window is open. The handle was copied beforehand because the
    // viewer that owned it is gone afterwards.
    ASSERT_TRUE(crayfish::Create(0x400000));
    EXPECT_FALSE(pw::IsWindow(window));
}

}  // namespace
