#pragma once

#include <memory>
#include <string>

#include "main_system/debug/jaffa_debug_plugin_interface.h"
#include "platform/handles.h"
#include "tools/parts_inspector/main_window.h"

namespace dpparts {

// The parts inspector as the debug-tool host sees it: it opens and closes
// the one frame and gives the debug menu its caption.
class DPParts : public IJaffaDebugPlugin {
public:
    explicit DPParts(platform::InstanceHandle instance);

    int AddRef() override { return ++m_references; }
    int Release() override;
    bool Initialize() override { return true; }
    // Closes an open frame first (saving its placement and settings), then
    // opens a new one at the stored placement.
    void OpenWindow() override;
    void CloseWindow() override { CloseFrame(); }
    const char* GetMenuCaption() override { return m_caption.c_str(); }

    // True when there was a frame object to close.
    bool CloseFrame();
    CMainWindow* GetMainWindow() const { return m_mainWindow.get(); }

private:
    ~DPParts() override;

    int m_references = 1;
    std::string m_caption;
    std::string m_title;
    std::unique_ptr<CMainWindow> m_mainWindow;
    platform::InstanceHandle m_instance;
};

// Makes the tool object (releasing an earlier one); always true.
bool Create(platform::InstanceHandle instance);
// Releases the tool object.
void Destroy();
// The tool object; null before Create or after Destroy.
DPParts* GetPlugin();

}  // namespace dpparts
