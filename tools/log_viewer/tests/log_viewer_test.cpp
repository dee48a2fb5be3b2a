#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/debug_printf.h"
#include "main_system/debug/output_log.h"
#include "foundation/text/sjis_literal.h"
#include "platform/headless/box_recorder.h"
#include "platform/system/clipboard.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "testing/golden_image.h"
#include "testing/temp_folder.h"
#include "tools/log_viewer/log_viewer.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/script_tool_kit/tests/kit_fixture.h"

namespace {

namespace pw = platform::window;
using dplogviewer::CLogTextWnd;
using dplogviewer::CLogViewer;
using dplogviewer::COutputLog;
using dpanalysis::Rgb;
using platform::WindowHandle;

std::uint64_t g_now = 1000;
std::uint64_t TestClock() {
    return g_now;
}

void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

constexpr int kBar = 23;  // the tab strip above each text window
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSelected{255, 200, 200};

// A log viewer made as the program makes it, its frame opened in process at
// 320 x 200, its timers on the test's clock and its settings in a folder of
// their own.
class LogViewerWindow : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", m_config.Host("config").c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        ASSERT_TRUE(dplogviewer::Create(0));
        m_viewer = dplogviewer::GetLogViewer();
        ASSERT_NE(m_viewer, nullptr);
    }
    void TearDown() override {
        dplogviewer::Destroy();
        pw::ReleaseCapture();
        Pump();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        unsetenv("XDG_CONFIG_HOME");
    }
    COutputLog& Log() { return *COutputLog::GetInstance(); }
    void Open(int width = 320, int height = 200) {
        ASSERT_TRUE(m_viewer->Open());
        pw::MoveWindow(m_viewer->GetHandle(), 0, 0, width, height);
        Pump();
    }
    CLogTextWnd& Text(int tab) { return *m_viewer->TextWindow(tab); }
    void Event(pw::HostEventKind kind, int x, int y, int key = 0) {
        pw::HostEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.key = key;
        pw::InjectEvent(m_viewer->GetHandle(), e);
        Pump();
    }
    // A drag in the text window's client coordinates.
    void Drag(int x0, int y0, int x1, int y1) {
        Event(pw::HostEventKind::kButtonDown, x0, y0 + kBar);
        Event(pw::HostEventKind::kMouseMove, x1, y1 + kBar);
        Event(pw::HostEventKind::kButtonUp, x1, y1 + kBar);
    }
    std::string CtrlC() {
        platform::system::SetClipboardText("");
        Event(pw::HostEventKind::kKeyDown, 0, 0, pw::vk::kControl);
        Event(pw::HostEventKind::kKeyDown, 0, 0, 'C');
        Event(pw::HostEventKind::kKeyUp, 0, 0, 'C');
        Event(pw::HostEventKind::kKeyUp, 0, 0, pw::vk::kControl);
        return platform::system::GetClipboardText();
    }
    void Scroll(int bar, int code) {
        pw::SendMessage(Text(0).GetHandle(), bar == pw::kScrollBarVertical ? pw::msg::kVScroll : pw::msg::kHScroll,
                        static_cast<pw::WParam>(code), 0);
    }
    Rgb Pixel(int tab, int x, int y) { return dpanalysis::PixelAt(Text(tab).BackBuffer(), x, y); }
    bool InkIn(int tab, int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Pixel(tab, x, y) == Rgb{})
                    return true;
        return false;
    }

    testsupport::TempFolder m_config;
    CLogViewer* m_viewer = nullptr;
};

