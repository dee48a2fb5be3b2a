#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/window/kit/accelerator.h"
#include "foundation/gui/display_setting.h"
#include "platform/window/kit/menu.h"
#include "platform/window/kit/timer.h"
#include "platform/window/kit/window.h"
#include "platform/window/kit/window_callback.h"
#include "main_system/window/disable_screensaver.h"
#include "main_system/window/full_screen.h"
#include "main_system/window/full_screen_menu.h"
#include "main_system/input/hide_mouse_cursor_by_game_proxy.h"
#include "main_system/window/input_device.h"
#include "main_system/input/input_string.h"
#include "main_system/window/main_window_proxy.h"
#include "main_system/input/mouse_cursor_config_proxy.h"
#include "main_system/input/mouse_wheel.h"
#include "main_system/window/reset.h"
#include "main_system/presentation/surface_updater.h"
#include "main_system/window/win_msg.h"
#include "main_system/window/window_active_state.h"
#include "main_system/input/window_joystick.h"
#include "main_system/input/window_mouse_cursor.h"
#include "main_system/settings/window_setting.h"
#include "main_system/settings/window_setting_proxy.h"
#include "foundation/contracts/main_system_services.h"
#include "main_system/window/main_window_host.h"

namespace kolm0 {

class CDebugPlugin;

// The one game window and the small interface objects that live in it. The
// script runs on this window's thread and pumps its messages itself
// (IWinMsg::PumpMessages) between frames.
//
// When nobody can close the window (headless, or a window that lives only in
// this process), the run ends by itself once the script has halted: the
// pump then starts the orderly end as if the window had been closed, without
// the quit question.
class CMainWindow : public win32only::CWindowCallback, public IShutdown {
public:
    static constexpr std::uint32_t kPrivateClose = 0x7FFF;

    explicit CMainWindow(IMainWindowHost* mainSystem);
    ~CMainWindow() override;
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // Creates the window: the title, the save-data folder of the window
    // settings (the file is read, then deleted until the orderly end writes
    // it again), the initial game-screen size. False when no window could be made.
    bool Create(const std::string& title, const std::string& saveDataFolder,
                platform::InstanceHandle instance, int width, int height);
    // Takes what the window needs from the components that now exist; true.
    bool AttachComponents();
    // One pass of the message pump: false once the quit message was seen or a
    // reset is requested. Takes at most one input event a pass; while the
    // script is not running it waits a few milliseconds when nothing came.
    // Once the program is asked to end from outside (SIGTERM, SIGINT, SIGHUP:
    // platform/system/end_request.h) the first pass starts the orderly end,
    // as a confirmed close does, without asking.
    bool PumpMessages();
    // Benchmarks time the pass itself: off, an empty pass never waits.
    void SetIdleWait(bool on) { m_idleWait = on; }
    // Pumps until the pump reports the end (the quit message or a reset);
    // when nobody can close the window the orderly end is started first.
    void PumpUntilEnd();
    // Before the components are rebuilt for a reset.
    void PrepareReset();
    // Destroys a window that still exists (without the orderly end).
    void Destroy();

    // IShutdown: clears the loop's running flag and posts the private close.
    void Shutdown() override;

    platform::window::LResult OnMessage(platform::WindowHandle window, std::uint32_t message,
                                        platform::window::WParam first,
                                        platform::window::LParam second) override;

    // Sizes the client area to the game screen (or the saved size), centred
    // on the screen or at the saved place.
    void SetWindowSize(bool centre);
    // Full screen: the display mode changes to the game size (or the desktop's
    // size stays, by the window setting), bar and frame go and the client
    // covers the screen. Entering twice changes nothing the second time. A
    // switch that fails half-way goes back to where it started, with the
    // presentation running again, so the next frame presents and the next
    // switch works.
    bool IsFullScreen() const { return m_fullScreen; }
    bool EnterFullScreen();
    bool LeaveFullScreen();
    // Alt+Enter and F11: only while the full-screen menu is closed.
    void ToggleFullScreen();
    // The window setting's full-screen method changed: in full screen leave,
    // wait 200 ms and enter again.
    void ChangeFullScreenMethod(bool desktopSize);
    void OnMaximiseCommand();
    void OnRestoreCommand();
    void OnMinimiseCommand();
    bool IsFullScreenMenuOpen() const { return !m_fullScreenMenu.IsClosed(); }
    // Menu 40001 and Alt+S: asks for a file, saves the picture as BMP or JPEG
    // and remembers the type and the folder.
    void SaveScreenshot();
    // The 200 ms timer: cursor, text-input mapping, the sound's activity, the
    // screensaver and the full-screen menu's hover.
    void OnTimerTick();

