#include "tools/variable_viewer/tests/viewer_fixture.h"

#include "platform/window/scroll_bar.h"
#include "platform/window/status_bar.h"
#include "platform/window/tool_bar.h"
#include "platform/window/tool_window.h"

namespace dpvariable::test {
namespace {

using ViewerFrame = ViewerFixture;

TEST_F(ViewerFrame, ToolObjectProtocol) {
    // Create replaces the object it made before; the count starts at 1.
    CApp* first = GetInstance();
    EXPECT_EQ(first->AddRef(), 2);
    ASSERT_TRUE(Create(0));
    EXPECT_NE(GetInstance(), first);
    EXPECT_EQ(first->Release(), 0);  // the last reference was the test's
    m_viewer = GetInstance();
    EXPECT_EQ(std::string(m_viewer->GetMenuCaption()), common::SJ("変数(&V)"));
    // Initialize names the group file after the script and attaches.
    ASSERT_TRUE(m_viewer->Initialize());
    EXPECT_EQ(m_viewer->GetGroupFilePath(), m_folder.System("code.DebugV"));
    EXPECT_EQ(Doc().GetDebug(), m_app.GetDebugVM().GetDebug());
    // Closing a viewer that never opened is harmless.
    m_viewer->CloseWindow();
    // For the host alone: the object Create made, or one that lives by the
    // host's reference only.
    EXPECT_EQ(GetPlugin(), m_viewer);
    Destroy();
    EXPECT_EQ(GetInstance(), nullptr);
    IJaffaDebugPlugin* hosted = GetPlugin();
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(GetPlugin(), hosted);
    EXPECT_EQ(hosted->AddRef(), 1);
    EXPECT_EQ(hosted->Release(), 0);
    EXPECT_EQ(GetInstance(), nullptr);
    // Without a main system it cannot attach.
    mainsystem::Destroy();
    CApp lonely;
    EXPECT_FALSE(lonely.Initialize());
}

TEST_F(ViewerFrame, MissingOrBadGroupFileOpensNothing) {
    m_viewer->SetGroupFilePath(m_folder.System("missing.DebugV"));
    EXPECT_FALSE(OpenViewer());
    EXPECT_FALSE(pw::IsWindow(Frame()));
    ASSERT_TRUE(m_folder.Write("bad.DebugV", "JDG3"));
    m_viewer->SetGroupFilePath(m_folder.System("bad.DebugV"));
    m_viewer->OpenWindow();
    EXPECT_FALSE(pw::IsWindow(Frame()));
    EXPECT_TRUE(m_boxes.Records().empty());
}

TEST_F(ViewerFrame, OpensAtTheWantedClientSizeAndKeepsItsPlace) {
    ASSERT_TRUE(OpenViewer());
    const WindowHandle frame = Frame();
    pw::Rect client;
    pw::GetClientRect(frame, client);
    EXPECT_EQ(client.Width(), 1024);
    EXPECT_EQ(client.Height(), 768);
    EXPECT_EQ(pw::GetWindowTitle(frame), common::SJ("変数デバッガ"));
    EXPECT_TRUE(kittest::ShowsIcon(frame, dpanalysis::kIconVariableViewer));
    // The menu's pop-ups, and the four tabs in order.
    const pw::MenuHandle bar = pw::GetMenu(frame);
    const char* popups[] = {"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "その他(&T)"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pw::GetMenuItemText(bar, i), common::SJ(popups[i]));
    const char* tabs[] = {"ﾙｰﾄ", "ｸﾞﾛｰﾊﾞﾙ", "ｶﾚﾝﾄ関数", "関数ｽﾀｯｸ"};
    ASSERT_EQ(m_viewer->m_tabWindow.m_tabs.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_viewer->m_tabWindow.m_tabs[static_cast<std::size_t>(i)].caption, common::SJ(tabs[i]));
    EXPECT_EQ(m_viewer->m_tabWindow.m_selected, 0);
    // Opening again only brings it to the front.
    EXPECT_TRUE(OpenViewer());
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(pw::GetForegroundWindow(), frame);

    // Closing stores the place and the client size.
    pw::MoveWindow(frame, 40, 30, 900, 700);
    pw::Rect outer;
    pw::GetWindowRect(frame, outer);
    pw::GetClientRect(frame, client);
    Command(kCommandClose);
    EXPECT_FALSE(pw::IsWindow(frame));
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "WindowX"), 40u);
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "WindowY"), 30u);
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "WindowWidth"), static_cast<std::uint32_t>(client.Width()));
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "WindowHeight"), static_cast<std::uint32_t>(client.Height()));

    // A stored left edge off the screen's left is placed at 0; the stored
    // client size is taken.
    Store(CApp::kWindowKey, "WindowX", static_cast<std::uint32_t>(-50));
    Store(CApp::kWindowKey, "WindowWidth", 800);
    Store(CApp::kWindowKey, "WindowHeight", 600);
    ASSERT_TRUE(OpenViewer());
    pw::GetWindowRect(Frame(), outer);
    pw::GetClientRect(Frame(), client);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(client.Width(), 800);
    EXPECT_EQ(client.Height(), 600);

    // A minimised close leaves the stored place alone.
    pw::ShowWindow(Frame(), pw::kShowMinimised);
    m_viewer->CloseWindow();
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "WindowX"), static_cast<std::uint32_t>(-50));
    EXPECT_EQ(StoredValue(CApp::kWindowKey, "WindowWidth"), 800u);
}

