#pragma once

#include <memory>
#include <vector>

#include "main_system/debug/output_log.h"
#include "main_system/debug/jaffa_debug_plugin_interface.h"
#include "tools/log_viewer/log_text_wnd.h"
#include "tools/log_viewer/tab_window.h"
#include "tools/script_tool_kit/window.h"

namespace dplogviewer {

// The log viewer's window side and its face to the debug-tool host: the
// frame "ログビューワ" with its menu, the tab strip, and one text window per
// tab while the frame is open. It shares the log viewer's reference count
// and is owned by it. Window thread only.
class CLogViewer : public dpanalysis::CWindow, public IJaffaDebugPlugin, public ILogViewerWindows {
public:
    static constexpr int kCommandSaveAs = 40031;
    static constexpr int kCommandClose = 40003;
    static constexpr const char* kSettingsKey = "Software\\Marovek\\Kolm2IDE\\DPLogViewer";

    explicit CLogViewer(COutputLog& log);
    ~CLogViewer() override;

    int AddRef() override { return m_log.AddRef(); }
    int Release() override { return m_log.Release(); }
    bool Initialize() override { return true; }
    void OpenWindow() override { Open(); }
    void CloseWindow() override { Close(); }
    const char* GetMenuCaption() override;

    // Opens the frame (or brings it to the front) with a window for every
    // tab; false when the frame or a tab's window cannot be made.
    bool Open();
    void Close();
    bool IsOpen() const { return m_window != platform::kNoWindow; }

    bool OnTabCreated(int tab, CLogWnd& log) override;

    dpanalysis::LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    dpanalysis::LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    dpanalysis::LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    dpanalysis::LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    CTabWindow& TabWindow() { return m_tabWindow; }
    // The window object of a tab; null before the tab was first shown.
    CLogTextWnd* TextWindow(int tab);

private:
    bool CreateTextWindow(int tab, CLogWnd& log);
    void SaveSelectedTab();
    void RenderChangedWindows();

    COutputLog& m_log;
    CTabWindow m_tabWindow;
    std::vector<std::unique_ptr<CLogTextWnd>> m_texts;
    int m_pumpHook = -1;
};

// The log viewer's plug-in for the debug-tool host, made on the first ask;
// null while there is no log viewer. No reference is added.
IJaffaDebugPlugin* GetPlugin();
// The window side of the current log viewer, made on the first ask; null
// while there is no log viewer.
CLogViewer* GetLogViewer();

}  // namespace dplogviewer
