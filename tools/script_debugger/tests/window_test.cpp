#include <gtest/gtest.h>

#include "foundation/string_functions.h"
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
            const int x = 16 * 11 / 2 - 4 + 2;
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

TEST_F(DebuggerWindowFixture, SourceViewColoursAndUnderlines) {
    ASSERT_TRUE(Open());
    CSourceWnd& source = Window().m_source;
    CSharedState& state = m_plugin->GetState();
    // The underline of a variable from column 5 to 8 at size 16 runs from
    // x = 36 to x = 60 (exclusive), on the row below the text.
    CDebugInfo& info = m_plugin->GetApp().GetDebugInfo();
    auto& records = const_cast<CVarSourceManager&>(info.GetVarSources()).At(0).m_records;
    CVarSourceRecord wide;
    wide.m_startColumn = 5, wide.m_endColumn = 8, wide.m_line = 8;
    records.push_back(wide);
    state.m_execFile = 0, state.m_execLine = 1;  // the stop line
    source.ShowLocation(3, 0);                    // line 2 from 0: the jump target
    PumpWindows();
    win32only::CDIBSurface& dc = source.m_backBuffer;
    const int pitch = source.LinePitch();
    const int underlineY = pitch * 8 + 16;
    EXPECT_EQ(PixelAt(dc, 35, underlineY), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(dc, 36, underlineY), CSourceWnd::kUnderline);
    EXPECT_EQ(PixelAt(dc, 59, underlineY), CSourceWnd::kUnderline);
    EXPECT_EQ(PixelAt(dc, 60, underlineY), (Rgb{255, 255, 255}));
    // Past the text of each line: the stop colour, the jump colour.
    EXPECT_EQ(PixelAt(dc, 400, pitch * 1 + 2), CSourceWnd::kStopBackground);
    EXPECT_EQ(PixelAt(dc, 400, pitch * 2 + 2), CSourceWnd::kJumpBackground);
    EXPECT_EQ(PixelAt(dc, 400, pitch * 3 + 2), (Rgb{255, 255, 255}));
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