TEST_F(ViewerFrame, FontSizeFromTheSettingsStore) {
    struct Case {
        std::uint32_t stored;  // 0xDEAD: none stored
        int applied;
        int checked;  // the radio item checked afterwards
    };
    const Case cases[] = {
        {0xDEAD, 16, kCommandFontMedium},
        {14, 14, kCommandFontMedium},  // applied; the check stays on the default
        {20, 20, kCommandFontLarge},
        {12, 12, kCommandFontSmall},
        {0, 16, kCommandFontMedium},  // no font at 0 or 1: the default, stored back
        {1, 16, kCommandFontMedium},
    };
    for (const Case& c : cases) {
        if (c.stored != 0xDEAD)
            Store(CApp::kFontKey, "FontSize", c.stored);
        ASSERT_TRUE(OpenViewer()) << c.stored;
        for (int kind = 0; kind <= CVarWnd::kDetail; ++kind)
            EXPECT_EQ(List(kind).m_fontSize, c.applied) << c.stored << " list " << kind;
        EXPECT_EQ(StoredValue(CApp::kFontKey, "FontSize"), static_cast<std::uint32_t>(c.applied)) << c.stored;
        const pw::MenuHandle menu = pw::GetMenu(Frame());
        for (int command : {kCommandFontLarge, kCommandFontMedium, kCommandFontSmall}) {
            const bool checked = (pw::GetMenuItemState(menu, command) & pw::menuflag::kChecked) != 0;
            EXPECT_EQ(checked, command == c.checked) << c.stored << " item " << command;
        }
        // Painting at the size works (a size of 0 would divide by zero).
        pw::InvalidateWindow(List(CVarWnd::kRoot).GetHandle());
        m_viewer->CloseWindow();
    }
    // The menu's sizes apply and are stored.
    ASSERT_TRUE(OpenViewer());
    Command(kCommandFontSmall);
    EXPECT_EQ(List(CVarWnd::kGlobal).m_fontSize, 12);
    EXPECT_EQ(StoredValue(CApp::kFontKey, "FontSize"), 12u);
}

TEST_F(ViewerFrame, CommandsStatusLineAndButtons) {
    ASSERT_TRUE(OpenViewer());
    // The machine is taken as running: resume off, pause and type names on.
    EXPECT_FALSE(m_viewer->IsButtonEnabled(kCommandResume));
    EXPECT_TRUE(m_viewer->IsButtonEnabled(kCommandPause));
    Command(kCommandPause);
    EXPECT_TRUE(m_viewer->IsButtonEnabled(kCommandResume));
    EXPECT_FALSE(m_viewer->IsButtonEnabled(kCommandPause));
    EXPECT_TRUE(m_viewer->IsButtonEnabled(kCommandTypeNames));
    Command(kCommandResume);
    EXPECT_FALSE(m_viewer->IsButtonEnabled(kCommandResume));
    EXPECT_TRUE(m_viewer->IsButtonEnabled(kCommandPause));
    EXPECT_TRUE(m_viewer->IsButtonEnabled(kCommandTypeNames));

    // The frame's second timer writes the status line.
    Advance(1000);
    const std::string status = pw::GetStatusBarText(m_viewer->m_statusBar.m_status.m_window, 0);
    const std::string memory = common::SJ("ﾒﾓﾘ使用量 ") + std::to_string(Doc().GetMemoryUse() / 1024) + " KB";
    EXPECT_EQ(status, memory + common::SJ(", ｶﾚﾝﾄ関数 = main"));

    // Type names: the global tab is selected and its rows lose their first column.
    CVarWnd& globals = List(CVarWnd::kGlobal);
    const int withTypes = globals.GetColumnCount();
    Command(kCommandTypeNames);
    EXPECT_EQ(m_viewer->m_tabWindow.m_selected, 1);
    EXPECT_FALSE(globals.m_showTypeNames);
    EXPECT_EQ(globals.GetColumnCount(), withTypes - Doc().GetGlobalTypeNameWidth());
    Command(kCommandTypeNames);
    EXPECT_TRUE(globals.m_showTypeNames);

    // The page-leak check of a sound heap.
    Command(kCommandPageLeaks);
    const auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "DPVariable");
    EXPECT_EQ(records[0].text, "エラーは見つかりませんでした");
}