TEST_F(LogViewerWindow, PlugInFaceSharesTheLogViewersLifeAndReopens) {
    IJaffaDebugPlugin* plugin = dplogviewer::GetPlugin();
    ASSERT_EQ(plugin, static_cast<IJaffaDebugPlugin*>(m_viewer));
    EXPECT_STREQ(plugin->GetMenuCaption(), common::SJ("ﾛｸﾞﾋﾞｭｰﾜ(&L)").c_str());
    EXPECT_TRUE(plugin->Initialize());
    EXPECT_EQ(plugin->AddRef(), 2);
    EXPECT_EQ(Log().AddRef(), 3);
    EXPECT_EQ(Log().Release(), 2);
    EXPECT_EQ(plugin->Release(), 1);

    plugin->CloseWindow();  // never opened: nothing
    plugin->OpenWindow();
    ASSERT_TRUE(m_viewer->IsOpen());
    const WindowHandle frame = m_viewer->GetHandle();
    EXPECT_EQ(pw::GetWindowTitle(frame), common::SJ("ログビューワ"));
    EXPECT_TRUE(kittest::ShowsIcon(frame, dpanalysis::kIconLogViewer));
    const pw::MenuHandle file = pw::GetSubMenu(pw::GetMenu(frame), 0);
    EXPECT_EQ(pw::GetMenuItemText(pw::GetMenu(frame), 0), common::SJ("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(pw::GetMenuItemText(file, 0), common::SJ("名前を付けて保存(&A)..."));
    EXPECT_EQ(pw::GetMenuItemText(file, 2), common::SJ("閉じる(&C)"));
    plugin->OpenWindow();  // open already: the same frame in front
    EXPECT_EQ(m_viewer->GetHandle(), frame);
    EXPECT_EQ(pw::GetForegroundWindow(), frame);

    // The menu's close, then opening again; the place and size are kept.
    pw::MoveWindow(frame, 30, 40, 300, 180);
    pw::SendMessage(frame, pw::msg::kCommand, CLogViewer::kCommandClose, 0);
    EXPECT_FALSE(m_viewer->IsOpen());
    EXPECT_EQ(Text(0).GetHandle(), platform::kNoWindow);
    plugin->OpenWindow();
    ASSERT_TRUE(m_viewer->IsOpen());
    pw::Rect outer;
    pw::GetWindowRect(m_viewer->GetHandle(), outer);
    EXPECT_EQ(outer, (pw::Rect{30, 40, 330, 220}));
    plugin->CloseWindow();
    EXPECT_FALSE(m_viewer->IsOpen());
}

// Text written while the frame is closed shows from the top when it opens;
// text written while it is open brings the last line into view, centred,
// and is rendered once before the next presentation.
TEST_F(LogViewerWindow, LinesShowAtOpeningAndNewTextScrollsIntoView) {
    for (int i = 0; i < 30; ++i)
        Log().GetTab(0)->AddText("line\n");
    Open();
    CLogTextWnd& text = Text(0);
    const int page = text.ClientHeight() / 16;
    ASSERT_GT(page, 3);
    EXPECT_EQ(text.VerticalPosition(), 0);
    EXPECT_TRUE(InkIn(0, 4, 0, 30, 14));
    EXPECT_TRUE(pw::IsWindowShown(text.GetHandle()));

    const int version = pw::WindowCanvasVersion(m_viewer->GetHandle());
    for (int i = 0; i < 20; ++i)
        Log().GetTab(0)->AddText("more\n");
    EXPECT_TRUE(text.NeedsRender());
    EXPECT_EQ(pw::WindowCanvasVersion(m_viewer->GetHandle()), version);
    const int last = static_cast<int>(Log().GetTab(0)->Lines().size()) - 1;
    EXPECT_LE(text.VerticalPosition(), last);
    EXPECT_GT(text.VerticalPosition() + page, last);
    Pump();
    EXPECT_FALSE(text.NeedsRender());
    EXPECT_GT(pw::WindowCanvasVersion(m_viewer->GetHandle()), version);

    // A line in view leaves the view alone.
    const int position = text.VerticalPosition();
    Log().GetTab(0)->AddText("x");
    EXPECT_EQ(text.VerticalPosition(), position);
}

// Texts appended between two passes of the pump leave the bars, the view's
// place and the client area as the window leaves them when it sets its bars
// and brings the last line into view after each text.
TEST_F(LogViewerWindow, TextsBetweenPumpsLeaveTheBarsAsTextByText) {
    Open();
    CLogTextWnd& text = Text(0);
    dplogviewer::CLogWnd& log = *Log().GetTab(0);
    const std::string kErase = "<the menu's clear>";
    const auto apply = [&](const std::string& piece, bool textByText) {
        if (piece == kErase) {
            log.EraseLines();
            return;
        }
        if (!textByText) {
            log.AddText(piece.c_str());
            return;
        }
        log.SetView(nullptr);
        log.AddText(piece.c_str());
        log.SetView(&text);
        text.SetVerticalPage(text.ClientHeight() / 16);
        text.SetHorizontalPage(text.ClientWidth() / 7);
        text.ScrollToLine(static_cast<int>(log.Lines().size()) - 1, true);
    };
    const auto bars = [&] {
        std::vector<int> state;
        for (int bar : {pw::kScrollBarVertical, pw::kScrollBarHorizontal}) {
            pw::ScrollInfo info;
            pw::GetScrollInfo(text.GetHandle(), bar, info);
            state.insert(state.end(), {info.min, info.max, static_cast<int>(info.page), info.pos,
                                       pw::IsScrollBarShown(text.GetHandle(), bar) ? 1 : 0});
        }
        state.insert(state.end(), {text.ClientWidth(), text.ClientHeight()});
        return state;
    };
    const auto repeat = [](int times, const std::string& piece) { return std::vector<std::string>(times, piece); };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        int linesBefore;
        int scrolledTo;  // -1: where the lines before left it
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"a page and more, line by line", 0, -1, repeat(40, "line\n")},
        {"several lines a text", 0, -1, repeat(9, "a\nb\nc\n")},
        {"pieces without line feeds", 3, -1, join({repeat(5, "abc"), {"\n", ""}, repeat(3, "de")})},
        {"a long line brings the lower bar", 0, -1,
         join({{"a\n", "b\n", std::string(30, 'x'), std::string(60, 'y'), "\n"}, repeat(12, "z\n")})},
        {"the lower bar appears with the last text", 30, -1, {"c\n", std::string(90, 'x')}},
        {"following below a full page", 30, -1, repeat(25, "more\n")},
        {"scrolled back: the last line is brought into view", 60, 5, {"q", "r", "s\n", "t\n"}},
        {"the menu's clear before the texts", 60, -1, join({{kErase}, repeat(12, "k\n")})},
        {"the menu's clear between the texts", 20, -1, join({repeat(6, "m\n"), {kErase}, repeat(4, "n\n")})},
    };
    for (const Case& c : cases) {
        std::vector<int> expected;
        for (const bool textByText : {true, false}) {
            log.Clear();
            std::string before;
            for (int i = 0; i < c.linesBefore; ++i)
                before += "line\n";
            log.AddText(before.c_str());
            Pump();
            if (c.scrolledTo >= 0)
                pw::SetScrollPos(text.GetHandle(), pw::kScrollBarVertical, c.scrolledTo);
            for (const std::string& piece : c.texts)
                apply(piece, textByText);
            Pump();
            if (textByText)
                expected = bars();
            else
                EXPECT_EQ(bars(), expected) << c.name;
        }
    }
}

