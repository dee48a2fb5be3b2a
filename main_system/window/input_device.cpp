#include "main_system/window/input_device.h"

#include "main_system/window/main_window.h"
#include "platform/window/window.h"

namespace kolm0 {

bool CInputDevice::GetCursorPos(int* x, int* y) {
    if (!x || !y || !m_window->HasWindow())
        return false;
    if (!m_window->GetActiveState().IsWindowActive())
        return false;
    platform::window::Point point = platform::window::GetCursorPos();
    if (!platform::window::ScreenToClient(m_window->GetHWND(), point))
        return false;
    // The presentation stretches the picture once it exists; until then the
    // client area is the game screen.
    *x = point.x;
    *y = point.y;
    return point.x >= 0 && point.x < m_window->GetGameWidth() && point.y >= 0 &&
           point.y < m_window->GetGameHeight();
}

}  // namespace kolm0