TEST(ViewerStatusLine, Texts) {
    struct Case {
        std::int64_t memory;
        const char* function;
        const char* object;
        const char* text;
    };
    const Case cases[] = {
        {2047, "", "", "ﾒﾓﾘ使用量 1 KB, ｶﾚﾝﾄ関数 = ???"},
        {0, "main", "", "ﾒﾓﾘ使用量 0 KB, ｶﾚﾝﾄ関数 = main"},
        {4096, "", "g.pos[3]", "ﾒﾓﾘ使用量 4 KB, ｶﾚﾝﾄ関数 = ???, ｵﾌﾞｼﾞｪｸﾄ = g.pos[3]"},
    };
    for (const Case& c : cases) {
        CStatusBar bar;
        bar.m_memoryUse = c.memory;
        bar.m_functionName = c.function;
        bar.m_objectText = c.object;
        bar.Update();  // no window: the text is kept all the same
        EXPECT_EQ(bar.m_status.m_text, common::SJ(c.text));
    }
}

TEST_F(ViewerFrame, TabTimerRefreshesTheListsOnEveryFifthTick) {
    ASSERT_TRUE(OpenViewer());
    // Stop the frame's own timer: only the tab window's ticks are counted.
    pw::KillTimer(Frame(), 1);
    kittest::Pump();
    m_viewer->m_tabWindow.m_refreshTicks = 0;
    const int start = pw::WindowCanvasVersion(Frame());
    std::vector<int> refreshedAt;
    int last = start;
    for (int tick = 1; tick <= 10; ++tick) {
        Advance(100);
        const int now = pw::WindowCanvasVersion(Frame());
        if (now != last)
            refreshedAt.push_back(tick);
        last = now;
    }
    EXPECT_EQ(refreshedAt, (std::vector<int>{5, 10}));
}

}  // namespace
}  // namespace dpvariable::test

namespace dpvariable::test {
namespace {

TEST_F(ViewerFrame, ScrollingToALineAndTextCells) {
    ASSERT_TRUE(OpenViewer());
    m_viewer->m_tabWindow.SelectTab(1);
    CVarWnd& globals = List(CVarWnd::kGlobal);
    // Three rows show at a time.
    pw::MoveWindow(globals.GetHandle(), 0, 23, 300, 3 * 16 + 20);
    globals.m_lastLineCount = -1;
    globals.Refresh();
    ASSERT_EQ(globals.m_clientHeight / globals.m_fontSize, 3);
    struct Case {
        int line;
        bool onlyWhenHidden;
        int top;  // the first line shown afterwards, starting from 0
    };
    const Case cases[] = {
        {2, true, 0},   // shown already: nothing
        {5, true, 4},   // hidden: as near the top as the range allows
        {3, false, 3},  // made the top line even though it shows
        {0, true, 0},
    };
    for (const Case& c : cases) {
        globals.ScrollToLine(c.line, c.onlyWhenHidden);
        EXPECT_EQ(globals.GetScrollPosition(pw::kScrollBarVertical), c.top) << c.line;
    }
    // A tab at column 5 goes to column 8; the ideographic space takes two
    // cells, drawn pale blue.
    EXPECT_EQ(globals.DrawText(globals.m_backBuffer, "abcde\tx", 0, 0), 9);
    EXPECT_EQ(globals.DrawText(globals.m_backBuffer, "a\x81\x40", 0, 0), 3);
    bool pale = false;
    for (int x = 8; x < 24; ++x)
        for (int y = 0; y < 16; ++y)
            pale = pale || dpanalysis::PixelAt(globals.m_backBuffer, x, y) == (dpanalysis::Rgb{192, 192, 255});
    EXPECT_TRUE(pale);
}

}  // namespace
}  // namespace dpvariable::test
