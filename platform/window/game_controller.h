#pragma once

#include "platform/host/game_controller_source.h"

// Game controllers as the joystick reader sees them: every attached pad or
// stick, read as raw axis values and 32 buttons. The desktop module reads
// them through SDL's game controllers (and plain joysticks that SDL has no
// mapping for); headless there are none, so that a pad left plugged in never
// changes what a test sees. Tests put a source of their own in place.
// Window thread only.
namespace platform::window {

// The source the joystick reads: the one a test set, else one without
// controllers when headless (VELTORUN_HEADLESS=1), else the desktop module's
// (null when the module or its controller support is missing).
IGameControllerSource* GetGameControllerSource();
// Null gives the default back.
void SetGameControllerSource(IGameControllerSource* source);

}  // namespace platform::window
