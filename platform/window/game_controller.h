#pragma once

#include <cstdint>
#include <vector>

// Game controllers as the joystick reader sees them: every attached pad or
// stick, read as raw axis values and 32 buttons. The desktop module reads
// them through SDL's game controllers (and plain joysticks that SDL has no
// mapping for); headless there are none, so that a pad left plugged in never
// changes what a test sees. Tests put a source of their own in place.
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

// The source the joystick reads: the one a test set, else one without
// controllers when headless (VELTORUN_HEADLESS=1), else the desktop module's
// (null when the module or its controller support is missing).
IGameControllerSource* GetGameControllerSource();
// Null gives the default back.
void SetGameControllerSource(IGameControllerSource* source);

}  // namespace platform::window
