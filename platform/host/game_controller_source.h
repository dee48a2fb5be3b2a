#pragma once

#include <cstdint>
#include <vector>

// Game controllers as a source offers them to the joystick reader: every
// attached pad or stick, read as raw axis values and 32 buttons. The desktop
// module's source reads SDL's game controllers; tests put a source of their
// own in place. The one in use is chosen by window/game_controller.h.
// Window thread only.
namespace platform::window {

inline constexpr int kControllerButtons = 32;
inline constexpr std::int32_t kAxisRest = 32768;

// One reading, in the units the joystick reader was designed for: each axis
// 0..65535 with 32768 at rest (left and up are low), each button byte with
// bit 7 set while it is pressed.
struct GameControllerState {
    std::int32_t x = kAxisRest;
    std::int32_t y = kAxisRest;
    std::int32_t z = kAxisRest;
    std::int32_t rz = kAxisRest;
    std::uint8_t buttons[kControllerButtons] = {};
};

class IGameControllerSource {
public:
    virtual ~IGameControllerSource() = default;
    // Opens every attached controller that is not open yet and lists the
    // open ones in enumeration order (their ids). False when the host's
    // controller support cannot be started.
    virtual bool OpenControllers(std::vector<std::uint32_t>& ids) = 0;
    // The controller's current state; false when it is gone or cannot be read.
    virtual bool ReadController(std::uint32_t id, GameControllerState& state) = 0;
    virtual void CloseController(std::uint32_t id) = 0;
};

}  // namespace platform::window