    // Tests: the pause of a method change and the local time of screenshot names.
    void SetSleep(std::function<void(int milliseconds)> sleep) { m_sleep = std::move(sleep); }
    void SetLocalTime(std::function<std::tm()> localTime) { m_localTime = std::move(localTime); }

    // Reset with the "return to the title?" question (Alt+R, menu 40002).
    void ResetWithConfirmation();
    // The manual's path: "<game>Manual\index.html".
    std::string GetManualPath() const;
    platform::window::MenuHandle GetMainMenu() const { return m_mainMenu; }
    void SetTitle(const std::string& title);

    platform::WindowHandle GetHWND() const { return m_hwnd; }
    bool HasWindow() const { return m_hwnd != platform::kNoWindow; }
    bool IsQuitSeen() const { return m_quitSeen; }
    int GetQuitCode() const { return m_quitCode; }
    bool IsResetRequested() const;
    // The active flag, else whether the active window is one of this process.
    bool IsWindowActive();
    // True when a person can close the window (a visible desktop window).
    bool CanUserClose() const;

    int GetInitialWidth() const { return m_initialWidth; }
    int GetInitialHeight() const { return m_initialHeight; }
    int GetGameWidth() const { return m_gameWidth; }
    int GetGameHeight() const { return m_gameHeight; }
    void SetFreeResize(bool on);
    bool IsFreeResize() const { return m_freeResize; }

    CMainWindowProxy& GetProxy() { return m_proxy; }
    CWinMsg& GetWinMsg() { return m_winMsg; }
    CInputDevice& GetInputDevice() { return m_inputDevice; }
    CMouseWheel& GetMouseWheel() { return m_wheel; }
    CReset& GetReset() { return m_reset; }
    CWindowActiveState& GetActiveState() { return m_activeState; }
    CDisableScreensaver& GetDisableScreensaver() { return m_screensaver; }
    CMouseCursorConfigProxy& GetMouseCursorConfig() { return m_cursorConfig; }
    CHideMouseCursorByGameProxy& GetHideMouseCursor() { return m_hideCursor; }
    CWindowSettingProxy& GetWindowSettingProxy() { return m_settingProxy; }
    CWindowSetting& GetWindowSetting() { return m_setting; }
    CSurfaceUpdater& GetPresentation() { return m_presentation; }
    CInputString& GetInputString() { return m_inputString; }
    CFullScreen& GetFullScreenObject() { return m_fullScreenObject; }
    CFullScreenMenu& GetFullScreenMenu() { return m_fullScreenMenu; }
    bool IsStable() const { return m_stable; }
    // The window's joystick, no reference added; null before Create, after
    // the window is gone, or when the program has none.
    IWindowJoystick* GetJoystick() const { return m_joystick; }
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }

    // ---- Debug tools (main_window_debug_menu.cpp) ----
    // Builds the "ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)" pop-up from the tool list once and puts it
    // third on the bar whenever the bar lacks it; true when nothing is to do.
    bool BuildDebugMenu(const CDebugPlugin& tools);
    // Command 40010 + index: opens that tool's window when it is there.
    bool OpenDebugTool(int index);
    // ---- end of debug tools ----

