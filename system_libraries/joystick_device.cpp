/*
 * Turns one controller's raw reading into on/off states and scaled axes. Read fetches the reading
 * and Apply converts it, reporting whether the controller is in use.
 */
#include "system_libraries/joystick_device.h"

namespace ibis {

namespace pw = platform::window;

namespace {

// Both comparisons are strict, so a raw value of exactly 21845 or 43690 still counts as the
// middle.
constexpr std::int32_t kLowDirection = 21845;   // below: left or up
constexpr std::int32_t kHighDirection = 43690;  // above: right or down

float AxisValue(std::int32_t raw) {
    // The rest position gives 0, a raw 0 gives -1 and twice the rest value gives 1.
    return static_cast<float>(raw - pw::kAxisRest) / static_cast<float>(pw::kAxisRest);
}

}  // namespace

CJoystickDevice::~CJoystickDevice() {
    if (m_source != nullptr)
        m_source->CloseController(m_id);
    Clear();
}

void CJoystickDevice::Clear() {
    for (int& state : m_states)
        state = 0;
    for (float& axis : m_axes)
        axis = 0.0f;
}

bool CJoystickDevice::Read() {
    pw::GameControllerState reading;
    m_acquired = true;
    if (m_source == nullptr || !m_source->ReadController(m_id, reading)) {
        for (int& state : m_states)
            state = 0;
        return false;
    }
    return Apply(reading);
}

bool CJoystickDevice::Apply(const pw::GameControllerState& reading) {
    m_states[0] = 0;
    m_states[1] = reading.x < kLowDirection ? 1 : 0;
    m_states[2] = reading.x > kHighDirection ? 1 : 0;
    m_states[3] = reading.y < kLowDirection ? 1 : 0;
    m_states[4] = reading.y > kHighDirection ? 1 : 0;
    // Bit 0x80 marks a pressed button. Button 0 goes to state 5 and button 31 to state 36, the
    // last one.
    for (int button = 0; button < pw::kControllerButtons; ++button)
        m_states[5 + button] = (reading.buttons[button] & 0x80) != 0 ? 1 : 0;
    m_axes[0] = AxisValue(reading.x);
    m_axes[1] = AxisValue(reading.y);
    m_axes[2] = AxisValue(reading.z);
    m_axes[3] = AxisValue(reading.rz);

    bool active = false;
    for (int state : m_states)
        active = active || state != 0;
    for (float axis : m_axes)
        active = active || axis < -kActiveAxis || axis > kActiveAxis;
    return active;
}

}  // namespace ibis
