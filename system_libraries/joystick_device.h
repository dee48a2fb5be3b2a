#pragma once

#include <cstdint>

#include "platform/window/game_controller.h"

namespace ibis {

// One opened game controller and its last reading: 37 on/off states (0 never,
// 1 to 4 the stick's left, right, up and down, 5 to 36 buttons 0 to 31) and
// four axis values (X, Y, Z, Z rotation). Closes the controller when deleted.
class CJoystickDevice {
public:
    static constexpr int kStateCount = 37;
    static constexpr int kAxisCount = 4;
    // A stick this far from the middle (of -1..1) counts as used.
    static constexpr float kActiveAxis = 0.2f;

    CJoystickDevice(platform::window::IGameControllerSource* source, std::uint32_t id)
        : m_source(source), m_id(id) {}
    ~CJoystickDevice();
    CJoystickDevice(const CJoystickDevice&) = delete;
    CJoystickDevice& operator=(const CJoystickDevice&) = delete;

    void Acquire(bool acquire) { m_acquired = acquire; }
    bool IsAcquired() const { return m_acquired; }
    // Reads the controller; true when it was in use (a state on, or an axis
    // beyond the dead zone). A controller that cannot be read has every state off.
    bool Read();
    // Sets states and axes from one reading.
    bool Apply(const platform::window::GameControllerState& reading);
    void Clear();

    int GetState(int index) const { return m_states[index]; }
    // Axis 0 X, 1 Y, 2 Z, 3 Z rotation.
    float GetAxisValue(int slot) const { return m_axes[slot]; }

private:
    platform::window::IGameControllerSource* m_source;
    std::uint32_t m_id;
    bool m_acquired = false;
    int m_states[kStateCount] = {};
    float m_axes[kAxisCount] = {};
};

}  // namespace ibis
