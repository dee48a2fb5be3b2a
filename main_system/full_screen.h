#pragma once

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

class CMainWindow;

// IFullScreen: the main window's switches for components.
class CFullScreen : public IFullScreen {
public:
    explicit CFullScreen(CMainWindow* window) : m_window(window) {}
    ~CFullScreen() override = default;
    bool IsFullScreen() override;
    bool EnterFullScreen() override;
    bool LeaveFullScreen() override;

private:
    CMainWindow* m_window;
};

}  // namespace kolm0
