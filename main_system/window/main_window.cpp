/*
 * Runs the game's main window: creates it, pumps its messages, keeps client size, display mode and
 * graphics device in step, and ends the run. Create sets up the window and its helpers, then
 * PumpMessages fetches messages and OnMessage hands them to the handlers. An end goes from
 * Shutdown through a posted private message to OrderlyEnd, Destroy and OnDestroy, whose quit
 * message stops the pump. m_stable and the presentation's rebuilding flag hold drawing back while
 * a full-screen switch has the device released.
 */
#include "main_system/window/main_window.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/threads/clock.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "main_system/window/save_file_name_dlg.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "main_system/window/aspect_sizing.h"
#include "main_system/window/main_window_resources.h"
#include "main_system/screenshots/screenshot_folder_path.h"
#include "main_system/screenshots/screenshot_save_type.h"
#include "platform/headless/headless.h"
#include "main_system/services/l_open_web.h"
#include "main_system/services/set_callback.h"
#include "main_system/settings/ini_file.h"
#include "main_system/settings/kolmx_path.h"
#include "main_system/settings/sound_volume_manager.h"
#include "main_system/startup/component_manager.h"
#include "main_system/startup/vm.h"
#include "platform/dialog/message_box.h"
#include "platform/system/end_request.h"
#include "platform/window/window.h"
#include "platform/file/host_path.h"

namespace kolm0 {

namespace pw = platform::window;

namespace {

constexpr std::uintptr_t kTimerId = 1;
constexpr std::uint32_t kTimerInterval = 200;
// How long an idle pass waits for a message before giving the script back.
constexpr auto kIdleWait = std::chrono::milliseconds(4);

// One of these a pass: the key state (GetKeyState) follows the messages as
// they are taken, so a press and its release fetched together are read as
// down for one frame and as up the next. A system key (Alt held, F10) is a
// key too, and a double click's second press a press.
bool IsInputMessage(std::uint32_t message) {
    // Mouse moves, wheel turns and characters are not listed, so several of them can be taken in a
    // single pass.
    switch (message) {
        case pw::msg::kKeyDown:
        case pw::msg::kKeyUp:
        case pw::msg::kSysKeyDown:
        case pw::msg::kSysKeyUp:
        case pw::msg::kLButtonDown:
        case pw::msg::kLButtonUp:
        case pw::msg::kLButtonDblClk:
        case pw::msg::kRButtonDown:
        case pw::msg::kRButtonUp:
        case pw::msg::kRButtonDblClk:
        case pw::msg::kMButtonDown:
        case pw::msg::kMButtonUp:
        case pw::msg::kMButtonDblClk:
            return true;
        default:
            return false;
    }
}

}  // namespace

CMainWindow::CMainWindow(IMainWindowHost* mainSystem)
    : m_mainSystem(mainSystem),
      m_proxy(this),
      m_winMsg(this),
      m_settingOwner(this),
      m_inputDevice(this),
      m_reset(mainSystem),
      m_fullScreenObject(this) {
    m_settingProxy.SetOwner(&m_settingOwner);
    m_sleep = [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
    // localtime_r fills a struct of the caller's own, where localtime would return a shared static
    // one.
    m_localTime = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    };
}

CMainWindow::~CMainWindow() {
    Destroy();
}

// The order matters: the settings come first because they choose the display method and the
// placement, then the window, then the helpers that need its handle, and the presentation last.
// False comes only from a window that could not be created; a joystick that fails does not count.
bool CMainWindow::Create(const std::string& title, const std::string& saveDataFolder,
                         platform::InstanceHandle instance, int width, int height) {
    m_instance = instance;
    // Both flags latch in PumpMessages. Left set from an earlier window, the first would end the
    // new pump at once and the second would make it ignore an end request.
    m_quitSeen = false;
    m_endRequestTaken = false;
    m_window.m_className = "VeltoRunWindowClass";
    // Clipping children, system menu, sizing frame, minimise and maximise.
    m_window.m_style = 0x02000000u | 0x00080000u | 0x00040000u | 0x00020000u | 0x00010000u;
    m_window.m_title = title;
    m_window.m_instance = instance;
    m_window.m_callback = this;

    m_setting.Load(saveDataFolder);
    m_setting.DeleteFile(saveDataFolder);
    m_displaySetting.m_method = m_setting.GetDesktopSizeFullScreen()
                                    ? win32only::CDisplaySetting::kMethodDesktop
                                    : win32only::CDisplaySetting::kMethodExclusive;

    // The initial size is kept apart because free resizing overwrites the game size;
    // SetFreeResize(false) goes back to it.
    m_initialWidth = m_gameWidth = width;
    m_initialHeight = m_gameHeight = height;
    m_window.m_x = 0;
    m_window.m_y = 0;
    // A first estimate from the system metrics: the game size plus two frame borders each way,
    // with caption and menu bar added to the height. SetWindowSize corrects it later from measured
    // rectangles.
    m_window.m_width = width + 2 * pw::GetSystemMetrics(pw::metric::kFrameWidth);
    m_window.m_height = height + 2 * pw::GetSystemMetrics(pw::metric::kFrameHeight) +
                        pw::GetSystemMetrics(pw::metric::kCaptionHeight) +
                        pw::GetSystemMetrics(pw::metric::kMenuHeight);
    if (!m_window.Create())
        return false;
    m_hwnd = m_window.GetHandle();
    usernotice::SetOwner(m_hwnd);
    m_inputDevice.SetCreated(true);
    // Joystick input keeps the screensaver away; the game's start-up
    // settings say whether joysticks are read at all.
    const ComponentServices& services = m_mainSystem->GetServices();
    if (m_joystick == nullptr && services.makeJoystick)
        m_joystick = services.makeJoystick();
    if (m_joystick != nullptr) {
        m_joystick->SetEnabled(m_mainSystem->GetIni().GetUseJoypad());
        m_joystick->SetScreensaverListener(&m_screensaver);
        // No controller support only means no joystick.
        m_joystick->CreateDevices(m_hwnd);
    }
    m_timer.Start(m_hwnd, kTimerInterval);
    m_inputString.SetWindow(m_hwnd);
    // Tells the game's own dialogs from other programs' windows in IsWindowActive, OnActivate and
    // OnTimerTick.
    m_processId = pw::GetWindowProcessId(m_hwnd);
    m_accelerators.Load(MainAccelerators());
    if (m_mainMenu == 0)
        OnCreate(m_hwnd);  // a window that sent no create message
    SetWindowSize(false);
    pw::ShowWindow(m_hwnd, pw::kShowNormal);
    // Set only after the first sizing, since painting and, outside free resizing, the rebuilding
    // after a size change wait for this flag.
    m_stable = true;
    m_presentation.GetOption().SetOption(1, m_setting.GetVSync() ? 1 : 0);
    m_saveDataFolder = saveDataFolder;
    m_presentation.SetEngineMaker(m_mainSystem->GetServices().makeGraphEngine);
    // A callable instead of a pointer, so that each call looks the factory up in the component
    // table afresh.
    m_presentation.SetSurfaceFactorySource([this]() -> ISurfaceFactory* {
        return static_cast<ISurfaceFactory*>(
            m_mainSystem->GetComponentManager().GetTable().GetSupplierSource(SupplierSource::SurfaceFactory));
    });
    m_presentation.SetWindow(m_hwnd, instance);
    m_presentation.SetGameSize(width, height);
    // SetWindowSize has sent the client size already, but before the presentation had its window
    // and game size, so it is sent once more.
    TellScreenSize();
    return true;
}

bool CMainWindow::UpdateScreen() {
    return m_presentation.Present(m_instance, m_setting.GetFilterMode());
}

// Without a window this falls back to PeekGraphEngine, whose result the methods here check for
// null before use. Callers need the same care.
IPresentationEngine* CMainWindow::GetGraphEngine() {
    return HasWindow() ? m_presentation.GetGraphEngine(m_instance) : m_presentation.PeekGraphEngine();
}

// To be called after a change of m_clientWidth or m_clientHeight, as OnClientSize and
// SetWindowSize do; otherwise the presentation and the engine go on with the old size.
void CMainWindow::TellScreenSize() {
    m_presentation.SetDisplaySize(m_clientWidth, m_clientHeight);
    if (IPresentationEngine* engine = m_presentation.PeekGraphEngine())
        engine->GetEngine()->SetScreenSize(m_clientWidth, m_clientHeight);
}

// Drops a size with a zero side, as a minimised window reports, and a size that is already
// recorded, so a repeated size message does not rebuild the device.
void CMainWindow::OnClientSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == m_clientWidth && height == m_clientHeight))
        return;
    m_clientWidth = width;
    m_clientHeight = height;
    TellScreenSize();
    // In free resizing the game has no size of its own: a client area of 1000x700 makes the game
    // 1000x700 too.
    if (m_freeResize) {
        m_gameWidth = width;
        m_gameHeight = height;
        m_presentation.SetGameSize(width, height);
    }
    IPresentationEngine* engine = m_presentation.PeekGraphEngine();
    const bool hasDevice = engine != nullptr && engine->GetEngine()->HasDevice();
    // Before the window is stable, and during a full-screen switch, the size is only recorded,
    // because the switch restores the device itself. Free resizing with a live device goes on
    // regardless.
    if (!m_stable && !(m_freeResize && hasDevice))
        return;
    if (hasDevice) {
        // Restoring is tried only after a successful release. Either failure is shown in a box and
        // goes no further, since a size message has no caller to tell.
        if (!engine->ReleaseDeviceResources()) {
            usernotice::ErrorBox(
                "%s", common::SJ("ウィンドウサイズ変更時のDirect3Dデバイス解放に失敗しました").c_str());
        } else if (!engine->RestoreDeviceResources()) {
            usernotice::ErrorBox(
                "%s", common::SJ("ウィンドウサイズ変更時のDirect3Dデバイス再構築に失敗しました").c_str());
        }
    } else {
        UpdateScreen();
    }
}

