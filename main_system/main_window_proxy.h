#pragma once

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

class CMainWindow;

// The main window as components see it: one object for all four versions.
class CMainWindowProxy : public IMainWindow3 {
public:
    explicit CMainWindowProxy(CMainWindow* window) : m_window(window) {}
    ~CMainWindowProxy() override = default;

    platform::WindowHandle GetHWND() override;
    bool ResetWindowPosition() override;
    bool IsWindowActive() override;
    bool UpdateScreen() override;
    int GetInitialWidth() override;
    int GetInitialHeight() override;
    int GetWidth() override;
    int GetHeight() override;
    void SetFreeResize(bool on) override;
    bool IsFreeResize() override;

private:
    CMainWindow* m_window;
};

}  // namespace kolm0
