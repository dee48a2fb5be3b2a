#pragma once

#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/window_mouse_cursor.h"
#include "platform/handles.h"

namespace kolm0 {

// The joystick as the main window drives it: the window makes it, opens the
// controllers on its window, acquires them while it is active, links the
// screensaver blocker and the cursor as the listeners of joystick input, and
// releases it at the end. The input service supplies it
// (ComponentServices::makeJoystick) with a reference count of 1.
class IWindowJoystick : public IJoystick {
public:
    // While off, opening devices and reading do nothing and succeed.
    virtual void SetEnabled(bool enabled) = 0;
    // Opens every attached controller; false when the host's controller
    // support fails (no joystick then).
    virtual bool CreateDevices(platform::WindowHandle window) = 0;
    virtual void Acquire(bool acquire) = 0;
    virtual void ReleaseDevices() = 0;
    // Told on joystick input: the screensaver stays away, the cursor hides.
    virtual void SetScreensaverListener(IDisableScreensaver* listener) = 0;
    virtual void SetCursorListener(IWindowMouseCursor* cursor) = 0;

protected:
    ~IWindowJoystick() override = default;
};

}  // namespace kolm0
