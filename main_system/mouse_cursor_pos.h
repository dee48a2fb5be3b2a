#pragma once

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

class CMainWindow;

// Moves the system cursor to a game-screen point (IMouseCursorPos).
class CMouseCursorPos : public IMouseCursorPos {
public:
    explicit CMouseCursorPos(CMainWindow* window) : m_window(window) {}
    ~CMouseCursorPos() override = default;

    // False without window, while it is not active or minimised, or when the
    // point lies outside the client area.
    bool SetCursorPos(int x, int y) override;

private:
    CMainWindow* m_window;
};

}  // namespace kolm0
