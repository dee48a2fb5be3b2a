/*
 * Hands calls straight to the main window behind m_window, so sizes and flags are read afresh on
 * each call. The position reset is the exception, combining several window calls in a fixed order.
 */
#include "main_system/window/main_window_proxy.h"

#include "main_system/window/main_window.h"
#include "platform/window/window.h"

namespace kolm0 {

platform::WindowHandle CMainWindowProxy::GetHWND() {
    return m_window->GetHWND();
}

// Answers true on every path, even when nothing was moved, so the result does not tell whether the
// window changed.
bool CMainWindowProxy::ResetWindowPosition() {
    if (!m_window->HasWindow())
        return true;
    const platform::WindowHandle window = m_window->GetHWND();
    if (platform::window::IsIconic(window)) {
        platform::window::ShowWindow(window, platform::window::kShowRestore);
        if (platform::window::IsIconic(window))
            return true;
    }
    // Full screen has to end before sizing, because SetWindowSize works on a window with its
    // frame; a failed switch leaves the placement alone.
    if (m_window->IsFullScreen() && !m_window->LeaveFullScreen())
        return true;
    m_window->SetWindowSize(true);
    return true;
}

bool CMainWindowProxy::IsWindowActive() {
    return m_window->IsWindowActive();
}

int CMainWindowProxy::GetInitialWidth() {
    return m_window->GetInitialWidth();
}

int CMainWindowProxy::GetInitialHeight() {
    return m_window->GetInitialHeight();
}

int CMainWindowProxy::GetWidth() {
    return m_window->GetGameWidth();
}

int CMainWindowProxy::GetHeight() {
    return m_window->GetGameHeight();
}

void CMainWindowProxy::SetFreeResize(bool on) {
    m_window->SetFreeResize(on);
}

bool CMainWindowProxy::IsFreeResize() {
    return m_window->IsFreeResize();
}

bool CMainWindowProxy::UpdateScreen() {
    return m_window->UpdateScreen();
}

}  // namespace kolm0
