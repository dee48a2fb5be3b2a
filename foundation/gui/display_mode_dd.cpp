/*
 * Switches the display to a listed mode that covers a requested size and later puts the earlier
 * mode back. Change runs Init to fill the mode list, lets FindBestMode choose an index and asks
 * the source to switch. m_changed records that a switch made here is in force; Restore, the
 * destructor and the next Change call RestoreMode only while it is set.
 */
#include "foundation/gui/display_mode_dd.h"

#include <algorithm>
#include <climits>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"

namespace win32only {

using platform::window::DisplayMode;

CDisplayModeDD::~CDisplayModeDD() {
    if (m_changed)
        Source().RestoreMode();
}

platform::window::IDisplayModeSource& CDisplayModeDD::Source() {
    return m_source ? *m_source : platform::window::GetDisplayModeSource();
}

bool CDisplayModeDD::Init() {
    if (m_initialised)
        return true;
    std::vector<DisplayMode> all;
    if (!Source().EnumerateModes(all))
        return usernotice::ErrorBox("%s", common::SJ("ディスプレイモードの列挙に失敗しました").c_str());
    m_filter = true;
    m_modes.clear();
    for (const DisplayMode& mode : all) {
        // One short side is enough to drop a mode: 640 x 400 goes.
        if (m_filter && (mode.width < 640 || mode.height < 480))
            continue;
        if (std::find(m_modes.begin(), m_modes.end(), mode) != m_modes.end())
            continue;
        m_modes.push_back(mode);
    }
    // Set only after a successful listing, so after a failure the next call lists the modes again.
    m_initialised = true;
    return true;
}

int CDisplayModeDD::FindBestMode(int width, int height, int bitsPerPixel) const {
    DisplayMode best{INT_MAX, INT_MAX, INT_MAX};
    int found = -1;
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        const DisplayMode& m = m_modes[i];
        if (m.width < width || m.height < height || m.bitsPerPixel < bitsPerPixel)
            continue;
        // A mode replaces the best one only when it is no larger in all three values, and the
        // INT_MAX start lets the first fit in. For 800 x 600, a listed 1024 x 768 is taken first
        // and a later 800 x 600 of equal depth replaces it.
        if (m.width <= best.width && m.height <= best.height && m.bitsPerPixel <= best.bitsPerPixel) {
            best = m;
            found = static_cast<int>(i);
        }
    }
    return found;
}

bool CDisplayModeDD::Change(int width, int height, int& chosenWidth, int& chosenHeight) {
    // An earlier switch is undone first, so that the depth read from CurrentMode below is not that
    // of the mode set here. If this fails the flag stays set and the restore can be tried again.
    if (m_changed) {
        if (!Source().RestoreMode())
            return usernotice::ErrorBox("%s",
                                        common::SJ("DirectDrawによる画面モード復帰に失敗しました").c_str());
        m_changed = false;
    }
    if (!Init())
        return false;
    const int depth = Source().CurrentMode().bitsPerPixel;
    const int index = FindBestMode(width, height, depth);
    if (index < 0)
        return usernotice::ErrorBox(
            common::SJ("画面モード(%d, %d, %d bpp)への切り替えに失敗しました").c_str(), width, height, depth);
    const DisplayMode& mode = m_modes[index];
    if (!Source().ChangeMode(mode))
        return usernotice::ErrorBox(
            common::SJ("DirectDrawによる画面モード(%d, %d, %d bpp)切り替えに失敗しました").c_str(),
            mode.width, mode.height, mode.bitsPerPixel);
    // The caller's sizes are written only after the switch has succeeded, and may be larger than
    // those asked for.
    chosenWidth = mode.width;
    chosenHeight = mode.height;
    m_changed = true;
    return true;
}

bool CDisplayModeDD::Restore() {
    // With no switch in force this succeeds without touching the display, so repeated calls do no
    // harm.
    if (m_changed) {
        if (!Source().RestoreMode())
            return usernotice::ErrorBox("%s",
                                        common::SJ("DirectDrawによる画面モード復帰に失敗しました").c_str());
        m_changed = false;
    }
    return true;
}

}  // namespace win32only
