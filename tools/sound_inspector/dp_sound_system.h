#pragma once

#include <memory>
#include <string>

#include "main_system/debug/jaffa_debug_plugin_interface.h"
#include "platform/handles.h"
#include "tools/sound_inspector/main_window.h"

namespace dpsound {

// The sound inspector as the debug-tool host sees it: it opens and closes
// the one frame and gives the debug menu its caption.
class CDPSoundSystem : public IJaffaDebugPlugin {
public:
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;
    static constexpr int kDefaultX = 100;
    static constexpr int kDefaultY = 100;

    explicit CDPSoundSystem(platform::InstanceHandle instance);

    int AddRef() override { return ++m_references; }
    int Release() override;
    bool Initialize() override { return true; }
    // Closes an open frame first (saving its placement), then opens a new
    // one at the stored placement.
    void OpenWindow() override;
    void CloseWindow() override { CloseFrame(); }
    const char* GetMenuCaption() override { return m_caption.c_str(); }

    // True when there was a frame object to close.
    bool CloseFrame();
    CMainWindow* GetMainWindow() const { return m_mainWindow.get(); }

private:
    ~CDPSoundSystem() override;

    int m_references = 1;
    std::string m_caption;
    std::unique_ptr<CMainWindow> m_mainWindow;
    platform::InstanceHandle m_instance;
};

// Makes the tool object (releasing an earlier one); always true.
bool Create(platform::InstanceHandle instance);
// Releases the tool object.
void Destroy();
// The tool object; null before Create or after Destroy.
CDPSoundSystem* GetPlugin();

}  // namespace dpsound
