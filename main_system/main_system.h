#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/contracts/main_system_interface.h"
#include "main_system/startup/command_line.h"
#include "main_system/startup/component_manager.h"
#include "main_system/debug/debug_mode.h"
#include "main_system/debug/debug_plugin.h"
#include "main_system/startup/dual_boot.h"
#include "main_system/settings/game_version.h"
#include "main_system/services/ide_wnd.h"
#include "main_system/settings/ini_file.h"
#include "main_system/settings/kolmx_path.h"
#include "main_system/services/l_open_web.h"
#include "main_system/services/l_timer.h"
#include "main_system/startup/load_dll.h"
#include "main_system/window/main_window.h"
#include "main_system/window/mouse_cursor_pos.h"
#include "main_system/debug/profiler_hot_keys.h"
#include "main_system/services/set_callback.h"
#include "main_system/settings/sound_volume_manager.h"
#include "main_system/startup/vm.h"
#include "foundation/contracts/main_system_services.h"
#include "main_system/window/main_window_host.h"

namespace kolm0 {

// The main system: owns the start-up settings, the main window, the paths and
// settings, the components (through the table the program entry filled), the
// virtual machine and the run callbacks, and drives the life of the process:
// Init, Run (with resets), ShutdownComponents.
class CMainSystem : public IMainSystem, public IInitMainSystem, public IMainWindowHost {
public:
    // The table outlives the main system.
    explicit CMainSystem(const CComponentTable& table);
    ~CMainSystem() override;
    CMainSystem(const CMainSystem&) = delete;
    CMainSystem& operator=(const CMainSystem&) = delete;

    // The start-up sequence; false at the first failing step (its message shown).
    bool Init(const std::string& commandLine, platform::InstanceHandle instance);
    // Runs the script, rebuilding everything on a reset, then shuts the
    // components down. The quit code of the window; see HasFailed.
    int Run();
    // True when Run ended because a rebuild after a reset failed.
    bool HasFailed() const { return m_failed; }

    bool InitGameSystems() override;
    void ShutdownComponents();
    // A start-up (or a rebuild after a reset) failed, its boxes shown: the
    // window, if there is one, ends as after a confirmed close (its settings
    // written, no question asked), then the components are shut down. No
    // window is left for the player to close.
    void EndFailedStartup();
    bool CreateComponents();
    void* QueryInterface(const GUID& id) override;

    const std::string& GetGameName() const override { return m_gameName; }
    std::string GetVersionText() override;

    // IMainWindowHost: what the main window works with.
    bool IsResetRequested() const override { return m_resetRequested; }
    void SetResetRequested(bool requested) override { m_resetRequested = requested; }
    CSetCallback& GetSetCallback() override { return m_setCallback; }
    CSoundVolumeManager& GetVolumeManager() override { return m_volume; }
    CVM& GetVMHolder() override { return m_vm; }
    const ComponentServices& GetServices() const override { return m_components.GetTable().Services(); }
    CKolmxPath& GetPath() override { return m_path; }
    LOpenWeb& GetOpenWeb() override { return m_openWeb; }
    startup::CIniFile& GetIni() override { return m_ini; }
    CComponentManager& GetComponentManager() override { return m_components; }
    CDebugPlugin& GetDebugPlugin() override { return m_debugPlugin; }

    CMainWindow& GetMainWindow() { return m_mainWindow; }

    // Free bytes for the caller on the file system of a host folder; a
    // failed query answers 0. Tests put a query of their own in place.
    using FreeSpaceQuery = std::function<std::uint64_t(const std::string& hostFolder)>;
    void SetFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }
    static std::uint64_t QueryFreeSpace(const std::string& hostFolder);
    // The warning below 512 MiB on the temporary folder's file system.
    void CheckFreeDisk();

private:
    bool CreateAfterReset();

    CDualBoot m_dualBoot;
    bool m_initialised = false;
    platform::InstanceHandle m_instance = 0;
    startup::CIniFile m_ini;
    CMainWindow m_mainWindow;
    LTimer m_timer;
    LOpenWeb m_openWeb;
    CKolmxPath m_path;
    CIDEWnd m_ideWnd;
    CMouseCursorPos m_cursorPos;
    CSoundVolumeManager m_volume;
    CLoadDLL m_loadDLL;
    std::string m_dllFolderOverride;
    std::string m_dllFolder;
    CComponentManager m_components;
    CVM m_vm;
    CDebugPlugin m_debugPlugin;
    CDebugMode m_debugMode{&m_vm};
    CProfilerHotKeys m_profilerHotKeys;
    CSetCallback m_setCallback;
    CGameVersion m_gameVersion;
    std::string m_gameName;
    bool m_resetRequested = false;
    bool m_failed = false;
    FreeSpaceQuery m_freeSpace;
};

}  // namespace kolm0
