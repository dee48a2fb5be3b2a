/*
 * Builds a whole tool window from a tool bar, a splitter with tabs and a text pane, and a status
 * bar, then checks its drawn picture and its answers to injected mouse events. CTestToolWindow
 * makes the children when it is created and lays them out on each size message. The fixture opens
 * that window on a chosen backend, brings it to a fixed state and compares its canvas with stored
 * pictures. Timers run on a test clock while the window is open, so a test moves time forward by
 * adding to g_now and pumping.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "platform/window/status_bar.h"
#include "platform/window/tool_bar.h"
#include "platform/window/tool_window.h"
#include "testing/golden_image.h"
#include "tools/script_tool_kit/balloon_help.h"
#include "tools/script_tool_kit/split_wnd_lr.h"
#include "tools/script_tool_kit/tab_window.h"
#include "tools/script_tool_kit/tests/kit_fixture.h"

namespace {

using namespace kittest;
namespace msg = pw::msg;

// The index is also the number of the button's picture. The separator has no entry here, so from
// the third button on the index falls one behind the position in the tool bar.
constexpr int kCommands[3] = {40074, 40075, 40076};

// Three 16 x 15 pictures: a green triangle, two red bars, a blue T.
std::vector<std::uint32_t> ButtonPictures() {
    // The pictures lie side by side in rows of 48 pixels, and pixels that are not set stay 0.
    // Pixel 4, 3 of picture 1 is at 3 * 48 + 16 + 4 = 164.
    std::vector<std::uint32_t> strip(48 * 15, 0);
    const auto set = [&](int image, int x, int y, std::uint32_t colour) {
        strip[y * 48 + image * 16 + x] = colour;
    };
    // The rows grow from one pixel at y 2 to six at y 7, then shrink from five at y 8 to one at y
    // 12.
    for (int y = 2; y < 13; ++y)
        for (int x = 4; x < 4 + (y < 8 ? y - 1 : 13 - y); ++x)
            set(0, x, y, 0xFF00A000u);
    for (int y = 3; y < 12; ++y)
        for (int x : {4, 5, 6, 9, 10, 11})
            set(1, x, y, 0xFFC00000u);
    for (int x = 3; x < 13; ++x)
        set(2, x, 3, 0xFF0000C0u), set(2, x, 4, 0xFF0000C0u);
    for (int y = 5; y < 13; ++y)
        set(2, 7, y, 0xFF0000C0u), set(2, 8, y, 0xFF0000C0u);
    return strip;
}

// The test tool window: a tool bar of three buttons (the last a check
// button), a status bar of two parts with a grip, and between them a
// splitter with a tab strip of three tabs on the left and a text pane on
// the right.
class CTestToolWindow : public CFrameWnd {
public:
    // Parents come before children, because each Create needs the handle of its parent: the
    // window, then the splitter, then the tabs, then the pages. A child that cannot be made ends
    // the creation with -1.
    LResult OnCreate(WindowHandle window, WParam, LParam) override {
        pw::ToolBarParams bar;
        bar.parent = window;
        bar.style = pw::style::kVisible;
        bar.id = 125;
        bar.images = ButtonPictures();
        bar.imageCount = 3;
        const char* tips[3] = {"ＶＭの再開", "ＶＭの一時停止", "グローバルオブジェクトの型名の表示on/off"};
        for (int i = 0; i < 3; ++i) {
            pw::ToolBarButton button;
            button.image = i;
            button.command = kCommands[i];
            button.tip = common::SJ(tips[i]);
            if (i == 2) {
                button.style = pw::toolbar::kStyleCheck;
                // The button starts checked, so the single click in the test must leave it
                // unchecked.
                button.state |= pw::toolbar::kStateChecked;
            }
            bar.buttons.push_back(button);
            // The separator takes position 2 in the bar, which moves the check button to position
            // 3. The test asks for item 3 for that reason.
            if (i == 1) {
                pw::ToolBarButton separator;
                separator.style = pw::toolbar::kStyleSeparator;
                bar.buttons.push_back(separator);
            }
        }
        toolBar = pw::CreateToolBar(bar);
        status = pw::CreateStatusBar(window, pw::style::kVisible | pw::statusbar::kSizeGrip, 40093, "");
        if (!toolBar || !status || !splitter.Create(window, 0) || !tabs.Create(splitter.GetHandle(), 0))
            return -1;
        const char* captions[3] = {"Files", "関数", "Stack"};
        for (int i = 0; i < 3; ++i) {
            pages[i].lines = {common::SJ(captions[i]), "page " + std::to_string(i)};
            if (!pages[i].Create(tabs.GetHandle()))
                return -1;
            tabs.AddTab(common::SJ(captions[i]), pages[i].GetHandle());
        }
        // These lines bring a keyword, tabs, a trailing comment, double-byte characters in a
        // string and a comment of a full line into the compared picture.
        source.lines = {"int main()",
                        "{",
                        "\tint count = 1; // the first",
                        common::SJ("\tstring s = \"日本語\";"),
                        common::SJ("// コメント: 全角"),
                        "\treturn count;",
                        "}"};
        source.columns = 40;
        if (!source.Create(splitter.GetHandle()))
            return -1;
        pw::MoveWindow(tabs.GetHandle(), 0, 0, 130, 10);
        splitter.m_leftPane = tabs.GetHandle();
        splitter.m_rightPane = source.GetHandle();
        // As with Win32 status bars, the numbers are right edges: the first part ends at 120 and
        // -1 runs the second to the window's edge. The parts are set before the texts, as text 1
        // needs a second part.
        const int parts[2] = {120, -1};
        pw::SendMessage(status, pw::statusbar::kSetParts, 2, reinterpret_cast<LParam>(parts));
        pw::SendMessage(status, pw::statusbar::kSetText, 0, reinterpret_cast<LParam>("Running"));
        pw::SendMessage(status, pw::statusbar::kSetText, 1, reinterpret_cast<LParam>("Line 3"));
        return 0;
    }
    // The bars handle the new size first, so the heights read below are current; the splitter gets
    // what is left. Bars of 30 and 20 pixels in a client area 200 high leave it 150.
    LResult OnSize(WindowHandle, WParam first, LParam second) override {
        pw::SendMessage(toolBar, msg::kSize, first, second);
        pw::SendMessage(status, msg::kSize, first, second);
        pw::Rect top;
        pw::Rect bottom;
        pw::GetWindowRect(toolBar, top);
        pw::GetWindowRect(status, bottom);
        const int width = pw::PointX(second) & 0xFFFF;
        const int height = pw::PointY(second) & 0xFFFF;
        pw::MoveWindow(splitter.GetHandle(), 0, top.Height(), width, height - top.Height() - bottom.Height());
        return 0;
    }
    LResult OnCommand(WindowHandle, WParam first, LParam) override {
        commands.push_back(static_cast<int>(pw::LowWord(first)));
        return 0;
    }

    WindowHandle toolBar = platform::kNoWindow;
    WindowHandle status = platform::kNoWindow;
    dpanalysis::CSplitWndLR splitter;
    dpanalysis::CTabWindow tabs;
    CTestTextPane pages[3];
    CTestTextPane source;
    std::vector<int> commands;
};

class ToolWindow : public testing::Test {
protected:
    // The chosen backend applies while the window is created, then the setting goes back to
    // automatic. If creation fails, the assertion leaves early and TearDown resets the setting
    // instead.
    void Open(pw::Backend backend) {
        pw::SetBackend(backend);
        pw::SetTimerClock(&TestClock);
        m_window.m_className = "KitTestToolWindow";
        m_window.m_style = pw::style::kOverlappedWindow | pw::style::kClipChildren;
        m_window.m_x = 0;
        m_window.m_y = 0;
        m_window.m_width = 360;
        m_window.m_height = 240;
        ASSERT_TRUE(m_window.Create(0));
        pw::SetBackend(pw::Backend::kAuto);
        pw::ShowWindow(m_window.GetHandle(), pw::kShow);
        pw::MoveWindow(m_window.GetHandle(), 0, 0, 360, 240);
        Pump();
    }
    // The messages left by the destruction are pumped before the test clock is taken away.
    void TearDown() override {
        pw::DestroyWindow(m_window.GetHandle());
        pw::ReleaseCapture();
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
    }
    // Pumps before it returns, so a test can check the effect of the event on its next line.
    void Mouse(pw::HostEventKind kind, int x, int y) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        pw::InjectEvent(m_window.GetHandle(), e);
        Pump();
    }
    // The state the references show: tab 0 selected, tab 1 under the mouse,
    // a balloon over the source.
    void Arrange() {
        // The balloon opens 20 pixels right of and below the mouse, so the mouse must be over the
        // source before Show and may go to the tab only afterwards.
        Mouse(pw::HostEventKind::kMouseMove, 200, 60);
        m_balloon.m_colourIndex = 1;
        ASSERT_TRUE(m_balloon.Show(m_window.source.GetHandle(), common::SJ("count = 1\nint 型")));
        // Twelve pixels past the text width of tab 0 has to fall on tab 1, which the assertion
        // below checks.
        pw::Point tab{m_window.tabs.m_tabs[0].textWidth + 12, 10};
        pw::ClientToScreen(m_window.tabs.GetHandle(), tab);
        Mouse(pw::HostEventKind::kMouseMove, tab.x, tab.y);
        ASSERT_EQ(m_window.tabs.m_hovered, 1);
    }
    // The pixels are copied as they lie in memory, four bytes each: a canvas of 360 x 240 gives
    // 345600 bytes.
    testsupport::GoldenResult CompareCanvas(const std::string& name) {
        std::vector<std::uint32_t> canvas;
        int width = 0;
        int height = 0;
        pw::ReadWindowCanvas(m_window.GetHandle(), canvas, width, height);
        std::vector<std::uint8_t> bytes(canvas.size() * 4);
        std::memcpy(bytes.data(), canvas.data(), bytes.size());
        return testsupport::CompareWithGolden(name, width, height, bytes, {0, 0.0});
    }

    // Declared first, so it is set up before the window and the balloon and outlives them both.
    CScopedConfigHome m_config;
    CTestToolWindow m_window;
    dpanalysis::CBalloonHelp m_balloon;
};

TEST_F(ToolWindow, CanvasMatchesTheReviewedPictures) {
    Open(pw::Backend::kInProcess);
    Arrange();
    const testsupport::GoldenResult window = CompareCanvas("kit_tool_window");
    EXPECT_TRUE(window.matched) << window.message;

    // Resting on the second button shows its tip after half a second; the
    // tab strip's next tick has cleared the hover meanwhile.
    pw::Rect button;
    pw::SendMessage(m_window.toolBar, pw::toolbar::kGetItemRect, 1, reinterpret_cast<LParam>(&button));
    Mouse(pw::HostEventKind::kMouseMove, button.left + 5, button.top + 5);
    // Stopping at 499 and then adding 1 pins the delay from both sides: no tip just before 500,
    // the tip exactly there.
    g_now += 499;
    Pump();
    EXPECT_EQ(pw::ShownToolTip(m_window.toolBar), "");
    g_now += 1;
    Pump();
    EXPECT_EQ(pw::ShownToolTip(m_window.toolBar), common::SJ("ＶＭの一時停止"));
    EXPECT_EQ(m_window.tabs.m_hovered, -1);
    // This picture has to be taken before the click below, because pressing the button takes the
    // tip away.
    const testsupport::GoldenResult tip = CompareCanvas("kit_tool_tip");
    EXPECT_TRUE(tip.matched) << tip.message;

    // A click sends the command; the check button toggles.
    Mouse(pw::HostEventKind::kButtonDown, button.left + 5, button.top + 5);
    EXPECT_EQ(pw::ShownToolTip(m_window.toolBar), "");
    Mouse(pw::HostEventKind::kButtonUp, button.left + 5, button.top + 5);
    pw::SendMessage(m_window.toolBar, pw::toolbar::kGetItemRect, 3, reinterpret_cast<LParam>(&button));
    Mouse(pw::HostEventKind::kButtonDown, button.left + 5, button.top + 5);
    Mouse(pw::HostEventKind::kButtonUp, button.left + 5, button.top + 5);
    // One entry for each completed click, in the order of the clicks.
    EXPECT_EQ(m_window.commands, (std::vector<int>{kCommands[1], kCommands[2]}));
    EXPECT_EQ(pw::SendMessage(m_window.toolBar, pw::toolbar::kIsButtonChecked, kCommands[2], 0), 0);
    // A press that leaves the button before its release sends nothing.
    Mouse(pw::HostEventKind::kButtonDown, button.left + 5, button.top + 5);
    // The release is far from the button, so the list of commands must stay at two.
    Mouse(pw::HostEventKind::kButtonUp, 300, 100);
    EXPECT_EQ(m_window.commands.size(), 2u);
    EXPECT_EQ(pw::GetStatusBarText(m_window.status, 1), "Line 3");
}

// On SDL's offscreen driver the window is hidden but presents: what it
// shows reads back as its canvas, pixel for pixel.
TEST_F(ToolWindow, PresentedFrameEqualsTheCanvas) {
    Open(pw::Backend::kAuto);
    // The automatic choice may give another backend, and then there is no presented frame to read
    // back.
    if (pw::WindowBackend(m_window.GetHandle()) != pw::Backend::kDesktop)
        GTEST_SKIP() << "no desktop window here";
    Arrange();
    std::vector<std::uint32_t> canvas;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pw::ReadWindowCanvas(m_window.GetHandle(), canvas, width, height));
    std::vector<std::uint32_t> shown;
    ASSERT_TRUE(pw::PresentWindowCanvas(m_window.GetHandle(), &shown));
    ASSERT_EQ(shown.size(), canvas.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both pixel lists.
    EXPECT_TRUE(shown == canvas);
    // The same picture as in the in-process test, so both backends have to draw alike.
    EXPECT_TRUE(CompareCanvas("kit_tool_window").matched);
}

}  // namespace