// Counterpart of DetachMouseCursor. Create has to come first, as it sets the save folder and the
// joystick used here. A host without a mouse cursor leaves m_cursor null, and the handlers test
// for that before each use.
bool CMainWindow::AttachComponents() {
    const ComponentServices& services = m_mainSystem->GetServices();
    m_cursor = services.getMouseCursor ? services.getMouseCursor() : nullptr;
    m_cursorConfig.SetCursor(m_cursor);
    m_hideCursor.SetCursor(m_cursor);
    if (m_cursor != nullptr) {
        if (!m_saveDataFolder.empty())
            m_cursor->Load(m_saveDataFolder);
        m_cursor->SetTimer(static_cast<ITimer*>(m_mainSystem->QueryInterface(mainsystem::kIID_ITimer)));
    }
    if (m_joystick != nullptr)
        m_joystick->SetCursorListener(m_cursor);
    return true;
}

// Save, show, forget, in that order: the first two need the cursor, so they come before the
// pointer is dropped and each holder is set to null. A second call finds m_cursor null and only
// clears the holders again.
void CMainWindow::DetachMouseCursor() {
    if (m_cursor != nullptr) {
        if (!m_saveDataFolder.empty())
            m_cursor->Save(m_saveDataFolder);
        m_cursor->SetHideByGame(false);
        m_cursor->ShowSystemCursor();
    }
    m_cursor = nullptr;
    m_cursorConfig.SetCursor(nullptr);
    m_hideCursor.SetCursor(nullptr);
    // The cursor goes with the input service at a reset; the joystick stays.
    if (m_joystick != nullptr)
        m_joystick->SetCursorListener(nullptr);
}

// Reached from Destroy as well as OnDestroy; the null test turns the second call into nothing. The
// listeners are cleared before Release so that the joystick keeps no pointer to m_screensaver or
// the cursor.
void CMainWindow::ReleaseJoystick() {
    if (m_joystick == nullptr)
        return;
    m_joystick->ReleaseDevices();
    m_joystick->SetScreensaverListener(nullptr);
    m_joystick->SetCursorListener(nullptr);
    m_joystick->Release();
    m_joystick = nullptr;
}

bool CMainWindow::IsResetRequested() const {
    return m_mainSystem->IsResetRequested();
}

// True only for a window on the desktop backend with no headless run requested. PumpMessages
// relies on it: where a user could close the window, an ended script leaves it open.
bool CMainWindow::CanUserClose() const {
    return HasWindow() && !platform::dialog::HeadlessRequested() &&
           pw::WindowBackend(m_hwnd) == pw::Backend::kDesktop;
}

