/*
 * Manages the opened game controllers and answers state and axis queries from their last readings.
 * CreateDevices fills the device list, Update refreshes each device, and IsDown and GetAxis read
 * the stored values without touching the hardware. Controller numbers are positions in that list.
 */
#include "system_libraries/joystick.h"

namespace ibis {

namespace {

// The axis numbers the script knows: X, Y, Z and (5) the Z rotation.
int AxisSlot(int axis) {
    switch (axis) {
        case 0:
        case 1:
        case 2:
            return axis;
        case 5:
            // Script axis 5 is stored in slot 3, so 3 and 4 have no slot and read as 0.
            return 3;
        default:
            return -1;
    }
}

}  // namespace

CJoystick::~CJoystick() {
    ReleaseDevices();
}

int CJoystick::Release() {
    // The count is copied first because the member no longer exists after the delete.
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CJoystick::CreateDevices(platform::WindowHandle) {
    // Being disabled counts as success, and devices that are already open stay as they are.
    if (!m_enabled)
        return true;
    ReleaseDevices();
    platform::window::IGameControllerSource* source = platform::window::GetGameControllerSource();
    std::vector<std::uint32_t> ids;
    if (source == nullptr || !source->OpenControllers(ids))
        return false;
    m_source = source;
    for (std::uint32_t id : ids)
        m_devices.push_back(std::make_unique<CJoystickDevice>(source, id));
    return true;
}

void CJoystick::Acquire(bool acquire) {
    for (auto& device : m_devices)
        device->Acquire(acquire);
}

void CJoystick::ReleaseDevices() {
    // Deleting the device objects closes their controllers.
    m_devices.clear();
    m_source = nullptr;
}

bool CJoystick::Update() {
    if (!m_enabled)
        return true;
    bool active = false;
    for (auto& device : m_devices) {
        // The loop does not stop at the first active device, as the remaining ones would then keep
        // old states.
        if (device->Read())
            active = true;
    }
    if (active) {
        // The player is here: the screen stays awake 30 s more, the cursor hides.
        if (m_screensaver != nullptr)
            m_screensaver->SetDisable(true);
        if (m_cursor != nullptr)
            m_cursor->HideByInput();
    }
    return true;
}

bool CJoystick::IsDown(int controller, int state) {
    // GetState does not check its index, so both numbers must be tested here.
    if (!InRange(controller) || state < 0 || state >= CJoystickDevice::kStateCount)
        return false;
    return m_devices[static_cast<std::size_t>(controller)]->GetState(state) != 0;
}

float CJoystick::GetAxis(int controller, int axis) {
    const int slot = AxisSlot(axis);
    if (!InRange(controller) || slot < 0)
        return 0.0f;
    return m_devices[static_cast<std::size_t>(controller)]->GetAxisValue(slot);
}

const CJoystickDevice* CJoystick::GetDevice(int controller) const {
    return InRange(controller) ? m_devices[static_cast<std::size_t>(controller)].get() : nullptr;
}

}  // namespace ibis
