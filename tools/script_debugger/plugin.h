#pragma once

#include <string>

#include "foundation/contracts/ide_wnd_interface.h"
#include "main_system/jaffa_debug_plugin_interface.h"
#include "platform/handles.h"
#include "tools/script_debugger/app.h"
#include "tools/script_debugger/win_app.h"

namespace dpanalysis {

// The script debugger as a developer tool of debug mode: its models, its
// shared state and its main window, opened from the debug menu.
class CPlugin : public IJaffaDebugPlugin {
public:
    explicit CPlugin(platform::InstanceHandle instance);
    ~CPlugin() override;

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    // Finds the main system, the start-up settings and the development
    // environment's window, and attaches the call stack to the machine.
    bool Initialize() override;
    void OpenWindow() override { Open(); }
    void CloseWindow() override;
    const char* GetMenuCaption() override { return m_caption.c_str(); }

    // OpenWindow with its result: false when the machine, the debug
    // information or the window fails.
    bool Open();

    CSharedState& GetState() { return m_state; }
    CApp& GetApp() { return m_app; }
    CWinApp& GetWindow() { return m_window; }
    const std::string& GetDebugInfoPath() const { return m_debugInfoPath; }

private:
    int m_refCount = 1;
    platform::InstanceHandle m_instance;
    std::string m_caption;
    std::string m_debugInfoPath;
    IIDEWnd* m_ide = nullptr;
    CSharedState m_state;
    CApp m_app{m_state};
    CWinApp m_window{m_app, m_state};
};

// Replaces the debugger's instance by a new one; always true.
bool Create(platform::InstanceHandle instance);
// Releases the instance.
void Destroy();
// The instance; null before Create and after Destroy.
CPlugin* GetPlugin();

}  // namespace dpanalysis