// One pass checks for an end, takes messages up to the first input message, moves the full-screen
// menu and may wait briefly. A reset request returns before the queue is touched, so messages
// already waiting stay in it.
bool CMainWindow::PumpMessages() {
    if (m_quitSeen || IsResetRequested())
        return false;
    // Taken once only. Shutdown merely posts a message, so the loop below still has to dispatch it
    // before the orderly end runs.
    if (!m_endRequestTaken && platform::system::EndRequested() != 0) {
        m_endRequestTaken = true;
        Shutdown();
    }
    // Nobody can close this window: once the script has ended the run is over.
    // A script the debugger holds paused has not ended.
    if (m_winMsg.GetRunning() && HasWindow() && m_mainSystem->GetVMHolder().HasScriptEnded() && !CanUserClose())
        Shutdown();
    // An alias, so that the outcome stays in the member, where PumpUntilEnd reads it after the
    // call.
    bool& took = m_lastPassTook;
    took = false;
    pw::Message message;
    while (pw::PeekMessage(message)) {
        took = true;
        if (message.message == pw::msg::kQuit) {
            m_quitSeen = true;
            m_quitCode = static_cast<int>(message.wParam);
            return false;
        }
        // A keystroke used up as an accelerator is not dispatched as a key as well. HasWindow is
        // asked for each message because handling the previous one may have destroyed the window.
        if (!HasWindow() || !m_accelerators.Translate(m_hwnd, message))
            pw::DispatchMessage(message);
        // Tested after the dispatch, so the input message itself has been handled when the pass
        // stops; whatever follows it waits for the next call.
        if (IsInputMessage(message.message))
            break;
    }
    m_fullScreenMenu.Slide();
    m_fullScreenMenu.CheckClose();
    // The script waits for its player: do not spin a core meanwhile. A frame
    // of a running script never waits here.
    if (!took && m_idleWait && !m_mainSystem->GetVMHolder().IsScriptRunning())
        std::this_thread::sleep_for(kIdleWait);
    return true;
}

// A pass may stop early at an input message, so only a pass that took nothing shows that the queue
// is empty.
void CMainWindow::PumpUntilEnd() {
    while (PumpMessages()) {
        // A window already gone has nothing left to wait for once its queue is empty.
        if (!HasWindow() && !m_lastPassTook)
            break;
    }
}

// Only asks for the end. The running flag drops at once, but saving and destroying wait until the
// posted message is dispatched, so the code that called this still has its window when it returns.
// Without a window the flag is all that changes.
void CMainWindow::Shutdown() {
    m_winMsg.SetRunning(false);
    if (HasWindow())
        pw::PostMessage(m_hwnd, kPrivateClose, 0, 0);
}

// If DestroyWindow delivers the destroy message, OnDestroy has already cleared the handle and
// released the joystick by the time it returns. The lines after it then find nothing left to do;
// they count for a window that was gone before or never created.
void CMainWindow::Destroy() {
    m_timer.Stop();
    if (HasWindow())
        pw::DestroyWindow(m_hwnd);
    m_hwnd = platform::kNoWindow;
    ReleaseJoystick();
}

void CMainWindow::SetTitle(const std::string& title) {
    if (HasWindow())
        pw::SetWindowTitle(m_hwnd, title);
}

// Counts the whole process: while one of the game's own dialogs is in front the main window is
// inactive, yet the dialog's process id matches and the answer is true.
bool CMainWindow::IsWindowActive() {
    if (m_activeState.IsWindowActive())
        return true;
    const platform::WindowHandle active = pw::GetActiveWindow();
    return active != platform::kNoWindow && pw::GetWindowProcessId(active) == m_processId;
}

// Switching on only sets the flag; the game size follows with the next change of client size.
// Switching off has to undo that, and it leaves full screen before sizing because SetWindowSize
// would otherwise keep the full-screen client size as its target.
void CMainWindow::SetFreeResize(bool on) {
    if (on == m_freeResize)
        return;
    m_freeResize = on;
    if (on)
        return;
    LeaveFullScreen();
    m_gameWidth = m_initialWidth;
    m_gameHeight = m_initialHeight;
    m_presentation.SetGameSize(m_gameWidth, m_gameHeight);
    SetWindowSize(false);
}

// Brings the client area to a target: the current client size in full screen, the saved size when
// placements are restored, else the game size. With centre set, the saved size and position are
// both ignored.
void CMainWindow::SetWindowSize(bool centre) {
    if (!HasWindow())
        return;
    int targetWidth = m_gameWidth;
    int targetHeight = m_gameHeight;
    const bool restore = !centre && m_setting.GetRestorePlacement() && !m_fullScreen;
    if (m_fullScreen) {
        targetWidth = m_clientWidth;
        targetHeight = m_clientHeight;
    } else if (restore) {
        // Each side is compared by itself, so the window never opens smaller than the game: a
        // saved 500x600 with a 640x480 game gives 640x600.
        targetWidth = std::max(m_setting.GetSavedWidth(), m_gameWidth);
        targetHeight = std::max(m_setting.GetSavedHeight(), m_gameHeight);
    }
    // The frame's share is measured as outer minus client, and again on each try, since a move can
    // change it, as when a menu bar wraps onto a second row. With 656x539 outside and 640x480
    // inside, a target of 800x600 asks for 816x659. Three tries bound the loop when the system
    // will not grant the size.
    for (int attempt = 0; attempt < 3; ++attempt) {
        pw::Rect outer;
        pw::Rect client;
        if (!pw::GetWindowRect(m_hwnd, outer) || !pw::GetClientRect(m_hwnd, client))
            break;
        const int width = outer.Width() - client.Width() + targetWidth;
        const int height = outer.Height() - client.Height() + targetHeight;
        int x = 0;
        int y = 0;
        if (m_fullScreen) {
            x = 0;
            y = 0;
        } else if (restore && m_setting.GetSavedLeft() != -1) {
            // A saved left of -1 stands for no saved position and takes the centring branch
            // instead, though the saved size still applies.
            x = m_setting.GetSavedLeft();
            y = m_setting.GetSavedTop();
        } else {
            x = (pw::GetSystemMetrics(pw::metric::kScreenWidth) - width) / 2;
            y = (pw::GetSystemMetrics(pw::metric::kScreenHeight) - height) / 2;
        }
        // Keeps the caption within reach. A window 900 high on a screen of 768 rows would be
        // centred at -66.
        if (y < 0)
            y = 0;
        pw::MoveWindow(m_hwnd, x, y, width, height);
        pw::Rect now;
        // The size is read back because the system may grant less than was asked; the loop and the
        // warning below go by what it gave.
        if (pw::GetClientRect(m_hwnd, now)) {
            m_clientWidth = now.Width();
            m_clientHeight = now.Height();
        }
        if (m_clientWidth == targetWidth && m_clientHeight == targetHeight)
            break;
    }
    // The box advises playing in full screen, so it is left out when the settings have that on
    // already.
    if ((m_clientWidth != targetWidth || m_clientHeight != targetHeight) && !m_setting.GetFullScreen()) {
        usernotice::ErrorBox("%s",
                             common::SJ("ウィンドウのサイズが画面内に収まりませんでした。\nフルスクリーン化"
                                        "してプレイすることをおすすめします。")
                                 .c_str());
    }
    pw::SetFocus(m_hwnd);
    pw::SetForegroundWindow(m_hwnd);
    TellScreenSize();
}

