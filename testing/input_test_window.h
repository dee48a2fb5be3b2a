#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/files/file_path.h"
#include "main_system/startup/component_table.h"
#include "main_system/main_system.h"
#include "platform/file/host_path.h"
#include "platform/window/window.h"
#include "testing/test_game.h"

// The real main system with its game window kept in process, for tests that
// feed keys, buttons, the mouse and the wheel through the window's own event
// path and read them back through the main system's input interfaces.
namespace testsupport {

class CInputTestWindow {
public:
    // `extraSettings`: lines added to "VeltoStart.ini"; `configure`: the
    // component services the window meets when it is created.
    explicit CInputTestWindow(const std::string& extraSettings = "",
                              const std::function<void(kolm0::ComponentServices&)>& configure = {}) {
        if (!m_game.Ok())
            return;
        m_environment = std::make_unique<CScopedEnvironment>(m_game.Environment());
        platform::window::SetBackend(platform::window::Backend::kInProcess);
        filesystem::SetBaseFolderPath(m_game.GameSystem());
        // The program runs in its game folder; the test's own folder comes
        // back when the window goes, before the game folder is deleted.
        std::error_code error;
        m_previousFolder = std::filesystem::current_path(error);
        if (!platform::file::SetCurrentFolder(m_game.GameSystem()))
            return;
        m_game.WriteSettings(extraSettings);
        if (configure)
            configure(m_table.Services());
        if (!m_game.WriteScript(".function void main\n    RETURN\n.main main\n"))
            return;
        m_mainSystem = std::make_unique<kolm0::CMainSystem>(m_table);
        m_mainSystem->SetFreeSpaceQuery([](const std::string&) -> std::uint64_t { return 1ull << 40; });
        if (!m_mainSystem->Init("", 1))
            return;
        // As while a script runs: the pump does not end the run by itself.
        Window().GetWinMsg().SetRunning(false);
        Window().SetIdleWait(false);
        m_ok = true;
    }
    ~CInputTestWindow() {
        End();
        m_mainSystem.reset();
        platform::window::SetBackend(platform::window::Backend::kAuto);
        if (!m_previousFolder.empty()) {
            std::error_code error;
            std::filesystem::current_path(m_previousFolder, error);
        }
    }
    CInputTestWindow(const CInputTestWindow&) = delete;
    CInputTestWindow& operator=(const CInputTestWindow&) = delete;

    bool Ok() const { return m_ok; }
    kolm0::CMainWindow& Window() { return m_mainSystem->GetMainWindow(); }
    kolm0::CMainSystem& System() { return *m_mainSystem; }
    // Ends the run as the window's close does (the orderly end) and pumps to the end.
    void End() {
        if (!m_ok)
            return;
        Window().Shutdown();
        m_mainSystem->Run();
        m_ok = false;
    }
    IMainSystem* MainSystem() { return m_mainSystem.get(); }

    void Activate(bool active) {
        Inject(active ? platform::window::HostEventKind::kFocusGained
                      : platform::window::HostEventKind::kFocusLost);
    }
    void KeyDown(int key) { Inject(platform::window::HostEventKind::kKeyDown, key); }
    void KeyUp(int key) { Inject(platform::window::HostEventKind::kKeyUp, key); }
    // Buttons: 0 left, 1 right, 2 middle; at the client point (x, y).
    void ButtonDown(int button, int x, int y) {
        Inject(platform::window::HostEventKind::kButtonDown, 0, button, x, y);
    }
    void ButtonUp(int button, int x, int y) {
        Inject(platform::window::HostEventKind::kButtonUp, 0, button, x, y);
    }
    void MoveMouse(int x, int y) { Inject(platform::window::HostEventKind::kMouseMove, 0, 0, x, y); }
    // Notches away from the user (positive) or toward.
    void Wheel(int notches) {
        platform::window::HostEvent event;
        event.kind = platform::window::HostEventKind::kWheel;
        event.wheel = notches;
        Send(event);
    }

    // Text as the input method hands it over (UTF-8); composition start and end.
    void Text(const std::string& utf8) {
        platform::window::HostEvent event;
        event.kind = platform::window::HostEventKind::kText;
        event.text = utf8;
        Send(event);
    }
    void Composition(bool start) {
        Inject(start ? platform::window::HostEventKind::kEditStart
                     : platform::window::HostEventKind::kEditEnd);
    }

    // Routes every event injected so far to the window (one event a pass).
    void Pump() {
        for (int pass = 0; pass <= m_pending; ++pass)
            Window().PumpMessages();
        m_pending = 0;
    }

private:
    void Inject(platform::window::HostEventKind kind, int key = 0, int button = 0, int x = 0, int y = 0) {
        platform::window::HostEvent event;
        event.kind = kind;
        event.key = key;
        event.button = button;
        event.x = x;
        event.y = y;
        Send(event);
    }
    void Send(const platform::window::HostEvent& event) {
        if (m_ok && platform::window::InjectEvent(Window().GetHWND(), event))
            ++m_pending;
    }

    CTestGame m_game;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<CScopedEnvironment> m_environment;
    kolm0::CComponentTable m_table;
    std::unique_ptr<kolm0::CMainSystem> m_mainSystem;
    int m_pending = 0;
    bool m_ok = false;
};

}  // namespace testsupport
