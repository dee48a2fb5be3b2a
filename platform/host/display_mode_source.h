#pragma once

#include <vector>

// The display modes of the primary screen, and the change to one of them for
// full screen, as a source offers them: the desktop module's (SDL's mode list
// and its exclusive full-screen mode) or a test's. The one in use is chosen
// by window/display_modes.h.
namespace platform::window {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool operator==(const DisplayMode&) const = default;
};

class IDisplayModeSource {
public:
    virtual ~IDisplayModeSource() = default;
    // Every mode the screen offers, in the host's order. False when the list
    // cannot be read.
    virtual bool EnumerateModes(std::vector<DisplayMode>& modes) = 0;
    // The desktop's mode now (the size of the primary screen).
    virtual DisplayMode CurrentMode() = 0;
    // Switches the screen to `mode` for the main window in full screen.
    virtual bool ChangeMode(const DisplayMode& mode) = 0;
    // Puts the desktop's mode back.
    virtual bool RestoreMode() = 0;
};

}  // namespace platform::window
