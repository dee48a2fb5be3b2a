#pragma once

#include "platform/host/display_mode_source.h"

// The display modes of the primary screen, and the change to one of them for
// full screen. The desktop module's source is SDL's mode list and its
// exclusive full-screen mode; tests put a source of their own in its place.
namespace platform::window {

// The source in use: the one set by SetDisplayModeSource, else the desktop
// module's, else a source of one 1280 x 720 x 32 mode that changes nothing
// (no screen). Never null. Window thread only.
IDisplayModeSource& GetDisplayModeSource();
// Puts `source` (not owned; null gives the default back) in place.
void SetDisplayModeSource(IDisplayModeSource* source);

}  // namespace platform::window
