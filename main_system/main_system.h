#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/main_system_interface.h"
#include "main_system/command_line.h"
#include "main_system/component_manager.h"
#include "main_system/debug_mode.h"
#include "main_system/debug_plugin.h"
#include "main_system/dual_boot.h"
#include "main_system/game_version.h"
#include "main_system/ide_wnd.h"
#include "main_system/ini_file.h"
#include "main_system/kolmx_path.h"
#include "main_system/l_open_web.h"
#include "main_system/l_timer.h"
#include "main_system/load_dll.h"
#include "main_system/main_window.h"
#include "main_system/mouse_cursor_pos.h"
#include "main_system/profiler_hot_keys.h"
#include "main_system/set_callback.h"
#include "main_system/sound_volume_manager.h"
#include "main_system/vm.h"
#include "script_vm/main_system_services.h"

namespace kolm0 {

// The main system: owns the start-up settings, the main window, the paths and
// settings, the components (through the table the program entry filled), the
// virtual machine and the run callbacks, and drives the life of the process:
// Init, Run (with resets), ShutdownComponents.
class CMainSystem : public IMainSystem, public IInitMainSystem {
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

    const std::string& GetGameName() const { return m_gameName; }
    std::string GetVersionText();

    // Used by the main window.
    bool IsResetRequested() const { return m_resetRequested; }
    void SetResetRequested(bool requested) { m_resetRequested = requested; }
    CSetCallback& GetSetCallback() { return m_setCallback; }
    CSoundVolumeManager& GetVolumeManager() { return m_volume; }
    CVM& GetVMHolder() { return m_vm; }
    const ComponentServices& GetServices() const { return m_components.GetTable().Services(); }
    CMainWindow& GetMainWindow() { return m_mainWindow; }
    CKolmxPath& GetPath() { return m_path; }
    LOpenWeb& GetOpenWeb() { return m_openWeb; }
    startup::CIniFile& GetIni() { return m_ini; }
    CComponentManager& GetComponentManager() { return m_components; }
    CDebugPlugin& GetDebugPlugin() { return m_debugPlugin; }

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