// Copying: the selection's characters by the 80 % rule at both ends, one
// CR LF per end-of-line mark crossed, only visible lines; no selection copies
// the whole log.
TEST_F(LogViewerWindow, CopyTakesTheSelectionOrTheWholeLog) {
    Log().GetTab(0)->AddText("abcdef\nghijkl\r\nmnop");
    Open();
    EXPECT_EQ(CtrlC(), "abcdef\r\nghijkl\r\r\nmnop\r\n");

    // Cells start at x = 4 and are 7 wide; 'b' spans 11..18, its 80 % point
    // is 16.
    struct Case {
        int x0, y0, x1, y1;
        const char* copied;
    };
    const Case cases[] = {
        {16, 5, 25, 5, "bc"},          // starts at b's 80 % point: b taken
        {17, 5, 25, 5, "c"},           // starts past it: b left out
        {16, 5, 24, 5, "b"},           // ends before c's right edge
        {25, 5, 10, 5, "bc"},          // dragged to the left
        {31, 5, 19, 21, "ef\r\ngh"},   // across two lines: one CR LF
        {11, 21, 12, 5, "bcdef\r\ng"},  // upwards
        {4, 5, 300, 40, "abcdef\r\nghijkl\r\r\nmnop\r\n"},
        {4, 5, 4, 5, "abcdef\r\nghijkl\r\r\nmnop\r\n"},  // a click: the whole log
    };
    for (const Case& c : cases) {
        Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(CtrlC(), c.copied) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }

    // The context menu copies the same way; scrolling keeps the selection's
    // place, so it covers what comes under it, and a line scrolled away is
    // not copied.
    Drag(4, 5, 60, 21);
    platform::system::SetClipboardText("");
    pw::SendMessage(Text(0).GetHandle(), pw::msg::kCommand, CLogTextWnd::kCommandCopy, 0);
    EXPECT_EQ(platform::system::GetClipboardText(), "abcdef\r\nghijkl\r\r\n");
    EXPECT_EQ(Pixel(0, 5, 1), kSelected);
    for (int i = 0; i < 20; ++i)
        Log().GetTab(0)->AddText("\nq");
    Pump();
    pw::SetScrollPos(Text(0).GetHandle(), pw::kScrollBarVertical, 0);
    Scroll(pw::kScrollBarVertical, pw::scroll::kLineDown);
    EXPECT_EQ(Text(0).VerticalPosition(), 1);
    EXPECT_EQ(CtrlC(), "ghijkl\r\r\nmnop\r\n");
}

