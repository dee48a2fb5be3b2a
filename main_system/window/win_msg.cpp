/*
 * Lets the message loop run only while the main window exists and no stop, quit or reset has come.
 */
#include "main_system/window/win_msg.h"

#include "main_system/window/main_window.h"

namespace kolm0 {

bool CWinMsg::PumpMessages() {
    if (!m_window->HasWindow() || !m_running)
        return false;
    return m_window->PumpMessages();
}

bool CWinMsg::IsRunning() {
    return m_window->HasWindow() && m_running && !m_window->IsQuitSeen() && !m_window->IsResetRequested();
}

}  // namespace kolm0
