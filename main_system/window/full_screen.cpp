/*
 * Answers full-screen queries and switch requests by passing them to the main window, which keeps
 * the state.
 */
#include "main_system/window/full_screen.h"

#include "main_system/window/main_window.h"

namespace kolm0 {

bool CFullScreen::IsFullScreen() {
    return m_window->IsFullScreen();
}

bool CFullScreen::EnterFullScreen() {
    return m_window->EnterFullScreen();
}

bool CFullScreen::LeaveFullScreen() {
    return m_window->LeaveFullScreen();
}

}  // namespace kolm0