TEST_F(LogViewerWindow, ClearsDrawingAndDoubleByteCharacters) {
    std::string wide = common::SJ("漢字") + "ab";
    Log().GetTab(0)->AddText((wide + "\n" + std::string(100, 'x')).c_str());
    Open();
    CLogTextWnd& text = Text(0);
    pw::ScrollInfo info;
    info.mask = pw::scrollmask::kRange;
    pw::GetScrollInfo(text.GetHandle(), pw::kScrollBarHorizontal, info);
    EXPECT_EQ(info.max, 101);

    // Keep the picture of the first character, then scroll one cell right:
    // the character cut by the left edge shows its right part in place.
    std::vector<Rgb> unscrolled;
    for (int y = 0; y < 14; ++y)
        for (int x = 11; x < 18; ++x)
            unscrolled.push_back(Pixel(0, x, y));
    Scroll(pw::kScrollBarHorizontal, pw::scroll::kLineDown);
    EXPECT_EQ(text.HorizontalPosition(), 1);
    std::vector<Rgb> scrolled;
    for (int y = 0; y < 14; ++y)
        for (int x = 4; x < 11; ++x)
            scrolled.push_back(Pixel(0, x, y));
    EXPECT_EQ(scrolled, unscrolled);
    EXPECT_NE(std::count(scrolled.begin(), scrolled.end(), Rgb{}), 0);
    EXPECT_EQ(Pixel(0, 2, 5), kWhite);  // the margin

    // The menu's clear keeps the horizontal range, the entry point's resets it.
    pw::SendMessage(text.GetHandle(), pw::msg::kCommand, CLogTextWnd::kCommandClear, 0);
    EXPECT_TRUE(Log().GetTab(0)->Lines().empty());
    EXPECT_FALSE(InkIn(0, 0, 0, text.ClientWidth(), text.ClientHeight()));
    Log().GetTab(0)->AddText("y");
    pw::GetScrollInfo(text.GetHandle(), pw::kScrollBarHorizontal, info);
    EXPECT_EQ(info.max, 101);
    Log().Clear(0);
    pw::GetScrollInfo(text.GetHandle(), pw::kScrollBarHorizontal, info);
    EXPECT_EQ(info.max, 1);
    EXPECT_FALSE(InkIn(0, 0, 0, text.ClientWidth(), text.ClientHeight()));
}

// A tab reaches the next multiple of four cells when drawn, measured,
// selected and copied.
TEST_F(LogViewerWindow, TabsTakeCellsToTheNextMultipleOfFour) {
    Log().GetTab(0)->AddText("a\tb\n\tc");
    Open();
    // 'b' is in cell 4 (x 32..38), 'c' in cell 4 of the next line.
    EXPECT_FALSE(InkIn(0, 11, 0, 32, 14));
    EXPECT_TRUE(InkIn(0, 32, 0, 39, 14));
    EXPECT_TRUE(InkIn(0, 32, 16, 39, 30));
    // The tab's box is 11..32: its 80 % point is 27.
    Drag(26, 5, 40, 5);
    EXPECT_EQ(CtrlC(), "\tb");
    EXPECT_EQ(Pixel(0, 20, 5), kSelected);
    Drag(28, 5, 40, 5);
    EXPECT_EQ(CtrlC(), "b");
    // The row's white fill starts after the tab's cells, not after one.
    EXPECT_EQ(Pixel(0, 20, 5), kWhite);
}

