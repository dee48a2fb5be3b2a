/*
 * Holds the call log and the state behind a set of interface objects that code under test uses in
 * place of a running main system. Each nested class keeps nothing but a pointer to its owner, so
 * all settings live in one object whose public fields a test can prepare beforehand and inspect
 * afterwards. Calls arrive through the pointers given out by Find or VolumeValancer, which stay
 * valid only as long as the owner lives.
 */
#pragma once

#include <string>
#include <vector>

#include "foundation/contracts/dx_option_interface.h"
#include "foundation/contracts/guid.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/volume_valancer_interface.h"
#include "main_system/window_setting_interface.h"

// Recording stand-ins of the main system's window, volume and settings
// services: each call is logged as one line ("SetVolume 1 50") and answered
// from fields a test sets. CTestMainSystem hands them out by id.
namespace testsupport {

class CRecordingServices {
public:
    CRecordingServices();
    // Copying is forbidden because the embedded objects point back to their owner: those in a copy
    // would go on logging into, and changing, the original.
    CRecordingServices(const CRecordingServices&) = delete;
    CRecordingServices& operator=(const CRecordingServices&) = delete;

    // The interface under the id, or null for an id these fakes do not serve.
    void* Find(const GUID& id);
    // The same object that Find returns for kIID_IVolumeValancer, already typed.
    IVolumeValancer* VolumeValancer() { return &m_volume; }

    // One line per logged call, oldest first. Nothing here empties it, so a test that checks one
    // step at a time clears it in between.
    std::vector<std::string> m_calls;

    // The constructor fills this by position, so the order of the fields matters: {"BGM", 80, 100,
    // false, true} is name, level, default, mute, hasName.
    struct Volume {
        std::string name;
        int volume = 0;
        int defaultVolume = 0;
        bool mute = false;
        // Kept apart from the name so that a group without a name (GetName gives null) differs
        // from one with an empty name.
        bool hasName = true;
    };
    // Its size is the group count that GetNumof reports and the limit for every index.
    std::vector<Volume> m_volumes;
    bool m_fullScreen = false;
    // The answer of both EnterFullScreen and LeaveFullScreen; false also keeps m_fullScreen from
    // changing.
    bool m_fullScreenResult = true;
    int m_options[2] = {0, 1};
    // False makes SetOption and GetOption fail for both indexes, leaving m_options as it is.
    bool m_optionResult = true;
    int m_windowSettings[7] = {};
    int m_cursorConfig[3] = {};
    bool m_screensaverDisabled = false;
    // The fakes only read these four sizes. A test plays a resized window by changing m_width and
    // m_height, while the initial size stays as the reference.
    int m_initialWidth = 320;
    int m_initialHeight = 240;
    int m_width = 320;
    int m_height = 240;
    bool m_freeResize = false;
    bool m_updateResult = true;

private:
    void Log(const std::string& line) { m_calls.push_back(line); }

    class CVolume : public IVolumeValancer {
    public:
        explicit CVolume(CRecordingServices* owner) : m_owner(owner) {}
        void SetNumof(int count) override;
        void SetName(int index, const char* name) override;
        void SetVolume(int index, int volume) override;
        void SetMute(int index, bool mute) override;
        int GetNumof() override;
        const char* GetName(int index) override;
        int GetVolume(int index) override;
        int GetDefaultVolume(int index) override;
        bool GetMute(int index) override;
        // The listener is dropped, so a change of volume or mute calls nobody back.
        void AddListener(IChangeVolumeCallback*) override {}

    private:
        Volume* At(int index);
        CRecordingServices* m_owner;
    };
    class CFullScreen : public IFullScreen {
    public:
        explicit CFullScreen(CRecordingServices* owner) : m_owner(owner) {}
        bool IsFullScreen() override;
        bool EnterFullScreen() override;
        bool LeaveFullScreen() override;

    private:
        CRecordingServices* m_owner;
    };
    class CDXOption : public IDXOption {
    public:
        explicit CDXOption(CRecordingServices* owner) : m_owner(owner) {}
        bool SetOption(int index, int value) override;
        bool GetOption(int index, int& value) override;

    private:
        CRecordingServices* m_owner;
    };
    class CWindowSetting : public IWindowSetting {
    public:
        explicit CWindowSetting(CRecordingServices* owner) : m_owner(owner) {}
        bool Set(int kind, int value) override;
        bool Get(int kind, int* value) override;

    private:
        CRecordingServices* m_owner;
    };
    class CCursorConfig : public IMouseCursorConfig {
    public:
        explicit CCursorConfig(CRecordingServices* owner) : m_owner(owner) {}
        bool Set(int kind, int value) override;
        bool Get(int kind, int* value) override;

    private:
        CRecordingServices* m_owner;
    };
    class CScreensaver : public IDisableScreensaver {
    public:
        explicit CScreensaver(CRecordingServices* owner) : m_owner(owner) {}
        void SetDisable(bool disable) override;
        bool IsDisabled() override { return m_owner->m_screensaverDisabled; }

    private:
        CRecordingServices* m_owner;
    };
    class CMainWindow : public IMainWindow3 {
    public:
        explicit CMainWindow(CRecordingServices* owner) : m_owner(owner) {}
        // There is no real window behind this, so code under test gets the "no window" handle even
        // though IsWindowActive answers true.
        platform::WindowHandle GetHWND() override { return platform::kNoWindow; }
        bool ResetWindowPosition() override;
        bool IsWindowActive() override { return true; }
        bool UpdateScreen() override;
        int GetInitialWidth() override { return m_owner->m_initialWidth; }
        int GetInitialHeight() override { return m_owner->m_initialHeight; }
        int GetWidth() override { return m_owner->m_width; }
        int GetHeight() override { return m_owner->m_height; }
        void SetFreeResize(bool on) override;
        bool IsFreeResize() override { return m_owner->m_freeResize; }

    private:
        CRecordingServices* m_owner;
    };

    // These come after the state fields, and the constructor's initialiser list follows the same
    // order, which is the order in which C++ builds members.
    CVolume m_volume;
    CFullScreen m_fullScreenObject;
    CDXOption m_dxOption;
    CWindowSetting m_windowSetting;
    CCursorConfig m_cursorConfigObject;
    CScreensaver m_screensaver;
    CMainWindow m_mainWindow;
};

}  // namespace testsupport
