#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main_system/debug/log_wnd.h"
#include "platform/handles.h"

namespace dplogviewer {

// The log viewer's windows, made by the developer tools and owned by the
// log viewer, which destroys them (closing a frame still open) once the tabs
// marked to save on close are saved.
class ILogViewerWindows {
public:
    virtual ~ILogViewerWindows() = default;
    // A tab is being made (number `tab`): while the frame is open it gets its
    // window now. False when that window cannot be made: the tab is dropped.
    virtual bool OnTabCreated(int tab, CLogWnd& log) = 0;
};

// The log viewer's one object: its tabs in creation order, tab 0 "Ouri"
// taking the program's debug output. It exists in every run, from Create at
// the last component step to its last Release; the tabs' lines live as long.
// Tab numbers outside 0 to GetTabCount() - 1 name no tab. Window thread only.
class COutputLog {
public:
    explicit COutputLog(platform::InstanceHandle instance = 0);
    // Saves the tabs marked to save on close, in order (failures are silent).
    virtual ~COutputLog();
    COutputLog(const COutputLog&) = delete;
    COutputLog& operator=(const COutputLog&) = delete;

    int AddRef() { return ++m_refCount; }
    // Destroys the object when the count reaches 0 (then 0).
    int Release();

    // The tool's object, or null while there is none.
    static COutputLog* GetInstance();
    // Set by Create; the destructor clears it for an object that is still
    // the instance. While there is one, the program's debug output goes to
    // its debug tab (common::SetDebugTabWriter).
    static void SetInstance(COutputLog* log);

    // A new tab of that name (names need not be unique); its number, or -1
    // when the windows are open and the tab's window cannot be made.
    int CreateTab(const char* name);
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    // Null for a number that names no tab.
    CLogWnd* GetTab(int tab) const;
    // The tab for debug output, or null.
    CLogWnd* DebugTab() const { return GetTab(m_defaultTab); }

    // Erases the tab's lines.
    void Clear(int tab);
    // Writes the tab's lines with CR LF line ends, whole or not at all. An
    // absolute name is taken as it is; a relative one is joined inside the
    // tab's LOG folder (created when missing), and a name that would leave
    // it, or a path outside the game folder and the save root, gives false.
    bool SaveLog(const char* fileName, int tab, bool absolute);
    // Marks the tab to be saved (relative) when the log viewer goes; false
    // for a tab number out of range or a name the save would refuse.
    bool SetSaveOnClose(int tab, const char* fileName);
    bool ClearSaveOnClose(int tab);

    platform::InstanceHandle Instance() const { return m_instance; }

    // The windows, made once by the developer tools; null until then.
    ILogViewerWindows* Windows() const { return m_windows.get(); }
    void SetWindows(std::unique_ptr<ILogViewerWindows> windows) { m_windows = std::move(windows); }

private:
    int m_refCount = 1;
    platform::InstanceHandle m_instance = 0;
    std::vector<std::unique_ptr<CLogWnd>> m_tabs;
    int m_defaultTab = 0;
    std::unique_ptr<ILogViewerWindows> m_windows;
};

// The main system's last creation step, in every run: releases an existing
// log viewer and makes a new one the instance. True.
bool Create(platform::InstanceHandle instance);
// The teardown: releases the instance and clears it.
void Destroy();

// The folder of relative log saves: the main system's save root followed
// directly by "LOG"; empty without a main system or its path service.
std::string GetLogFolder();

}  // namespace dplogviewer
