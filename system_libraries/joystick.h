#pragma once

#include <memory>
#include <vector>

#include "main_system/input/window_joystick.h"
#include "platform/window/game_controller.h"
#include "system_libraries/joystick_device.h"

namespace ibis {

// The game controllers as the script reads them (IJoystick): every attached
// controller opened on the game window, read into 37 on/off states and four
// axis values. The main window makes it (reference count 1), opens the
// controllers, acquires them while it is active and links the screensaver
// blocker and the cursor, which joystick input keeps away and hides.
class CJoystick final : public kolm0::IWindowJoystick {
public:
    CJoystick() = default;
    CJoystick(const CJoystick&) = delete;
    CJoystick& operator=(const CJoystick&) = delete;

    int AddRef() override { return ++m_refs; }
    int Release() override;
    // Reads every controller; on any input the listeners are told. True.
    bool Update() override;
    int GetNumof() override { return static_cast<int>(m_devices.size()); }
    bool IsDown(int controller, int state) override;
    float GetAxis(int controller, int axis) override;

    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    // The old controllers are closed first; while disabled nothing is opened.
    bool CreateDevices(platform::WindowHandle window) override;
    void Acquire(bool acquire) override;
    void ReleaseDevices() override;
    void SetScreensaverListener(IDisableScreensaver* listener) override { m_screensaver = listener; }
    void SetCursorListener(kolm0::IWindowMouseCursor* cursor) override { m_cursor = cursor; }

    const CJoystickDevice* GetDevice(int controller) const;

private:
    ~CJoystick() override;
    bool InRange(int controller) const {
        return controller >= 0 && static_cast<std::size_t>(controller) < m_devices.size();
    }

    int m_refs = 1;
    // The host's controllers; null until devices are created.
    platform::window::IGameControllerSource* m_source = nullptr;
    bool m_enabled = true;
    std::vector<std::unique_ptr<CJoystickDevice>> m_devices;
    IDisableScreensaver* m_screensaver = nullptr;
    kolm0::IWindowMouseCursor* m_cursor = nullptr;
};

}  // namespace ibis
