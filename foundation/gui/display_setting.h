#pragma once

#include "foundation/gui/display_mode_dd.h"
#include "platform/window/display_modes.h"

namespace win32only {

// The display mode of full screen: an exclusive mode change (method 0), the
// plain display-settings change (1, taken when the first cannot start), or
// the desktop's own size with no change (2).
class CDisplaySetting {
public:
    static constexpr int kMethodExclusive = 0;
    static constexpr int kMethodSettings = 1;
    static constexpr int kMethodDesktop = 2;

    CDisplaySetting() = default;
    virtual ~CDisplaySetting();
    CDisplaySetting(const CDisplaySetting&) = delete;
    CDisplaySetting& operator=(const CDisplaySetting&) = delete;

    // Switches to a mode of at least w x h and reports the size in effect.
    bool Change(int width, int height, int& chosenWidth, int& chosenHeight);
    // Puts the desktop's mode back; false when an exclusive change cannot be
    // undone.
    bool Restore();

    bool m_initialised = false;
    int m_method = kMethodExclusive;  // set by the owner before Change
    bool m_changed = false;
    int m_changedBy = kMethodExclusive;
    CDisplayModeDD m_modeDD;
    // The source of the plain display-settings change: null for the
    // platform's. (m_modeDD.m_source is the exclusive change's.)
    platform::window::IDisplayModeSource* m_settingsSource = nullptr;

private:
    platform::window::IDisplayModeSource& SettingsSource();
};

}  // namespace win32only