// A minimised or full-screen window is skipped, since its rectangle would replace the placement
// worth restoring. The position is the outer window's and the size the client's, the same mix
// SetWindowSize reads back.
void CMainWindow::RememberPlacement() {
    if (!HasWindow() || pw::IsIconic(m_hwnd) || IsFullScreen())
        return;
    pw::Rect outer;
    if (pw::GetWindowRect(m_hwnd, outer))
        m_setting.SetSavedPlacement(outer.left, outer.top, m_clientWidth, m_clientHeight);
}

void CMainWindow::SaveComponentData() {
    const ComponentServices& services = m_mainSystem->GetServices();
    if (services.saveCommonSystemData)
        services.saveCommonSystemData();
    if (services.saveMsgSkip)
        services.saveMsgSkip();
}

// Saves first and destroys last. The placement has to be read while the window is still shown, and
// before the settings that carry it are written; the screen mode is restored before the window is
// hidden.
void CMainWindow::OrderlyEnd() {
    RememberPlacement();
    m_mainSystem->GetSetCallback().ReleaseAll();
    m_mainSystem->GetVolumeManager().Save();
    if (!m_saveDataFolder.empty())
        m_setting.Save(m_saveDataFolder);
    DetachMouseCursor();
    SaveComponentData();
    // Worked out before Restore runs, because the message is wanted only where the exclusive
    // method had changed the mode.
    const bool exclusive = m_displaySetting.m_changed &&
                           m_displaySetting.m_changedBy == win32only::CDisplaySetting::kMethodExclusive;
    if (!m_displaySetting.Restore() && exclusive)
        usernotice::ErrorBox("%s", common::SJ("DirectDrawによる画面モード復帰に失敗しました").c_str());
    m_fullScreenMenu.Close();
    pw::ShowWindow(m_hwnd, pw::kShowHide);
    Destroy();
}

// Ends the game's hold on the window without destroying it: unlike OrderlyEnd it keeps window,
// engine and joystick. Free resizing goes off first, so that the next start finds the size given
// to Create. The cursor is gone afterwards until AttachComponents fetches one.
void CMainWindow::PrepareReset() {
    if (m_freeResize)
        SetFreeResize(false);
    if (IPresentationEngine* engine = m_presentation.PeekGraphEngine())
        engine->ReleaseAllPlugins();
    m_mainSystem->GetVolumeManager().Save();
    DetachMouseCursor();
    SaveComponentData();
}

// With confirmation off in the settings the box is not shown at all. Any answer but yes leaves the
// window as it was.
void CMainWindow::OnClose() {
    // The boxes' caption is the game name and their owner this window.
    if (m_setting.GetConfirmQuit() &&
        usernotice::YesNoBox(
            "%s", common::SJ("ゲームを終了しますか？\n\n※セーブされていないデータは失われます").c_str()) !=
            platform::dialog::kBoxYes) {
        return;
    }
    Shutdown();
}

// Takes down what is bound to the window, whether OrderlyEnd led here or the window was destroyed
// in another way. The quit message comes last; taking it makes PumpMessages return false.
void CMainWindow::OnDestroy(platform::WindowHandle window) {
    m_winMsg.SetRunning(false);
    if (m_mainMenu != 0) {
        // In full screen the menu is not attached to the window, so it cannot be left to go with
        // it: it is detached in either case and destroyed by its handle.
        pw::SetMenu(window, 0);
        pw::DestroyMenu(m_mainMenu);
        m_mainMenu = 0;
    }
    pw::ReleaseCapture();
    m_captureCount = 0;
    ReleaseJoystick();
    m_timer.Stop();
    // The engine's device lives in this window's context.
    m_presentation.ReleaseAll();
    m_hwnd = platform::kNoWindow;
    // Boxes shown after the end (a failed start-up's last messages) have no owner.
    usernotice::SetOwner(platform::kNoWindow);
    pw::PostQuitMessage(0);
}

