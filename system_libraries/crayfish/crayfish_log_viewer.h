#pragma once

#include <memory>
#include <string>

#include "platform/handles.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"
#include "system_libraries/crayfish/crayfish_setting.h"
#include "system_libraries/crayfish/finalizer.h"
#include "system_libraries/crayfish/log_list.h"
#include "system_libraries/crayfish/log_viewer_window.h"

// The "CrayfishLogViewer" script library: a text-log window of the game's
// own, which remembers where it stood in "LogViewerWindowPos.sav" in a
// settings folder the script names.
namespace crayfish {

class CCrayfishLogViewer {
public:
    explicit CCrayfishLogViewer(platform::InstanceHandle instance);
    virtual ~CCrayfishLogViewer();

    bool Open();
    bool Close();
    bool IsOpen() const { return m_window && m_window->IsOpen(); }
    void SetTitle(const std::string& title) { m_title = title; }
    bool AddText(const std::string& text);
    bool Clear();
    void SetFolder(const std::string& folder) { m_folder = folder; }
    // The end of a run: closes the window, saving its position.
    void Finalize();

    const CLogList& GetLog() const { return m_log; }
    const CCrayfishSetting& GetSetting() const { return m_setting; }
    CLogViewerWindow* GetWindow() const { return m_window.get(); }
    // Where the position file lives: the settings folder's file when the
    // folder lies inside the game folder or the save root, else empty.
    std::string PositionFilePath() const;

private:
    CFinalizer<CCrayfishLogViewer> m_finalizer;
    CCrayfishSetting m_setting;
    CLogList m_log;
    std::string m_title;
    std::unique_ptr<CLogViewerWindow> m_window;
    std::string m_folder;
    platform::InstanceHandle m_instance;
};

// Component creation: replaces the library object (closing its window). True.
bool Create(platform::InstanceHandle instance);
void Destroy();
CCrayfishLogViewer* GetLogViewer();
// The library's functions, ops 0 to 6, and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace crayfish
