/*
 * Runs one window timer at a time, with m_id 0 meaning none is running; the destructor stops it.
 */
#include "platform/window/kit/timer.h"

#include "platform/window/window.h"

namespace win32only {

CTimer::~CTimer() {
    Stop();
}

bool CTimer::Start(platform::WindowHandle window, std::uint32_t milliseconds) {
    // Must precede the new m_window, because Stop kills the timer on the old window.
    Stop();
    m_window = window;
    m_id = platform::window::SetTimer(window, 1, milliseconds);
    return true;
}

void CTimer::Stop() {
    if (m_id != 0)
        platform::window::KillTimer(m_window, m_id);
    m_id = 0;
}

}  // namespace win32only
