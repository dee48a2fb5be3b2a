#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/contracts/ide_wnd_interface.h"
#include "platform/window/window.h"
#include "tools/script_debugger/app.h"
#include "tools/script_debugger/list_windows.h"
#include "tools/script_debugger/source_wnd.h"
#include "tools/script_debugger/work_space.h"
#include "tools/script_tool_kit/image_list.h"
#include "tools/script_tool_kit/split_wnd_lr.h"
#include "tools/script_tool_kit/tab_window.h"
#include "tools/script_tool_kit/tree_view_wnd.h"

namespace dpanalysis {

// The debugger's main window: menu 123, the tool bar of run commands, the
// status bar, and between them the file list, trees and call stack on tabs
// at the left, the source and the breakpoint list at the right. It is the
// run control's view, refreshed every 500 ms while it is open.
class CWinApp : public CWindow, public IDebuggerView {
public:
    static constexpr const char* kSettingsKey = "Software\\Marovek\\Kolm2IDE\\DPAnalysis";
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;
    static constexpr int kStatusRightPart = 160;
    static constexpr std::uintptr_t kTimerId = 1;
    static constexpr std::uint32_t kTimerPeriod = 500;
    // The breakpoint list's width when the window opens: room for its rows.
    static constexpr int kBreakpointListWidth = 200;

    CWinApp(CApp& app, CSharedState& state);
    ~CWinApp() override;

    // Window data and the stored placement, before the window is made.
    void PrepareWindow();
    bool IsOpen() const;
    // Gives the three text views the size, stores it and checks its menu item.
    void SetFontSize(int size);
    // Runs one command of the window's menus, tool bar and panes.
    void Command(int command);

    // IDebuggerView
    void SetTitle(const std::string& title) override;
    void SetPausedState(bool paused) override;
    void OnDisplayedFileChanged() override;
    void EnsureVisible(std::int32_t line) override;
    void Refresh(const CFuncStackInfo& stack) override;
    void GetCaret(std::int32_t& column, std::int32_t& line) override;

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnTimer(WindowHandle window, WParam first, LParam second) override;
    LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    LResult OnClose(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    // Menu 123; the window owns it once set.
    static platform::window::MenuHandle BuildMenu();
    // The tool bar's 10 pictures, drawn by our code.
    static std::vector<std::uint32_t> ToolBarPictures();
    // The trees' image list from the module's icons 112, 113, 114, 115, 116,
    // 118, 122, 119, 120, 121 (image 0 the class, 3 the constructor, 4 the
    // destructor, 5 the folder, 6 a function, 7 a "#" function).
    bool BuildImageList();
    // Both trees from the debug information read.
    bool BuildTrees();
    // The width of the tab window that shows every page label whole, the
    // selected one bold included.
    int TabLabelsWidth();

    CApp& m_app;
    CSharedState& m_state;
    CSplitWndLR m_outer;
    CSplitWndLR m_inner;
    CTabWindow m_tabs;
    CTreeViewWnd m_functionTree;
    CTreeViewWnd m_classTree;
    CFileNameWnd m_files;
    CFuncStackWnd m_stack;
    CSourceWnd m_source;
    CBPWnd m_breakpoints;
    CWorkSpace m_workSpace;
    CImageList m_imageList;
    WindowHandle m_toolBar = platform::kNoWindow;
    WindowHandle m_statusBar = platform::kNoWindow;
    std::uintptr_t m_timer = 0;
    int m_fontSize = 16;
    // The breakpoint list's width, kept when the window's size changes: the
    // source view takes the change. A drag of the bar sets it anew.
    int m_breakpointWidth = kBreakpointListWidth;
    // The development environment's window; null when there is none.
    IIDEWnd* m_ide = nullptr;
};

}  // namespace dpanalysis
