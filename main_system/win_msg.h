#pragma once

#include "foundation/contracts/main_system_services.h"

namespace kolm0 {

class CMainWindow;

// The message loop as components see it (IWinMsg2).
class CWinMsg : public IWinMsg2 {
public:
    explicit CWinMsg(CMainWindow* window) : m_window(window) {}
    ~CWinMsg() override = default;

    // False without a window or once the running flag is clear; otherwise the
    // main window's pump: false once the quit message was seen or a reset is
    // requested.
    bool PumpMessages() override;
    // The window exists, the flag is set, no quit message and no reset.
    bool IsRunning() override;

    void SetRunning(bool running) { m_running = running; }
    bool GetRunning() const { return m_running; }

private:
    CMainWindow* m_window;
    bool m_running = true;
};

}  // namespace kolm0