TEST_F(LogViewerWindow, TabStripSelectionAndNewTabs) {
    const int second = Log().CreateTab("Second");
    Log().GetTab(second)->AddText("other");
    Open();
    dplogviewer::CTabWindow& strip = m_viewer->TabWindow();
    ASSERT_EQ(strip.m_tabs.size(), 2u);
    EXPECT_EQ(strip.m_selected, 0);
    strip.SelectTab(1);
    EXPECT_FALSE(pw::IsWindowShown(Text(0).GetHandle()));
    EXPECT_TRUE(pw::IsWindowShown(Text(1).GetHandle()));

    // A tab made while the frame is open comes at the right end, with the
    // selection left where it is, and even one of an existing name.
    const int third = Log().CreateTab("Second");
    EXPECT_EQ(third, 2);
    ASSERT_EQ(strip.m_tabs.size(), 3u);
    EXPECT_EQ(strip.m_tabs[2].caption, "Second");
    EXPECT_EQ(strip.m_tabs[2].child, Text(2).GetHandle());
    EXPECT_EQ(strip.m_selected, 1);
    Log().GetTab(third)->AddText("third");
    EXPECT_EQ(Text(2).VerticalPosition(), 0);

    // Reopening selects the debug tab again.
    m_viewer->Close();
    ASSERT_TRUE(m_viewer->Open());
    EXPECT_EQ(strip.m_selected, 0);
    EXPECT_EQ(strip.m_tabs.size(), 3u);
    m_viewer->Close();

    // With one tab the strip's timer selects it again within 100 ms.
    dplogviewer::Destroy();
    ASSERT_TRUE(dplogviewer::Create(0));
    m_viewer = dplogviewer::GetLogViewer();
    Open();
    dplogviewer::CTabWindow& single = m_viewer->TabWindow();
    single.SelectTab(-1);
    EXPECT_EQ(single.m_selected, -1);
    g_now += 100;
    Pump();
    EXPECT_EQ(single.m_selected, 0);
}

TEST_F(LogViewerWindow, SaveAsWritesTheSelectedTabWhereThePlayerChose) {
    testsupport::TempFolder folder;
    Log().GetTab(0)->AddText("one\ntwo");
    Open();
    platform::dialog::CBoxRecorder recorder;
    recorder.QueuePath(folder.System("saved.txt"));
    pw::SendMessage(m_viewer->GetHandle(), pw::msg::kCommand, CLogViewer::kCommandSaveAs, 0);
    std::ifstream file(folder.Host("saved.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "one\r\ntwo\r\n");

    // A path that cannot be written says so.
    recorder.ClearRecorded();
    const std::string bad = folder.System("missing\\saved.txt");
    recorder.QueuePath(bad);
    pw::SendMessage(m_viewer->GetHandle(), pw::msg::kCommand, CLogViewer::kCommandSaveAs, 0);
    const std::vector<std::string> texts = recorder.RecordedTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("の保存に失敗しました"), std::string::npos) << texts.back();
}

// Debug output written on other threads (worker jobs, the sound threads, a
// web request) waits for the window thread: the open viewer shows every line
// at the next pump, each thread's lines in their order, and draws them then.
TEST_F(LogViewerWindow, OtherThreadsOutputShowsAtTheNextPump) {
    Open();
    CLogTextWnd& text = Text(0);
    const std::size_t before = Log().GetTab(0)->Lines().size();
    const int version = pw::WindowCanvasVersion(m_viewer->GetHandle());
    constexpr int kThreads = 3;
    constexpr int kLines = 20;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                common::DebugPrintf("thread %d line %d\n", t, i);
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(Log().GetTab(0)->Lines().size(), before) << "the tab belongs to the window thread";
    EXPECT_FALSE(text.NeedsRender());

    Pump();
    int next[kThreads] = {};
    int shown = 0;
    for (const std::string_view view : Log().GetTab(0)->Lines()) {
        const std::string line(view);
        int t = -1;
        int i = -1;
        if (std::sscanf(line.c_str(), "thread %d line %d", &t, &i) != 2)
            continue;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;
        ++shown;
    }
    EXPECT_EQ(shown, kThreads * kLines);
    EXPECT_FALSE(text.NeedsRender());
    EXPECT_GT(pw::WindowCanvasVersion(m_viewer->GetHandle()), version);
}

// The reviewed picture: two tabs, the second selected, with Japanese text, a
// tab and a selection across two lines.
TEST_F(LogViewerWindow, CanvasMatchesTheReviewedPicture) {
    Log().GetTab(0)->AddText("debug output\n");
    const int second = Log().CreateTab("Script");
    Log().GetTab(second)->AddText(common::SJ("ログの行\tタブの後\nASCII line two\n3\tend\n").c_str());
    Open(320, 140);
    m_viewer->TabWindow().SelectTab(1);
    Pump();
    Drag(40, 5, 60, 21);
    std::vector<std::uint32_t> canvas;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(pw::ReadWindowCanvas(m_viewer->GetHandle(), canvas, width, height));
    std::vector<std::uint8_t> bytes(canvas.size() * 4);
    std::memcpy(bytes.data(), canvas.data(), bytes.size());
    const testsupport::GoldenResult result =
        testsupport::CompareWithGolden("log_viewer_window", width, height, bytes, {0, 0.0});
    EXPECT_TRUE(result.matched) << result.message;
}

}  // namespace
