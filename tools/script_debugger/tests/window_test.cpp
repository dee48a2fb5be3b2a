#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "foundation/text/string_functions.h"
#include "platform/window/status_bar.h"
#include "platform/window/tool_bar.h"
#include "tools/script_debugger/run_commands.h"
#include "tools/script_debugger/window_ids.h"
#include "tools/script_tool_kit/kit_drawing.h"
#include "tools/script_tool_kit/tests/kit_fixture.h"
#include "window_fixture.h"

namespace dpanalysis::wintest {
namespace {

constexpr std::uint32_t kOff = pw::menuflag::kGrayed | pw::menuflag::kDisabled;

TEST_F(DebuggerWindowFixture, PluginAnswersTheHost) {
    EXPECT_EQ(std::string(m_plugin->GetMenuCaption()), common::SJ("ﾃﾞﾊﾞｯｶﾞ(&D)"));
    EXPECT_EQ(m_plugin->GetDebugInfoPath(), m_folder.System("code.DebugA"));
    // Closing a window never opened is harmless.
    m_plugin->CloseWindow();
    // The count starts at 1: the host's reference and the creator's.
    EXPECT_EQ(m_plugin->AddRef(), 2);
    EXPECT_EQ(m_plugin->Release(), 1);
}

TEST_F(DebuggerWindowFixture, FirstStartPlacesAndStoresTheWindow) {
    ASSERT_TRUE(Open());
    const WindowHandle main = Main();
    pw::Rect outer;
    ASSERT_TRUE(pw::GetWindowRect(main, outer));
    EXPECT_EQ(outer.Width(), 800);
    EXPECT_EQ(outer.Height(), 600);
    EXPECT_EQ(pw::GetWindowTitle(main), common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun"));
    EXPECT_TRUE(kittest::ShowsIcon(main, kIconDebugger));
    EXPECT_EQ(MenuState(kCommandFontMedium) & pw::menuflag::kChecked, static_cast<int>(pw::menuflag::kChecked));
    EXPECT_EQ(MenuState(kCommandFontLarge) & pw::menuflag::kChecked, 0);
    std::uint32_t stored = 0;
    ASSERT_TRUE(ReadStored("FontSize", stored));
    EXPECT_EQ(stored, 16u);
    // The four pages in their order.
    ASSERT_EQ(Window().m_tabs.m_tabs.size(), 4u);
    EXPECT_EQ(Window().m_tabs.m_tabs[0].caption, common::SJ("ﾌｧｲﾙ"));
    EXPECT_EQ(Window().m_tabs.m_tabs[3].caption, common::SJ("関数ｽﾀｯｸ"));

    // A second opening only activates the window.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Main(), main);

    // Resizing: the tool bar on top, the status bar at the bottom, the
    // splitter between them, the status bar's right part 160 wide.
    pw::MoveWindow(main, 10, 20, 700, 500);
    PumpWindows();
    pw::Rect client, bar, status, splitter;
    pw::GetClientRect(main, client);
    pw::GetWindowRect(Window().m_toolBar, bar);
    pw::GetWindowRect(Window().m_statusBar, status);
    pw::GetWindowRect(Window().m_outer.GetHandle(), splitter);
    EXPECT_EQ(splitter.top, bar.bottom);
    EXPECT_EQ(splitter.bottom, status.top);
    EXPECT_EQ(splitter.Width(), client.Width());
    EXPECT_EQ(splitter.Height(), client.Height() - bar.Height() - status.Height());

    // A maximised window stores its normal rectangle; the next opening
    // takes it.
    pw::ShowWindow(main, pw::kShowMaximised);
    PumpWindows();
    Command(kCommandClose);
    EXPECT_FALSE(Window().IsOpen());
    std::uint32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(ReadStored("WindowX", x) && ReadStored("WindowY", y) && ReadStored("WindowWidth", w) &&
                ReadStored("WindowHeight", h));
    EXPECT_EQ(static_cast<int>(x), 10);
    EXPECT_EQ(static_cast<int>(y), 20);
    EXPECT_EQ(w, 700u);
    EXPECT_EQ(h, 500u);
    ASSERT_TRUE(Open());
    pw::GetWindowRect(Main(), outer);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(outer.Width(), 700);
    EXPECT_EQ(outer.Height(), 500);
}

struct FontCase {
    std::int64_t stored;  // -1: none stored
    int applied;
    int checked;
};

class FontSizes : public DebuggerWindowFixture, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontSizes, StoredSizeIsAppliedOrMended) {
    const FontCase c = GetParam();
    if (c.stored >= 0) {
        ASSERT_TRUE(WriteStored("FontSize", static_cast<std::uint32_t>(c.stored)));
    }
    ASSERT_TRUE(Open());
    EXPECT_EQ(Window().m_source.m_fontSize, c.applied);
    EXPECT_EQ(Window().m_breakpoints.m_fontSize, c.applied);
    EXPECT_EQ(Window().m_files.m_fontSize, c.applied);
    std::uint32_t stored = 0;
    ASSERT_TRUE(ReadStored("FontSize", stored));
    EXPECT_EQ(stored, static_cast<std::uint32_t>(c.applied));
    for (int id : {kCommandFontLarge, kCommandFontMedium, kCommandFontSmall})
        EXPECT_EQ((MenuState(id) & pw::menuflag::kChecked) != 0, id == c.checked) << id;
}

INSTANTIATE_TEST_SUITE_P(Window, FontSizes,
                         ::testing::Values(FontCase{-1, 16, kCommandFontMedium},
                                           FontCase{20, 20, kCommandFontLarge},
                                           FontCase{12, 12, kCommandFontSmall},
                                           // Another size is applied; the check stays.
                                           FontCase{14, 14, kCommandFontMedium},
                                           // Columns 0 pixels wide would divide every click by 0.
                                           FontCase{0, 16, kCommandFontMedium},
                                           FontCase{1, 16, kCommandFontMedium}));

TEST_F(DebuggerWindowFixture, FontCommandsWriteTheSizeAndMoveTheCheck) {
    ASSERT_TRUE(Open());
    const std::pair<int, std::uint32_t> cases[] = {
        {kCommandFontLarge, 20}, {kCommandFontSmall, 12}, {kCommandFontMedium, 16}};
    for (const auto& [command, size] : cases) {
        Command(command);
        std::uint32_t stored = 0;
        ASSERT_TRUE(ReadStored("FontSize", stored));
        EXPECT_EQ(stored, size);
        EXPECT_EQ(Window().m_source.m_fontSize, static_cast<int>(size));
        for (int id : {kCommandFontLarge, kCommandFontMedium, kCommandFontSmall})
            EXPECT_EQ((MenuState(id) & pw::menuflag::kChecked) != 0, id == command);
    }
}

// The running and paused states in menu 123 and the tool bar.
void ExpectStates(DebuggerWindowFixture& fixture, CWinApp& window, bool paused) {
    (void)fixture;
    const pw::MenuHandle menu = pw::GetMenu(window.GetHandle());
    for (const SCommandState& state : kRunCommandStates) {
        const bool enabled = paused ? state.m_paused : state.m_running;
        EXPECT_EQ(static_cast<std::uint32_t>(pw::GetMenuItemState(menu, state.m_command)) & kOff,
                  enabled ? 0u : kOff)
            << state.m_command;
    }
    for (int id : {static_cast<int>(kCommandInsertBreakpointAndRun), static_cast<int>(kCommandFontLarge)})
        EXPECT_EQ(static_cast<std::uint32_t>(pw::GetMenuItemState(menu, id)) & kOff, 0u);
}

TEST_F(DebuggerWindowFixture, StopsAtABreakpointStepsAndShowsTheValue) {
    ASSERT_TRUE(Open());
    ExpectStates(*this, Window(), false);
    CSourceWnd& source = Window().m_source;
    const int pitch = source.LinePitch();
    RunSteps({
        [&] {
            ExpectStates(*this, Window(), true);
            // A click on `g = g + x` (line 5) and 40049 set a breakpoint.
            Send(source.GetHandle(), pw::msg::kLButtonUp, 40, 4 * pitch + 3);
            EXPECT_EQ(source.m_caretLine, 4);
            EXPECT_EQ(pw::GetStatusBarText(Window().m_statusBar, 1), common::SJ("5行"));
            Command(kCommandToggleBreakpoint);
            ASSERT_EQ(m_plugin->GetApp().GetBreakpoints().GetCount(), 1);
            EXPECT_EQ(m_plugin->GetApp().GetBreakpoints().GetBreakpoints()[0].m_text, common::SJ("○ main.vs(5)"));
            Command(kCommandResume);
            ExpectStates(*this, Window(), false);
        },
        [&] {
            const std::string title = common::FormatString(
                common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun [IP = 0x%08X, File = \"main.vs\"(0), Line = 5]").c_str(),
                static_cast<unsigned>(LineAddress(5)));
            EXPECT_EQ(pw::GetWindowTitle(Main()), title);
            ExpectStates(*this, Window(), true);
            // The call stack lists main, then f.
            ASSERT_EQ(Window().m_stack.GetRows().size(), 2u);
            EXPECT_EQ(Window().m_stack.GetRows()[1].first, "f");
            const testsupport::GoldenResult stop = CompareCanvas("script_debugger_stop");
            EXPECT_TRUE(stop.matched) << stop.message;
            Command(kCommandLineStep);
        },
        [&] {
            EXPECT_NE(pw::GetWindowTitle(Main()).find("Line = 6]"), std::string::npos);
            // The pointer on x of `return x` shows its value.
            const int x = 4 + 16 * 11 / 2 + 2;
            MoveMouse(source.GetHandle(), x, 5 * pitch + 2);
            EXPECT_EQ(source.m_balloon.m_text, common::SJ("ﾛｰｶﾙ ") + "int x = 1");
            EXPECT_EQ(source.m_balloon.m_colourIndex, 2);
            const testsupport::GoldenResult balloon = CompareCanvas("script_debugger_balloon");
            EXPECT_TRUE(balloon.matched) << balloon.message;
            // Off every variable the balloon goes.
            MoveMouse(source.GetHandle(), 300, 2);
            EXPECT_EQ(source.m_balloon.m_balloon, platform::kNoWindow);
            // A click on f in the call stack shows its definition (line 3).
            CFuncStackWnd& stack = Window().m_stack;
            Send(stack.GetHandle(), pw::msg::kLButtonUp, 5, stack.LinePitch() + 2);
            EXPECT_EQ(stack.GetSelection(), 1);
            EXPECT_EQ(source.m_jumpLine, 2);
            EXPECT_EQ(source.m_jumpFile, 0);
            Command(kCommandDeleteAllBreakpoints);
            EXPECT_EQ(m_plugin->GetApp().GetBreakpoints().GetCount(), 0);
            Command(kCommandResume);
        },
    });
}

// The window closed while the machine is held paused: the machine stays
// paused, the window opens again in the running state, and pausing and
// resuming from there let the script run on to its next breakpoint.
TEST_F(DebuggerWindowFixture, ReopenedWindowTakesOverAPausedMachine) {
    ASSERT_TRUE(Open());
    RunSteps({[&] {
                  Command(kCommandClose);
                  ASSERT_TRUE(Open());
                  EXPECT_FALSE(m_plugin->GetState().m_paused);
                  ExpectStates(*this, Window(), false);
                  Command(kCommandPause);
                  ExpectStates(*this, Window(), true);
              },
              [&] {
                  std::int32_t address = 0;
                  ASSERT_TRUE(m_plugin->GetApp().FindAddress(10, 0, address));
                  m_plugin->GetApp().GetBreakpoints().ToggleBreakpoint(0, address, 10);
                  Command(kCommandResume);
              },
              [&] {
                  EXPECT_NE(pw::GetWindowTitle(Main()).find("Line = 11]"), std::string::npos);
                  Command(kCommandResume);
              }});
}

// The four pages at the default size, stopped in f with a breakpoint set.
TEST_F(DebuggerWindowFixture, TabPagesMatchTheReviewedPictures) {
    ASSERT_TRUE(Open());
    RunSteps({[&] {
                  std::int32_t address = 0;
                  ASSERT_TRUE(m_plugin->GetApp().FindAddress(4, 0, address));
                  m_plugin->GetApp().GetBreakpoints().ToggleBreakpoint(0, address, 4);
                  Command(kCommandResume);
              },
              [&] {
                  for (CTreeViewWnd* tree : {&Window().m_functionTree, &Window().m_classTree}) {
                      std::vector<TreeItem> open = tree->GetTree().GetChildren(0);
                      while (!open.empty()) {
                          const TreeItem item = open.back();
                          open.pop_back();
                          tree->GetTree().Expand(item, true);
                          for (TreeItem child : tree->GetTree().GetChildren(item))
                              open.push_back(child);
                      }
                  }
                  const char* names[4] = {"script_debugger_tab_files", "script_debugger_tab_functions",
                                          "script_debugger_tab_classes", "script_debugger_tab_stack"};
                  for (int tab = 0; tab < 4; ++tab) {
                      Window().m_tabs.SelectTab(tab);
                      PumpWindows();
                      const testsupport::GoldenResult page = CompareCanvas(names[tab]);
                      EXPECT_TRUE(page.matched) << page.message;
                  }
                  Command(kCommandDeleteAllBreakpoints);
                  Command(kCommandResume);
              }});
}

// The x range [first, last] of the pixels in rows [top, bottom) and columns
// [left, right) that are not `background`; {right, left - 1} when all are.
std::pair<int, int> InkColumns(win32only::CDIBSurface& dc, int left, int right, int top, int bottom,
                               Rgb background) {
    std::pair<int, int> ink{right, left - 1};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!(PixelAt(dc, x, y) == background))
                ink = {std::min(ink.first, x), std::max(ink.second, x)};
    return ink;
}

// Each occurrence's underline and hover area are the cells its name is
// drawn in: 8 pixels a column at size 16 from the 4-pixel margin, a tab
// reaching the next multiple of four columns.
TEST_F(DebuggerWindowFixture, UnderlineAndHoverAreaLieUnderTheName) {
    ASSERT_TRUE(Open());
    CSourceWnd& source = Window().m_source;
    const CVarSourceManager& sources = m_plugin->GetApp().GetDebugInfo().GetVarSources();
    const int pitch = source.LinePitch();
    const int cell = source.m_fontSize / 2;
    struct Case {
        std::int32_t file, line, start;
        int cells;  // columns drawn before the name
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        {0, 3, 8, 8, "x of `    int x = a * 2 + 1;`"},
        {0, 4, 4, 4, "g of `    g = g + x;`"},
        {0, 5, 11, 11, "x of `    return x;`"},
        {1, 1, 1, 4, "h after the tab of `\th = h;`"},
        {1, 1, 5, 8, "the second h of `\th = h;`"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.ShowLocation(1, c.file);
        PumpWindows();
        const CVarSourceRecord* record = nullptr;
        for (const CVarSourceRecord& r : sources.Find(c.file)->m_records)
            if (r.m_line == c.line && r.m_startColumn == c.start)
                record = &r;
        ASSERT_NE(record, nullptr);
        const int left = source.m_leftMargin + c.cells * cell;
        const int right = left + cell;
        EXPECT_EQ(source.VariableSpan(*record), std::make_pair(left, right));
        win32only::CDIBSurface& dc = source.m_backBuffer;
        const int underline = pitch * c.line + source.m_fontSize;
        EXPECT_EQ(PixelAt(dc, left - 1, underline), (Rgb{255, 255, 255}));
        EXPECT_EQ(InkColumns(dc, left, right, underline, underline + 1, CSourceWnd::kUnderline),
                  std::make_pair(right, left - 1))
            << "the underline runs across the cells";
        EXPECT_EQ(PixelAt(dc, right, underline), (Rgb{255, 255, 255}));
        // The name's ink lies in those cells (the character before it is blank).
        const auto [first, last] =
            InkColumns(dc, left - cell, right, pitch * c.line, underline, Rgb{255, 255, 255});
        EXPECT_GE(first, left);
        EXPECT_LE(first, last) << "the name is drawn";
        // The hover area is the same cells, on the name's row.
        const int y = pitch * c.line + pitch / 2;
        EXPECT_EQ(source.FindVariable(left, y), record);
        EXPECT_EQ(source.FindVariable(right - 1, y), record);
        EXPECT_NE(source.FindVariable(left - 1, y), record);
        EXPECT_NE(source.FindVariable(right, y), record);
    }
}

// The stop and breakpoint bars draw their whole text in the marked colour
// (blue keywords and green comments hardly show on them); the jump line,
// pale, keeps the keyword colour.
TEST_F(DebuggerWindowFixture, SourceViewLineColours) {
    ASSERT_TRUE(Open());
    CSourceWnd& source = Window().m_source;
    CSharedState& state = m_plugin->GetState();
    CDebugInfo& info = m_plugin->GetApp().GetDebugInfo();
    state.m_execFile = 0, state.m_execLine = 1;  // `int g;` where the machine stopped
    source.ShowLocation(3, 0);                   // `int f(int a) {` the jump target
    // Breakpoints on the comment of line 0 and on `    int x = a * 2 + 1;`.
    for (std::int32_t line : {0, 3})
        m_plugin->GetApp().GetBreakpoints().ToggleBreakpoint(0, 0, line);
    pw::InvalidateWindow(source.GetHandle());
    PumpWindows();
    win32only::CDIBSurface& dc = source.m_backBuffer;
    const int pitch = source.LinePitch();
    // Each text pixel of a line: its columns up to 30 cells, its font rows.
    auto eachPixel = [&](int line, const std::function<void(Rgb)>& check) {
        for (int y = pitch * line; y < pitch * line + source.m_fontSize; ++y)
            for (int x = source.m_leftMargin; x < source.m_leftMargin + 30 * 8; ++x)
                check(PixelAt(dc, x, y));
    };
    // The stop and breakpoint lines draw in white, keywords and comments
    // keeping their own colours: `int g;` has white and blue ink on the
    // stop bar, the comment of line 0 green on the breakpoint bar.
    int white = 0, keyword = 0;
    eachPixel(1, [&](Rgb p) {
        white += p.r > 200 && p.g > 200 && p.b > 200;
        keyword += p.b > 200 && p.r < 64 && p.g < 64;
    });
    EXPECT_GT(white, 0) << "the stop line's text is white";
    EXPECT_GT(keyword, 0) << "the stop line's keyword stays blue";
    int green = 0;
    eachPixel(0, [&](Rgb p) { green += p.g > 96 && p.r < 64 && p.b < 64; });
    EXPECT_GT(green, 0) << "the comment on the breakpoint line stays green";
    int ink = 0;
    eachPixel(3, [&](Rgb p) { ink += p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(ink, 0) << "the breakpoint line's text is white";
    int blue = 0;
    eachPixel(2, [&](Rgb p) { blue = std::max(blue, p.b - p.r); });
    EXPECT_GT(blue, 100) << "the jump line's keywords stay blue";
    // Past the text of each line: the stop colour, the jump colour.
    EXPECT_EQ(PixelAt(dc, 400, pitch * 1 + 2), CSourceWnd::kStopBackground);
    EXPECT_EQ(PixelAt(dc, 400, pitch * 2 + 2), CSourceWnd::kJumpBackground);
    EXPECT_EQ(PixelAt(dc, 400, pitch * 3 + 2), CSourceWnd::kBreakpointBackground);
    EXPECT_EQ(PixelAt(dc, 400, pitch * 4 + 2), (Rgb{255, 255, 255}));
    // Comments: "//" to the line end, "/*" over two lines; keywords blue.
    EXPECT_TRUE(source.IsComment(info.GetTexts()[0].GetLine(0) + 5));
    EXPECT_TRUE(source.IsComment(info.GetTexts()[0].GetLine(8) + 3));
    EXPECT_FALSE(source.IsComment(info.GetTexts()[0].GetLine(9)));
    EXPECT_TRUE(source.IsKeyword("return"));
    EXPECT_FALSE(source.IsKeyword("Return"));
    // Clicks while the machine runs only take the focus.
    Send(source.GetHandle(), pw::msg::kLButtonUp, 40, 2);
    EXPECT_EQ(source.m_caretLine, -1);
}

// At the default size the breakpoint list opens 200 pixels wide and the tab
// window wide enough for its four labels, the chosen one bold. The list
// keeps its width through resizes and a minimised window; the source view
// takes the change. A drag of the bar gives it a new width that it keeps.
TEST_F(DebuggerWindowFixture, PanesOpenWideEnoughForWhatTheyHold) {
    ASSERT_TRUE(Open());
    CBPWnd& list = Window().m_breakpoints;
    CSourceWnd& source = Window().m_source;
    CTabWindow& tabs = Window().m_tabs;
    auto rect = [](WindowHandle window) {
        pw::Rect r;
        pw::GetWindowRect(window, r);
        return r;
    };
    std::int32_t address = 0;
    ASSERT_TRUE(m_plugin->GetApp().FindAddress(4, 0, address));
    m_plugin->GetApp().GetBreakpoints().ToggleBreakpoint(0, address, 4);
    list.Changed();
    PumpWindows();
    const std::string& row = m_plugin->GetApp().GetBreakpoints().GetBreakpoints()[0].m_text;
    EXPECT_EQ(row, common::SJ("○ main.vs(5)"));
    pw::Rect client;
    pw::GetClientRect(list.GetHandle(), client);
    EXPECT_GE(client.Width(), list.m_leftMargin + static_cast<int>(row.size()) * list.m_fontSize / 2)
        << "the row shows whole";
    EXPECT_EQ(rect(list.GetHandle()).Width(), CWinApp::kBreakpointListWidth);
    // The 2-pixel bar between the source view and the list.
    EXPECT_EQ(rect(list.GetHandle()).left, rect(source.GetHandle()).right + 2);
    for (int tab = 0; tab < 4; ++tab) {
        tabs.SelectTab(tab);
        PumpWindows();
        // The labels start 2 pixels in; the last column is the bar's frame.
        EXPECT_LE(tabs.m_strip.GetWidth() + 3, rect(tabs.GetHandle()).Width()) << "tab " << tab;
    }

    auto expectListWidth = [&](int width, const char* when) {
        SCOPED_TRACE(when);
        PumpWindows();
        pw::Rect inner;
        pw::GetClientRect(Window().m_inner.GetHandle(), inner);
        EXPECT_EQ(rect(list.GetHandle()).Width(), width);
        EXPECT_EQ(rect(source.GetHandle()).Width(), inner.Width() - width - 2);
    };
    pw::MoveWindow(Main(), 0, 0, 1000, 700);
    expectListWidth(CWinApp::kBreakpointListWidth, "wider");
    pw::MoveWindow(Main(), 0, 0, 640, 480);
    expectListWidth(CWinApp::kBreakpointListWidth, "narrower");
    pw::ShowWindow(Main(), pw::kShowMinimised);
    PumpWindows();
    pw::ShowWindow(Main(), pw::kShowRestore);
    expectListWidth(CWinApp::kBreakpointListWidth, "minimised and restored");
    pw::Rect inner;
    pw::GetClientRect(Window().m_inner.GetHandle(), inner);
    Window().m_inner.MoveBar(inner.Width() - 300 - 2);
    expectListWidth(300, "the bar dragged");
    pw::MoveWindow(Main(), 0, 0, 900, 650);
    expectListWidth(300, "resized after the drag");
}

TEST_F(DebuggerWindowFixture, ListsFollowClicksAndMenuCommands) {
    ASSERT_TRUE(Open());
    CSharedState& state = m_plugin->GetState();
    CFileNameWnd& files = Window().m_files;
    CBPWnd& list = Window().m_breakpoints;
    CBreakpointList& breakpoints = m_plugin->GetApp().GetBreakpoints();
    const int pitch = files.LinePitch();
    // Heading "" is skipped: main.vs first, then the heading lib\ and util.vs.
    ASSERT_EQ(files.GetRows().size(), 3u);
    EXPECT_EQ(files.GetRows()[1].m_text, "lib\\");
    // While running a left click does nothing; the menu works.
    Send(files.GetHandle(), pw::msg::kLButtonUp, 5, 2 * pitch + 2);
    EXPECT_EQ(state.m_displayedFile, 0);
    Send(files.GetHandle(), pw::msg::kRButtonUp, 5, 2 * pitch + 2);
    EXPECT_EQ(state.m_displayedFile, 1);
    EXPECT_EQ(state.m_openRequestFile, 1);
    EXPECT_EQ(state.m_openRequestLine, 0);
    EXPECT_EQ(files.m_menuTarget, -1);
    Command(kCommandShowHideSource);
    EXPECT_EQ(state.m_sourceShown[1], 0);
    Command(kCommandShowHideSource);
    EXPECT_EQ(state.m_sourceShown[1], 1);

    RunSteps({[&] {
                  // A click on the first row shows main.vs again.
                  Send(files.GetHandle(), pw::msg::kLButtonUp, 5, 2);
                  EXPECT_EQ(state.m_displayedFile, 0);
                  for (int line : {4, 5, 6, 10}) {
                      std::int32_t address = 0;
                      ASSERT_TRUE(m_plugin->GetApp().FindAddress(line - 1, 0, address));
                      breakpoints.ToggleBreakpoint(0, address, line - 1);
                  }
                  list.Changed();
                  // A click on row 2 selects it and shows its line.
                  Send(list.GetHandle(), pw::msg::kLButtonUp, 5, 2 * pitch + 2);
                  EXPECT_EQ(breakpoints.GetSelection(), 2);
                  EXPECT_EQ(Window().m_source.m_jumpLine, 5);
                  Command(kCommandToggleSelectedBreakpoint);
                  EXPECT_EQ(breakpoints.GetBreakpoints()[2].m_text, common::SJ("× main.vs(6)"));
                  EXPECT_TRUE(HasBreakpointAt(0, 5));
                  Command(kCommandDeleteSelectedBreakpoint);
                  ASSERT_EQ(breakpoints.GetCount(), 3);
                  EXPECT_EQ(breakpoints.GetSelection(), 2);
                  EXPECT_EQ(breakpoints.GetBreakpoints()[2].m_line, 9);
                  // A right click below the rows selects nothing valid; a
                  // left click there clears the selection.
                  Send(list.GetHandle(), pw::msg::kRButtonUp, 5, 9 * pitch);
                  EXPECT_EQ(breakpoints.GetSelection(), 9);
                  Send(list.GetHandle(), pw::msg::kLButtonUp, 5, 9 * pitch);
                  EXPECT_EQ(breakpoints.GetSelection(), -1);
                  Command(kCommandDeleteAllBreakpoints);
                  EXPECT_EQ(breakpoints.GetCount(), 0);
                  Command(kCommandResume);
              }});
}

}  // namespace
}  // namespace dpanalysis::wintest
