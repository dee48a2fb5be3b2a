#pragma once

#include <vector>

#include "platform/window/display_modes.h"

namespace win32only {

// The exclusive mode change for full screen: the screen's modes (at least
// 640 x 480, without repeats) and the switch to the smallest that holds the
// game's screen at the desktop's depth.
class CDisplayModeDD {
public:
    CDisplayModeDD() = default;
    virtual ~CDisplayModeDD();
    CDisplayModeDD(const CDisplayModeDD&) = delete;
    CDisplayModeDD& operator=(const CDisplayModeDD&) = delete;

    // Reads the mode list once; false (after an error box) when it cannot.
    bool Init();
    // Switches to the best mode for w x h and reports its size. A change made
    // before is undone first. False after an error box.
    bool Change(int width, int height, int& chosenWidth, int& chosenHeight);
    bool Restore();
    // The index of the mode of at least w x h x bpp that is smallest in all
    // three, the last such in the list order; -1 when none.
    int FindBestMode(int width, int height, int bitsPerPixel) const;

    // The source of the modes: null for the platform's (GetDisplayModeSource).
    platform::window::IDisplayModeSource* m_source = nullptr;
    bool m_initialised = false;
    std::vector<platform::window::DisplayMode> m_modes;
    bool m_changed = false;
    bool m_filter = true;

private:
    platform::window::IDisplayModeSource& Source();
};

}  // namespace win32only
