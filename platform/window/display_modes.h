#pragma once

#include <vector>

// The display modes of the primary screen, and the change to one of them for
// full screen. The desktop module's source is SDL's mode list and its
// exclusive full-screen mode; tests put a source of their own in its place.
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

// The source in use: the one set by SetDisplayModeSource, else the desktop
// module's, else a source of one 1280 x 720 x 32 mode that changes nothing
// (no screen). Never null. Window thread only.
IDisplayModeSource& GetDisplayModeSource();
// Puts `source` (not owned; null gives the default back) in place.
void SetDisplayModeSource(IDisplayModeSource* source);

}  // namespace platform::window
