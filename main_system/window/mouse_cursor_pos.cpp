/*
 * Moves the system cursor to a point given in client coordinates, but only while the window
 * exists, is active and is not minimised.
 */
#include "main_system/window/mouse_cursor_pos.h"

#include "main_system/window/main_window.h"
#include "platform/window/window.h"

namespace kolm0 {

bool CMouseCursorPos::SetCursorPos(int x, int y) {
    if (!m_window->HasWindow() || !m_window->GetActiveState().IsWindowActive())
        return false;
    const platform::WindowHandle window = m_window->GetHWND();
    if (platform::window::IsIconic(window))
        return false;
    platform::window::Rect client;
    if (!platform::window::GetClientRect(window, client))
        return false;
    // The right and bottom edges are exclusive: a client 640 wide takes x from 0 to 639, and 640
    // is refused.
    if (x < client.left || x >= client.right || y < client.top || y >= client.bottom)
        return false;
    platform::window::Point point{x, y};
    if (!platform::window::ClientToScreen(window, point))
        return false;
    return platform::window::SetCursorPos(point.x, point.y);
}

}  // namespace kolm0
