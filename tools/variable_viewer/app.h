#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "main_system/debug/jaffa_debug_plugin_interface.h"
#include "tools/script_tool_kit/split_wnd_lr.h"
#include "tools/script_tool_kit/window.h"
#include "tools/variable_viewer/check_box_window.h"
#include "tools/variable_viewer/inc_search_wnd.h"
#include "tools/variable_viewer/status_bar.h"
#include "tools/variable_viewer/tab_window.h"
#include "tools/variable_viewer/var_document.h"
#include "tools/variable_viewer/var_wnd.h"

namespace dpvariable {

// Commands of the viewer's menu and tool bar.
enum Command : int {
    kCommandGroupSwitched = 400,
    kCommandClose = 40003,
    kCommandFontLarge = 40055,
    kCommandFontMedium = 40056,
    kCommandFontSmall = 40057,
    kCommandSearch = 40073,
    kCommandResume = 40074,
    kCommandPause = 40075,
    kCommandTypeNames = 40076,
    kCommandPageLeaks = 40210,
};

// The splitter of the viewer: its class has no counter.
class CSplitWndLR : public dpanalysis::CSplitWndLR {
public:
    bool Create(WindowHandle parent, platform::InstanceHandle instance);
};

// The variable viewer: the developer tool object and its frame window, with
// the tool bar, the group check boxes, the four page lists beside the detail
// list, the search box and the status line, refreshed on timers while open.
class CApp : public dpanalysis::CWindow, public IJaffaDebugPlugin {
public:
    static constexpr const char* kWindowKey = "Software\\Marovek\\Kolm2IDE\\DPVariable";
    static constexpr const char* kFontKey = "Software\\Marovek\\Kolm3IDE\\DPVariable";
    static constexpr int kWantedWidth = 1024;
    static constexpr int kWantedHeight = 768;

    CApp();
    ~CApp() override;

    int AddRef() override;
    int Release() override;
    bool Initialize() override;
    void OpenWindow() override { Open(); }
    void CloseWindow() override;
    const char* GetMenuCaption() override;

    // Opens the frame, or brings it to the front; false when the group file
    // is missing or bad or a window cannot be made.
    bool Open();
    void SetFontSize(int size);
    void UpdateStatus();
    void OpenSearchDialog(WindowHandle owner);
    bool CreateToolBar(WindowHandle parent, platform::InstanceHandle instance);
    // Moves and sizes the window until its client area has the wanted size.
    void AdjustToClientSize();
    bool IsButtonEnabled(int command) const;

    LResult OnCreate(WindowHandle window, WParam first, LParam second) override;
    LResult OnSize(WindowHandle window, WParam first, LParam second) override;
    LResult OnCommand(WindowHandle window, WParam first, LParam second) override;
    LResult OnTimer(WindowHandle window, WParam first, LParam second) override;
    LResult OnDestroy(WindowHandle window, WParam first, LParam second) override;

    CVarDocument& GetDocument() { return m_document; }
    void SetGroupFilePath(const std::string& path) { m_groupFilePath = path; }
    const std::string& GetGroupFilePath() const { return m_groupFilePath; }

    int m_references = 1;
    std::string m_groupFilePath;
    CSplitWndLR m_split;
    CTabWindow m_tabWindow;
    CVarWnd m_detailList;
    std::array<CVarWnd, 4> m_pageLists;
    CIncSearchWnd m_searchBox;
    WindowHandle m_toolBar = platform::kNoWindow;
    CCheckBoxWindow m_checkBoxRow;
    CStatusBar m_statusBar;
    CVarDocument m_document;
    std::uintptr_t m_timer = 0;
    int m_wantedWidth = kWantedWidth;
    int m_wantedHeight = kWantedHeight;
    int m_fontSize = 16;

private:
    void EnableButton(int command, bool enable);
    void BuildMenu();
    std::map<int, bool> m_buttonEnabled;
};

// Makes the viewer's tool object (releasing the one before) and keeps it;
// true.
bool Create(platform::InstanceHandle instance);
// The tool object Create made; null before.
CApp* GetInstance();
// The tool object for the debug-tool host: the one Create made, else a new
// one that the host's reference alone keeps (its release deletes it).
IJaffaDebugPlugin* GetPlugin();
// Releases the tool object and clears it.
void Destroy();

}  // namespace dpvariable
