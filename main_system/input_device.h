#pragma once

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

class CMainWindow;

// The mouse position in game-screen coordinates (IInputDevice).
class CInputDevice : public IInputDevice {
public:
    explicit CInputDevice(CMainWindow* window) : m_window(window) {}
    ~CInputDevice() override = default;

    // False for a null pointer, without window, while the window is not
    // active, or when the point lies outside the game screen.
    bool GetCursorPos(int* x, int* y) override;
    void SetCreated(bool created) { m_created = created; }

private:
    bool m_created = false;
    CMainWindow* m_window;
};

}  // namespace kolm0
