#pragma once

#include "platform/host/display_mode_source.h"

namespace platform::desktop {

// SDL's modes of the first display. A change only chooses the mode: the
// window in exclusive full screen takes it (CSdlHostWindow::SetFullScreen),
// and leaving full screen gives the desktop its own mode back.
class CSdlDisplayModes final : public window::IDisplayModeSource {
public:
    bool EnumerateModes(std::vector<window::DisplayMode>& modes) override;
    window::DisplayMode CurrentMode() override;
    bool ChangeMode(const window::DisplayMode& mode) override;
    bool RestoreMode() override;
    // The mode last changed to; zero sizes when the desktop's is in use.
    static window::DisplayMode Chosen();
};

}  // namespace platform::desktop
