/*
 * Switches the screen to a mode by one of three methods, picked by m_method, and records in
 * m_changed and m_changedBy how to undo it. The first Change finds out whether the exclusive
 * method can start and falls back if not. Restore goes back by the route that made the change,
 * whatever m_method says by then, and the destructor calls it.
 */
#include "foundation/gui/display_setting.h"

#include <vector>

namespace win32only {

using platform::window::DisplayMode;

namespace {
constexpr int kChangeTries = 3;
}

// m_modeDD is a member, so it still exists here and can undo an exclusive change.
CDisplaySetting::~CDisplaySetting() {
    Restore();
}

platform::window::IDisplayModeSource& CDisplaySetting::SettingsSource() {
    return m_settingsSource ? *m_settingsSource : platform::window::GetDisplayModeSource();
}

bool CDisplaySetting::Change(int width, int height, int& chosenWidth, int& chosenHeight) {
    if (!m_initialised) {
        // The failure has been shown; the plain change takes over for good.
        if (m_method == kMethodExclusive && !m_modeDD.Init())
            m_method = kMethodSettings;
        m_initialised = true;
    }
    if (m_method == kMethodExclusive) {
        const bool changed = m_modeDD.Change(width, height, chosenWidth, chosenHeight);
        if (changed) {
            m_changed = true;
            m_changedBy = kMethodExclusive;
        }
        return changed;
    }
    platform::window::IDisplayModeSource& source = SettingsSource();
    // Read before this call changes anything: it gives the colour depth to keep and the size to
    // fall back on.
    const DisplayMode current = source.CurrentMode();
    if (m_method == kMethodDesktop) {
        chosenWidth = current.width;
        chosenHeight = current.height;
        return true;
    }
    std::vector<DisplayMode> modes;
    source.EnumerateModes(modes);
    DisplayMode best{9999, 9999, 0};
    bool found = false;
    // A mode replaces the best only when both sides are smaller, so the list order counts: 800 x
    // 600 replaces 1024 x 768, but 800 x 768 does not.
    for (const DisplayMode& mode : modes) {
        if (mode.width >= width && mode.height >= height && mode.width < best.width &&
            mode.height < best.height) {
            best = mode;
            found = true;
        }
    }
    if (!found)
        return false;
    if (best.width != current.width || best.height != current.height) {
        const DisplayMode wanted{best.width, best.height, current.bitsPerPixel};
        bool done = false;
        for (int i = 0; i < kChangeTries && !done; ++i)
            done = source.ChangeMode(wanted);
        if (!done) {
            // Nothing changed: the screen keeps its size, and that size is
            // what the caller must draw for.
            chosenWidth = current.width;
            chosenHeight = current.height;
            return true;
        }
        m_changed = true;
        m_changedBy = kMethodSettings;
    }
    chosenWidth = best.width;
    chosenHeight = best.height;
    return true;
}

bool CDisplaySetting::Restore() {
    if (m_changed) {
        if (m_changedBy == kMethodExclusive) {
            // m_changed stays set when this fails, so a later Restore tries again.
            if (!m_modeDD.Restore())
                return false;
        } else {
            SettingsSource().RestoreMode();
        }
    }
    m_changed = false;
    return true;
}

}  // namespace win32only