// A return finishes the message here, while a break hands it on to the default procedure as well.
// Moving a case from one to the other therefore changes what the system does with the message.
pw::LResult CMainWindow::OnMessage(platform::WindowHandle window, std::uint32_t message, pw::WParam first,
                                   pw::LParam second) {
    switch (message) {
        case pw::msg::kDestroy:
            OnDestroy(window);
            return 0;
        case pw::msg::kSize:
            OnClientSize(pw::LowWord(static_cast<std::uintptr_t>(second)),
                         pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        case pw::msg::kPaint: {
            IPresentationEngine* engine = m_presentation.PeekGraphEngine();
            // Draws only while the window is stable, no switch is under way and a device exists;
            // otherwise the default procedure answers the paint message.
            if (m_stable && !m_presentation.IsRebuilding() && engine != nullptr &&
                engine->GetEngine()->HasDevice()) {
                UpdateScreen();
                return 0;
            }
            break;
        }
        case pw::msg::kActivate:
            // A minimised window can be reported as activated; it counts as inactive here.
            OnActivate(window, pw::LowWord(first) != 0 && !pw::IsIconic(window));
            return 0;
        case pw::msg::kChar:
            m_inputString.OnChar(static_cast<std::uint8_t>(first));
            break;
        case pw::msg::kImeStartComposition:
            m_inputString.OnStartComposition();
            break;
        case pw::msg::kImeEndComposition:
            m_inputString.OnEndComposition();
            break;
        case pw::msg::kMenuSelect:
            if (m_cursor != nullptr)
                m_cursor->SetMenuOpen(!(pw::LowWord(first) == 0xFFFF && second == 0));
            break;
        case pw::msg::kMouseMove:
            if (m_cursor != nullptr)
                m_cursor->Update(window);
            if (m_fullScreen && pw::GetForegroundWindow() == window)
                TrackTopHover(pw::PointY(second));
            break;
        case pw::msg::kClose:
            OnClose();
            return 0;
        case pw::msg::kCreate:
            OnCreate(window);
            return 0;
        case pw::msg::kCommand:
            OnCommand(static_cast<std::uint16_t>(pw::LowWord(first)), pw::HighWord(first) == 1);
            return 0;
        case pw::msg::kSizing:
            // The second parameter points to the proposed rectangle, which OnSizing rewrites in
            // place; the 1 reports it as handled.
            if (OnSizing(first, reinterpret_cast<pw::Rect*>(second)))
                return 1;
            break;
        case pw::msg::kKeyDown:
            // A key press hides the cursor only while it is over the client area. Alt combinations
            // arrive as system key messages and go to the default procedure instead.
            if (m_cursor != nullptr && first != pw::vk::kLButton && first != pw::vk::kRButton &&
                first != pw::vk::kMButton && CursorInClient())
                m_cursor->HideByInput();
            return 0;
        case pw::msg::kKeyUp:
            return 0;
        case pw::msg::kLButtonDown:
        case pw::msg::kRButtonDown:
        case pw::msg::kMButtonDown:
            // One count covers all three buttons, and the first press takes the capture so that a
            // release outside the window still arrives. Left down, right down, left up leaves the
            // count at 1 and the capture held.
            if (m_captureCount++ == 0)
                pw::SetCapture(window);
            return 0;
        case pw::msg::kLButtonUp:
        case pw::msg::kRButtonUp:
        case pw::msg::kMButtonUp:
            // OnActivate may have set the count to zero while a button was down, so a release can
            // find nothing to subtract; the test keeps the count from going negative.
            if (m_captureCount > 0 && --m_captureCount == 0)
                pw::ReleaseCapture();
            return 0;
        case pw::msg::kMouseWheel: {
            // The cast to a signed 16-bit value makes backward turns negative. Partial steps add
            // up across messages: with 120 to a step, 80 and another 80 count one step forward and
            // leave 40 over.
            m_wheelAccumulator += static_cast<std::int16_t>(pw::HighWord(first));
            while (m_wheelAccumulator >= pw::kWheelDelta) {
                m_wheelAccumulator -= pw::kWheelDelta;
                m_wheel.CountForward();
            }
            while (m_wheelAccumulator <= -pw::kWheelDelta) {
                m_wheelAccumulator += pw::kWheelDelta;
                m_wheel.CountBackward();
            }
            return 0;
        }
        case pw::msg::kSysCommand: {
            // The system uses the low four bits of a system command for itself, so they are masked
            // off before comparing.
            const pw::WParam command = first & ~static_cast<pw::WParam>(0xF);
            // Returning here keeps the command from the default procedure, which would start the
            // screensaver or switch the monitor off.
            if ((command == pw::kScScreenSave || command == pw::kScMonitorPower) &&
                m_screensaver.IsDisabled())
                return 1;
            if (command == command::kResetWindowPosition) {
                m_proxy.ResetWindowPosition();
                return 0;
            }
            // Maximising means full screen for this window, so the default procedure does not get
            // to see the command.
            if (command == pw::kScMaximise) {
                OnMaximiseCommand();
                return 0;
            }
            if (command == pw::kScRestore && IsFullScreen()) {
                OnRestoreCommand();
                return 0;
            }
            // No return follows: the handler only gives the desktop its mode back, and the default
            // procedure does the minimising.
            if (command == pw::kScMinimise)
                OnMinimiseCommand();
            break;
        }
        case pw::msg::kTimer:
            if (first == kTimerId)
                OnTimerTick();
            return 0;
        case kPrivateClose:
            OrderlyEnd();
            return 0;
        default:
            break;
    }
    return pw::DefWindowProc(window, message, first, second);
}

// Called by the create message and, if that left no menu, by Create. The handle test keeps a
// second call from loading another menu and adding the system menu's two entries again.
void CMainWindow::OnCreate(platform::WindowHandle window) {
    if (m_mainMenu != 0)
        return;
    m_mainMenu = LoadMainMenu();
    RefreshMenuItems();
    pw::SetMenu(window, m_mainMenu);
    const pw::MenuHandle systemMenu = pw::GetSystemMenu(window);
    if (systemMenu != 0) {
        pw::InsertMenuItem(systemMenu, 0, pw::menuflag::kString, command::kResetWindowPosition,
                           common::SJ("ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)"));
        pw::InsertMenuItem(systemMenu, 1, pw::menuflag::kSeparator, 0, "");
    }
}

std::string CMainWindow::GetManualPath() const {
    return std::string(m_mainSystem->GetPath().GetGamePath()) + "Manual\\index.html";
}

void CMainWindow::ResetWithConfirmation() {
    if (m_setting.GetConfirmReturnToTitle() &&
        usernotice::YesNoBox(
            "%s",
            common::SJ("タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます").c_str()) !=
            platform::dialog::kBoxYes) {
        return;
    }
    // Whatever hiding the game had asked for is undone before the reset goes out, while the cursor
    // is still attached; PrepareReset detaches it.
    if (m_cursor != nullptr) {
        m_cursor->SetHideByGame(false);
        m_cursor->ShowSystemCursor();
    }
    m_reset.Reset();
}

// Key shortcuts and menu choices share one message and differ only in the flag. Shortcut ids are
// dealt with in the first switch, which returns, so an id has to stand in the switch for the way
// it arrives.
void CMainWindow::OnCommand(std::uint16_t id, bool fromAccelerator) {
    if (fromAccelerator) {
        switch (id) {
            case command::kFullScreenAltEnter:
            case command::kFullScreenF11:
                if (!IsFullScreenMenuOpen())
                    ToggleFullScreen();
                break;
            case command::kResetAltR:
                ResetWithConfirmation();
                break;
            case command::kScreenshotAltS:
                SaveScreenshot();
                break;
            default:
                break;
        }
        return;
    }
    // A command chosen in the full-screen menu closes it, as the bar's menus close.
    m_fullScreenMenu.Close();
    // The tool ids are consecutive, and the distance from the first is passed as the tool's
    // number: the first id opens tool 0.
    if (id >= command::kDebugToolFirst && id <= command::kDebugToolLast) {
        OpenDebugTool(id - command::kDebugToolFirst);
        return;
    }
    switch (id) {
        case command::kSaveScreenshot:
            SaveScreenshot();
            m_inputString.Reapply();
            break;
        case command::kReturnToTitle:
            ResetWithConfirmation();
            break;
        case command::kQuit:
            // Goes through the close message, so that Quit asks the same question as the window's
            // own close button.
            if (HasWindow())
                pw::SendMessage(m_hwnd, pw::msg::kClose, 0, 0);
            break;
        case command::kAbout:
            usernotice::InfoBox("%s\r\n\r\nVersion %s", m_mainSystem->GetGameName().c_str(),
                                m_mainSystem->GetVersionText().c_str());
            break;
        case command::kManual:
            m_mainSystem->GetOpenWeb().OpenFile(GetManualPath().c_str());
            break;
        default:
            break;
    }
}

// Only gathers the limits; ApplyAspectSizing does the geometry. False leaves the proposed
// rectangle as it is and lets the default procedure handle the message.
bool CMainWindow::OnSizing(pw::WParam edge, pw::Rect* rect) {
    if (rect == nullptr || IsFullScreen() || m_gameWidth <= 0 || m_gameHeight <= 0 || !HasWindow())
        return false;
    AspectSizingLimits limits;
    limits.gameWidth = m_gameWidth;
    limits.gameHeight = m_gameHeight;
    // The same sums that Create adds to the game size for its first outer rectangle.
    limits.extraWidth = 2 * pw::GetSystemMetrics(pw::metric::kFrameWidth);
    limits.extraHeight = 2 * pw::GetSystemMetrics(pw::metric::kFrameHeight) +
                         pw::GetSystemMetrics(pw::metric::kCaptionHeight) +
                         pw::GetSystemMetrics(pw::metric::kMenuHeight);
    limits.maxTrackWidth = pw::GetSystemMetrics(pw::metric::kMaxTrackWidth);
    limits.maxTrackHeight = pw::GetSystemMetrics(pw::metric::kMaxTrackHeight);
    limits.virtualLeft = pw::GetSystemMetrics(pw::metric::kVirtualScreenLeft);
    limits.virtualTop = pw::GetSystemMetrics(pw::metric::kVirtualScreenTop);
    limits.freeResize = m_freeResize;
    *rect = ApplyAspectSizing(*rect, edge, limits);
    return true;
}

}  // namespace kolm0