    // Presents the current frame (IMainWindow::UpdateScreen, paint and resize).
    bool UpdateScreen();
    // The graphics engine, made on first request; null when the program has none.
    IPresentationEngine* GetGraphEngine();

private:
    // The window settings' owner: what takes effect at once.
    class CSettingOwner : public IWindowSettingOwner {
    public:
        explicit CSettingOwner(CMainWindow* window) : m_window(window) {}
        CWindowSetting& GetWindowSetting() override { return m_window->m_setting; }
        void ChangeFullScreenMethod(bool desktopSize) override {
            m_window->ChangeFullScreenMethod(desktopSize);
        }
        void PresentAgain() override { m_window->UpdateScreen(); }
        bool SetVSyncOption(int value) override {
            return m_window->m_presentation.GetOption().SetOption(1, value);
        }

    private:
        CMainWindow* m_window;
    };

    void OrderlyEnd();
    void RememberPlacement();
    void SaveComponentData();
    void OnClose();
    void OnDestroy(platform::WindowHandle window);
    void OnClientSize(int width, int height);
    void OnCreate(platform::WindowHandle window);
    void OnCommand(std::uint16_t id, bool fromAccelerator);
    bool OnSizing(platform::window::WParam edge, platform::window::Rect* rect);
    void TellScreenSize();
    void OnActivate(platform::WindowHandle window, bool active);
    void TrackTopHover(int clientY);
    void RefreshMenuItems();
    // Stops the presentation for a switch: true when the engine had a device
    // (its resources are then released).
    bool SuspendPresentation();
    // Ends a switch that failed: presentation and device running again.
    void ResumeAfterFailedSwitch(bool hadDevice);
    // Back to a window with bar and frame after entering failed half-way.
    void BackToWindowed();
    bool CursorInClient();
    // Saves the cursor's settings, ends a hide the game asked for, shows the
    // system cursor and lets go of the cursor (a reset, the end).
    void DetachMouseCursor();
    void ReleaseJoystick();

    IMainWindowHost* m_mainSystem;
    win32only::CWindow m_window;
    platform::WindowHandle m_hwnd = platform::kNoWindow;
    platform::InstanceHandle m_instance = 0;
    CMainWindowProxy m_proxy;
    bool m_freeResize = false;
    std::uint32_t m_processId = 0;
    bool m_quitSeen = false;
    int m_quitCode = 0;
    bool m_endRequestTaken = false;  // a signal's end request has started the orderly end
    CWinMsg m_winMsg;
    CWindowActiveState m_activeState;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
    int m_gameWidth = 0;
    int m_gameHeight = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    CWindowSetting m_setting;
    CSurfaceUpdater m_presentation;
    CSettingOwner m_settingOwner;
    CWindowSettingProxy m_settingProxy;
    CInputDevice m_inputDevice;
    CMouseWheel m_wheel;
    CDisableScreensaver m_screensaver;
    CMouseCursorConfigProxy m_cursorConfig;
    CHideMouseCursorByGameProxy m_hideCursor;
    bool m_lastPassTook = false;
    bool m_idleWait = true;
    int m_captureCount = 0;
    int m_wheelAccumulator = 0;
    bool m_stable = false;
    win32only::CAccelerator m_accelerators;
    platform::window::MenuHandle m_mainMenu = 0;
    win32only::CTimer m_timer;
    CReset m_reset;
    std::string m_saveDataFolder;
    CInputString m_inputString;
    IWindowMouseCursor* m_cursor = nullptr;
    // Made when the window is created, released when it is destroyed.
    IWindowJoystick* m_joystick = nullptr;
    bool m_fullScreen = false;
    CFullScreen m_fullScreenObject;
    CFullScreenMenu m_fullScreenMenu;
    win32only::CDisplaySetting m_displaySetting;
    bool m_topHover = false;
    std::uint32_t m_topHoverStart = 0;
    std::uint32_t m_hoverDelay = 300;
    bool m_screenSaverAllowed = true;
    std::function<void(int)> m_sleep;
    std::function<std::tm()> m_localTime;
    // Debug tools: the pop-up, owned until the bar takes it.
    win32only::CMenu m_debugMenu;
};

}  // namespace kolm0
