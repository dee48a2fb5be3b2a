#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <map>

#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/set_callback.h"
#include "main_system/volume_valancer_interface.h"
#include "foundation/contracts/main_system_services.h"
#include "testing/recording_services.h"

// A main system for tests and the script runner: it answers the interface ids
// the virtual machine asks for with small objects whose answers a test sets.
namespace testsupport {

class CTestMainSystem : public IMainSystem, public IInitMainSystem {
public:
    CTestMainSystem();
    ~CTestMainSystem() override = default;
    CTestMainSystem(const CTestMainSystem&) = delete;
    CTestMainSystem& operator=(const CTestMainSystem&) = delete;

    void* QueryInterface(const GUID& id) override;
    bool InitGameSystems() override;

    // Settings (Shift-JIS paths with backslashes).
    std::string m_codeName = "code.jab";
    std::string m_gameName;
    std::string m_saveRoot;  // the save path; ends with a backslash when set
    std::string m_saveFolder = "SaveData";
    bool m_initResult = true;
    // The second start-up phase, when set: what InitGameSystems runs after the
    // forced result above allows it (the script runner loads the built-in
    // libraries' data here). Unset, the phase does nothing.
    std::function<bool(IMainSystem*)> m_initGameSystems;
    // The message pump's answer; without one the pump answers true.
    std::function<bool()> m_pump;
    // The game folder (a system path ending in a backslash).
    std::string m_gamePath;
    // The player's volume settings, answered when set; not owned.
    IVolumeValancer* m_volume = nullptr;
    // The main EX file is the process's (mainex), answered with a reference
    // added as the program's main system does.
    // Ids for which QueryInterface answers null.
    std::vector<GUID> m_missing;
    // Further services a test hands out by id; looked at before the built-in answers.
    std::map<GUID, void*, common::GUIDLess> m_services;
    // Services handed out with a reference added for the caller, as the
    // program's main system hands out the graphics engine; looked at next.
    struct CountedService {
        void* answer;
        IInterface* counted;
    };
    std::map<GUID, CountedService, common::GUIDLess> m_countedServices;
    template <class T>
    void ServeCounted(const GUID& id, T* object) {
        m_countedServices[id] = {static_cast<void*>(object), object};
    }
    // The debug-mode service's answer.
    bool m_debugMode = false;
    // The callback set components register their finalizers with; a test
    // ends a script run with m_callbacks.ReleaseAll().
    kolm0::CSetCallback m_callbacks;

    // What the machine did.
    int m_initCalls = 0;
    int m_pumpCalls = 0;
    int m_shutdownCalls = 0;
    int m_resetCalls = 0;
    int m_gameVersion = 100;
    // Addresses and files handed to the web opener; nothing is opened.
    std::vector<std::string> m_openedUrls;
    std::vector<std::string> m_openedFiles;
    std::uint32_t m_time = 0;
    // Recording window, full-screen, display-option, window-setting, cursor
    // and screensaver services, handed out by id (the volumes only through
    // m_volume, which a test points at m_recorded.VolumeValancer()).
    CRecordingServices m_recorded;

private:
    class CWinMsg : public IWinMsg2 {
    public:
        explicit CWinMsg(CTestMainSystem* owner) : m_owner(owner) {}
        bool PumpMessages() override;
        bool IsRunning() override { return true; }

    private:
        CTestMainSystem* m_owner;
    };
    class CWindow : public IWindow {
    public:
        platform::WindowHandle GetHWND() override { return platform::kNoWindow; }
    };
    class CShutdown : public IShutdown {
    public:
        explicit CShutdown(CTestMainSystem* owner) : m_owner(owner) {}
        void Shutdown() override { ++m_owner->m_shutdownCalls; }

    private:
        CTestMainSystem* m_owner;
    };
    class CReset : public IReset2 {
    public:
        explicit CReset(CTestMainSystem* owner) : m_owner(owner) {}
        void Reset() override { ++m_owner->m_resetCalls; }
        bool IsReset() override { return m_owner->m_resetCalls > 0; }

    private:
        CTestMainSystem* m_owner;
    };
    class CIDEWnd : public IIDEWnd {
    public:
        platform::WindowHandle GetHWND() override { return platform::kNoWindow; }
    };
    class CPath : public IKolmxPath {
    public:
        explicit CPath(CTestMainSystem* owner) : m_owner(owner) {}
        const char* GetGamePath() override { return m_owner->m_gamePath.c_str(); }
        const char* GetDataPath() override { return ""; }
        const char* GetSavePath() override { return m_owner->m_saveRoot.c_str(); }

    private:
        CTestMainSystem* m_owner;
    };
    class CIni : public IKolm0Ini2 {
    public:
        explicit CIni(CTestMainSystem* owner) : m_owner(owner) {}
        int GetVersion() override { return 1; }
        const char* GetGameName() override { return m_owner->m_gameName.c_str(); }
        const char* GetRegName() override { return ""; }
        const char* GetCodeName() override { return m_owner->m_codeName.c_str(); }
        const char* GetDLLFolder() override { return "DLL"; }
        const char* GetLoadDLL(int) override { return nullptr; }
        const char* GetSaveFolder() override { return m_owner->m_saveFolder.c_str(); }

    private:
        CTestMainSystem* m_owner;
    };
    class CTimer : public ITimer {
    public:
        explicit CTimer(CTestMainSystem* owner) : m_owner(owner) {}
        std::uint32_t GetTime() override { return m_owner->m_time; }

    private:
        CTestMainSystem* m_owner;
    };
    class COpenWeb : public IOpenWeb {
    public:
        explicit COpenWeb(CTestMainSystem* owner) : m_owner(owner) {}
        void OpenURL(const char* address) override {
            m_owner->m_openedUrls.push_back(address ? address : "");
        }
        void OpenFile(const char* path) override { m_owner->m_openedFiles.push_back(path ? path : ""); }

    private:
        CTestMainSystem* m_owner;
    };
    class CGameVersion : public IGameVersion {
    public:
        explicit CGameVersion(CTestMainSystem* owner) : m_owner(owner) {}
        void SetVersion(int version) override { m_owner->m_gameVersion = version; }
        int GetVersion() override { return m_owner->m_gameVersion; }

    private:
        CTestMainSystem* m_owner;
    };

    class CDebugMode : public IDebugMode {
    public:
        explicit CDebugMode(CTestMainSystem* owner) : m_owner(owner) {}
        bool IsDebugMode() override { return m_owner->m_debugMode; }

    private:
        CTestMainSystem* m_owner;
    };

    bool IsMissing(const GUID& id) const;
    // The graphics and archive components that exist in the process, as the
    // main system hands them out (borrowed).
    void* ComponentOf(const GUID& id);

    CWinMsg m_winMsg;
    CWindow m_window;
    CShutdown m_shutdown;
    CReset m_reset;
    CIDEWnd m_ideWnd;
    CPath m_path;
    CIni m_ini;
    CTimer m_timer;
    COpenWeb m_openWeb;
    CGameVersion m_version;
    CDebugMode m_debugModeService;
};

}  // namespace testsupport
