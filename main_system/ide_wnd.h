#pragma once

#include "foundation/contracts/ide_wnd_interface.h"

namespace kolm0 {

// The development-environment window named by the command-line option "H".
class CIDEWnd : public IIDEWnd {
public:
    CIDEWnd() = default;
    ~CIDEWnd() override = default;

    void SetHWND(platform::WindowHandle window) { m_window = window; }
    platform::WindowHandle GetHWND() override { return m_window; }

private:
    platform::WindowHandle m_window = platform::kNoWindow;
};

}  // namespace kolm0