namespace kolm0 {

// Needs m_mainMenu loaded. OnCreate calls it before the menu goes onto the window, LeaveFullScreen
// after the bar is back.
void CMainWindow::RefreshMenuItems() {
    // The debug tools' pop-up joins with debug mode.
    if (!filesystem::FileExists(GetManualPath()))
        pw::SetMenuItemState(m_mainMenu, command::kManual, pw::menuflag::kGrayed);
}

bool CMainWindow::CursorInClient() {
    if (!HasWindow())
        return false;
    pw::Point cursor = pw::GetCursorPos();
    pw::Rect client;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height and lie just
    // outside: in a client 640 wide, x 639 is in and 640 is not.
    return pw::ScreenToClient(m_hwnd, cursor) && pw::GetClientRect(m_hwnd, client) && cursor.x >= 0 &&
           cursor.y >= 0 && cursor.x < client.right && cursor.y < client.bottom;
}

// Activation turns the sound on at once, but losing it does not turn the sound off here.
// OnTimerTick does that when it finds no window of this process active, so a dialog of the game's
// own does not silence it.
void CMainWindow::OnActivate(platform::WindowHandle window, bool active) {
    m_activeState.SetActive(active);
    if (active) {
        pw::SetFocus(window);
        pw::InvalidateWindow(window);
    } else {
        const platform::WindowHandle other = pw::GetActiveWindow();
        const bool elsewhere = other == platform::kNoWindow || pw::GetWindowProcessId(other) != m_processId;
        if (m_fullScreen && m_setting.GetMinimiseOnDeactivation() && elsewhere) {
            // The desktop gets its mode back before the window goes down. m_fullScreen stays set,
            // which is how OnMaximiseCommand knows to change the mode again on the way back.
            m_displaySetting.Restore();
            pw::ShowWindow(window, pw::kShowMinimised);
        }
        pw::ReleaseCapture();
        // With the capture gone a button's release may never arrive. A count left above zero would
        // keep the next press from taking the capture.
        m_captureCount = 0;
    }
    if (m_joystick != nullptr)
        m_joystick->Acquire(active);
    const ComponentServices& services = m_mainSystem->GetServices();
    if (active && services.setWindowActive)
        services.setWindowActive(true);
}

// Runs every 200 ms for states that no message announces: the text input's mapping, another
// program in front, the screensaver blocker and a cursor resting at the top of the screen.
void CMainWindow::OnTimerTick() {
    if (m_cursor != nullptr && HasWindow())
        m_cursor->Update(m_hwnd);

    // The text input's mapping from game-screen to client coordinates.
    int offsetX = 0;
    int offsetY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Without a working presenter the mapping stays the identity set above: offset 0 and scale 1.
    if (!m_presentation.IsFailed() && m_presentation.GetPresenter().HasEngine()) {
        int x = 0;
        int y = 0;
        // Maps the game's point 0, 0 to learn where the picture begins in the client area; if that
        // fails the offset stays 0.
        if (m_presentation.GameToClient(x, y)) {
            offsetX = x;
            offsetY = y;
        }
        const PictureLayout& picture = m_presentation.GetPresenter().GetPicture();
        // A picture 1280 wide for a game 640 wide gives 2.0. The tests on the game size avoid a
        // division by zero.
        if (m_gameWidth > 0)
            scaleX = static_cast<float>(picture.width) / static_cast<float>(m_gameWidth);
        if (m_gameHeight > 0)
            scaleY = static_cast<float>(picture.height) / static_cast<float>(m_gameHeight);
    }
    m_inputString.SetTransform(offsetX, offsetY, scaleX, scaleY);

    // Another program's window (or none) is active: the sound goes quiet.
    if (!m_activeState.IsWindowActive()) {
        const platform::WindowHandle other = pw::GetActiveWindow();
        const ComponentServices& services = m_mainSystem->GetServices();
        if ((other == platform::kNoWindow || pw::GetWindowProcessId(other) != m_processId) &&
            services.setWindowActive)
            services.setWindowActive(false);
    }

    // The host asks for no screensaver message: the screen is kept awake
    // from here while a caller holds the blocker.
    const bool allowScreenSaver = !m_screensaver.IsDisabled();
    // m_screenSaverAllowed holds what was last passed on, so the platform is called on a change
    // and not on every tick.
    if (HasWindow() && allowScreenSaver != m_screenSaverAllowed) {
        pw::AllowScreenSaver(m_hwnd, allowScreenSaver);
        m_screenSaverAllowed = allowScreenSaver;
    }

    // A resting cursor sends no move messages, so without this the hover time would never be seen
    // to run out.
    if (m_fullScreen && HasWindow() && pw::GetForegroundWindow() == m_hwnd) {
        pw::Point cursor = pw::GetCursorPos();
        if (pw::ScreenToClient(m_hwnd, cursor))
            TrackTopHover(cursor.y);
    }
}

// Opens the full-screen menu once the cursor has stayed on row 0 for m_hoverDelay. The first
// sighting only starts the clock, and any other row resets it. Mouse moves and timer ticks both
// feed it.
void CMainWindow::TrackTopHover(int clientY) {
    if (clientY != 0) {
        m_topHover = false;
        return;
    }
    const std::uint32_t now = common::GetTime();
    if (!m_topHover) {
        m_topHover = true;
        m_topHoverStart = now;
        return;
    }
    // Stays true while the cursor remains there; Show refuses when the strip is open already, so
    // repeated calls change nothing.
    if (now - m_topHoverStart >= m_hoverDelay)
        m_fullScreenMenu.Show(m_hwnd, m_mainMenu);
}

// Starts a display switch. The flags change first, so that messages arriving meanwhile do not
// draw; then the presenter is released, and the device after it. The result says whether there was
// a device to restore. Each path of the switch has to reset both flags afterwards, or the picture
// stays frozen.
bool CMainWindow::SuspendPresentation() {
    m_stable = false;
    m_presentation.SetRebuilding(true);
    m_presentation.GetPresenter().Release();
    IPresentationEngine* engine = m_presentation.PeekGraphEngine();
    if (engine == nullptr || !engine->GetEngine()->HasDevice())
        return false;
    engine->ReleaseDeviceResources();
    return true;
}

// The argument decides whether restoring is tried. LeaveFullScreen passes false once its own
// attempt has failed, so the attempt is not repeated.
void CMainWindow::ResumeAfterFailedSwitch(bool hadDevice) {
    // Left as it was, the switch would stop every later frame and switch.
    if (hadDevice) {
        if (IPresentationEngine* engine = m_presentation.PeekGraphEngine())
            engine->RestoreDeviceResources();
    }
    m_presentation.SetRebuilding(false);
    m_stable = true;
}

// Takes the window back out of a switch that went wrong. m_fullScreen is cleared before
// SetWindowSize, which would otherwise keep the full-screen size. Flags and device are left alone,
// so ResumeAfterFailedSwitch has to follow, as it does in EnterFullScreen.
void CMainWindow::BackToWindowed() {
    m_displaySetting.Restore();
    m_fullScreen = false;
    pw::SetFullScreen(m_hwnd, pw::kFullScreenOff);
    pw::SetMenu(m_hwnd, m_mainMenu);
    pw::DrawMenuBar(m_hwnd);
    SetWindowSize(false);
}

// Remembers the placement while still windowed, then releases the device, changes the mode,
// resizes the window and restores the device. Already being in full screen counts as success. The
// setting is changed only when every step has worked.
bool CMainWindow::EnterFullScreen() {
    if (m_fullScreen)
        return true;
    if (!HasWindow())
        return false;
    RememberPlacement();
    const bool hadDevice = SuspendPresentation();
    int width = 0;
    int height = 0;
    // The game size is the request; Change fills in width and height, which become the size of
    // both window and client.
    const bool changed = m_displaySetting.Change(m_gameWidth, m_gameHeight, width, height);
    const int kind = m_displaySetting.m_method == win32only::CDisplaySetting::kMethodDesktop
                         ? pw::kFullScreenDesktop
                         : pw::kFullScreenMode;
    if (!changed || !pw::SetFullScreen(m_hwnd, kind)) {
        usernotice::ErrorBox("%s", common::SJ("フルスクリーンへの切り替えに失敗しました").c_str());
        // When Change itself failed, the window has not been touched yet and there is nothing to
        // take back.
        if (changed)
            BackToWindowed();
        ResumeAfterFailedSwitch(hadDevice);
        return false;
    }
    m_fullScreen = true;
    m_topHover = false;
    // The bar is gone; the client covers the screen.
    pw::SetMenu(m_hwnd, 0);
    pw::MoveWindow(m_hwnd, 0, 0, width, height);
    // Set by hand because SetWindowSize takes the client size as its target in full screen; the
    // old windowed size would shrink the window again.
    m_clientWidth = width;
    m_clientHeight = height;
    SetWindowSize(false);
    if (hadDevice) {
        IPresentationEngine* engine = m_presentation.PeekGraphEngine();
        if (engine == nullptr || !engine->RestoreDeviceResources()) {
            usernotice::ErrorBox("%s", common::SJ("Direct3Dの再構築に失敗しました").c_str());
            // Half in full screen with no device is no state to play in: back
            // to the window and its mode, where the device gets one more try.
            BackToWindowed();
            ResumeAfterFailedSwitch(engine != nullptr);
            return false;
        }
    }
    m_presentation.SetRebuilding(false);
    m_stable = true;
    m_setting.SetFullScreen(true);
    return true;
}

// The mode goes first: if Restore fails, the window has not been altered and full screen goes on.
// Past that point the window is windowed even when the device cannot be restored, so a false
// result does not tell the mode; m_fullScreen does.
bool CMainWindow::LeaveFullScreen() {
    if (!m_fullScreen)
        return true;
    if (!HasWindow())
        return false;
    const bool hadDevice = SuspendPresentation();
    if (!m_displaySetting.Restore()) {
        ResumeAfterFailedSwitch(hadDevice);
        return false;
    }
    m_fullScreenMenu.Close();
    m_fullScreen = false;
    pw::SetFullScreen(m_hwnd, pw::kFullScreenOff);
    pw::SetMenu(m_hwnd, m_mainMenu);
    RefreshMenuItems();
    pw::DrawMenuBar(m_hwnd);
    // m_fullScreen is clear by now, so this can return to the placement EnterFullScreen
    // remembered, if the settings restore placements.
    SetWindowSize(false);
    if (hadDevice) {
        IPresentationEngine* engine = m_presentation.PeekGraphEngine();
        if (engine == nullptr || !engine->RestoreDeviceResources()) {
            ResumeAfterFailedSwitch(false);
            return false;
        }
    }
    m_presentation.SetRebuilding(false);
    m_stable = true;
    m_setting.SetFullScreen(false);
    return true;
}

void CMainWindow::ToggleFullScreen() {
    if (IsFullScreenMenuOpen())
        return;
    if (m_fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

// The method is read at the next switch, so a windowed game needs nothing more. In full screen it
// takes effect by leaving and entering again, with a pause of 200 ms between the two mode changes.
void CMainWindow::ChangeFullScreenMethod(bool desktopSize) {
    m_displaySetting.m_method = desktopSize ? win32only::CDisplaySetting::kMethodDesktop
                                            : win32only::CDisplaySetting::kMethodExclusive;
    m_displaySetting.m_initialised = false;
    if (!m_fullScreen)
        return;
    LeaveFullScreen();
    m_sleep(200);
    EnterFullScreen();
}

void CMainWindow::OnMinimiseCommand() {
    // The desktop gets its own mode back; the full-screen flag stays.
    if (m_fullScreen)
        m_displaySetting.Restore();
}

void CMainWindow::OnMaximiseCommand() {
    if (!HasWindow())
        return;
    if (!m_fullScreen) {
        // Restored before the switch because RememberPlacement, which EnterFullScreen calls, skips
        // a minimised window.
        if (pw::IsIconic(m_hwnd))
            pw::ShowWindow(m_hwnd, pw::kShowRestore);
        EnterFullScreen();
        return;
    }
    if (!pw::IsIconic(m_hwnd))
        return;
    int width = 0;
    int height = 0;
    // Minimising gave the desktop its mode back, so the game's mode is set again before the window
    // shows. If that fails, the window is shown and goes back to windowed mode.
    if (!m_displaySetting.Change(m_gameWidth, m_gameHeight, width, height)) {
        pw::ShowWindow(m_hwnd, pw::kShowRestore);
        LeaveFullScreen();
        return;
    }
    pw::ShowWindow(m_hwnd, pw::kShowRestore);
}

// A minimised full-screen window returns to full screen, a visible one leaves it. For a windowed
// game OnMessage lets the default procedure do the restoring.
void CMainWindow::OnRestoreCommand() {
    if (!m_fullScreen || !HasWindow())
        return;
    if (pw::IsIconic(m_hwnd))
        OnMaximiseCommand();
    else
        LeaveFullScreen();
}

// Offers the remembered folder and type, and writes both back only after a successful save, so a
// cancelled dialog or a failed save leaves them as they were.
void CMainWindow::SaveScreenshot() {
    const std::string saveRoot = m_mainSystem->GetPath().GetSavePath();
    const std::string& saveData = m_saveDataFolder;

    // The remembered folder while it exists, else "Screenshot" in the save root.
    CScreenshotFolderPath folderFile;
    std::string folder;
    if (folderFile.Load(saveData) && !folderFile.GetFolder().empty() &&
        filesystem::FolderExists(common::RemoveLastBackslash(folderFile.GetFolder()))) {
        // The folder is tested without its last backslash, but needs one here because the file
        // name is appended directly.
        folder = common::AppendBackslash(folderFile.GetFolder());
    } else {
        folder = saveRoot + "Screenshot\\";
    }
    filesystem::CreateFolder(folder);

    int type = 0;
    CScreenshotSaveType typeFile;
    // A file that cannot be read, or a value other than 0 and 1, falls back to 0, the bitmap.
    if (!typeFile.Load(saveData, type) || (type != 0 && type != 1))
        type = 0;

    win32only::CSaveFileNameDlg dialog;
    dialog.AddFilter("*.bmp", common::SJ("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)").c_str());
    dialog.AddFilter("*.jpg", common::SJ("JPEGﾌｧｲﾙ (*.jpg)").c_str());
    // The dialog counts its filters from 1 and the stored type counts from 0, so JPEG is type 1
    // but filter 2. The choice is mapped back the same way after the dialog.
    dialog.SetFilterIndex(type == 0 ? 1 : 2);
    const std::tm now = m_localTime();
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 print as 2000 and 01.
    std::snprintf(stamp, sizeof stamp, "_%4d%02d%02d_%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    dialog.SetFileName(folder + m_mainSystem->GetGameName() + stamp + (type == 0 ? ".bmp" : ".jpg"));
    if (!dialog.Show(m_hwnd))
        return;
    // The player may have switched the type in the dialog. The chosen filter decides the format
    // that is saved, not the extension in the file name.
    const int chosen = dialog.GetFilterIndex();
    if (chosen != 1 && chosen != 2)
        return;
    type = chosen == 1 ? 0 : 1;
    const std::string path = dialog.GetFileName();
    if (!m_presentation.SaveScreenshot(path, type)) {
        usernotice::InfoBox("%s", common::SJ("スクリーンショットの保存に失敗しました").c_str());
        return;
    }
    // The path as this machine writes it ("/home/…"), not as the system does.
    usernotice::InfoBox(common::SJ("スクリーンショットを保存しました\n【 %s 】").c_str(),
                        platform::file::HostPathText(path).c_str());
    filesystem::CreateFolder(saveData);
    typeFile.Save(saveData, type);
    folderFile.SetFolder(common::GetFolder(path));
    folderFile.Save(saveData);
}

}  // namespace kolm0
